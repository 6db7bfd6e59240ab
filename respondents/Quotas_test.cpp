/*
 * Builds quotas in memory, saves them to their encoded tag form and compares the bytes, then loads
 * forms back and checks the fields. SmallQuota and SmallQuotaForm are two views of the same quota,
 * one as objects and one as stored items, so a change to either needs the same change in the
 * other. Further tests load short hand-written forms over objects that already hold data, which
 * shows what absent tags, list flags and bad input do to the earlier content. The rest cover the
 * weighting criterion, the weights of elements and the cloning of variables.
 */
#include "respondents/Quotas.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "respondents/NavigationPage.h"
#include "survey/Expressions.h"
#include "survey/Filter.h"
#include "tests/support/ServerRecordForms.h"

namespace oxbrow {
namespace {

using testing::EncodedForm;
using testing::ExpectCutsRefused;
using testing::LoadForm;
using testing::SaveForm;

// Arguments follow the field order L, Q, A, F, E, T. The three numbers in the middle share one
// type, so a swapped pair still compiles and shows up only as a different form.
std::unique_ptr<TQuotaModalite> Modalite(std::string label, int32_t question, int32_t answer, int32_t f,
                                         std::string e, uint8_t t) {
    auto modalite = std::make_unique<TQuotaModalite>();
    modalite->Label = std::move(label);
    modalite->QuestionID = question;
    modalite->AnswerID = answer;
    modalite->F = f;
    modalite->E = std::move(e);
    modalite->T = t;
    return modalite;
}

// Quota 11 "North" on campaigns 5 and 9, with criterion 7 "Age" (one cell, an address-book variable
// and a question variable) as its weighting criterion, and navigation page 3.
std::unique_ptr<TQuota> SmallQuota() {
    // Fields not set here keep their defaults, and the expected form relies on them: Q=3, AO=0 and
    // E=0 come from a new quota.
    auto quota = std::make_unique<TQuota>();
    quota->Active = true;
    quota->ID = 11;
    quota->Name = "North";
    quota->MC = 5;
    // A campaign is only a key, so no object goes with it.
    quota->Campaigns().Add("5", nullptr);
    quota->Campaigns().Add("9", nullptr);

    auto criterion = std::make_unique<TCriteria>();
    criterion->ID = 7;
    criterion->Name = "Age";
    auto element = std::make_unique<TCriteriaCartesianElement>();
    element->M = 2;
    element->Name = "Young";
    criterion->AddElement(std::move(element));
    // Variables are saved in the order they are added, so this one must go in before the question
    // variable to match the expected form.
    auto field = std::make_unique<TABVariable>();
    field->Label = "Field";
    field->FieldNumber = 4;
    // An address-book value has no question or answer: both stay -1 and are stored as Q=-1 and
    // A=-1. F repeats the field number 4 of its variable.
    field->AddModalite(Modalite("Over 60", -1, -1, 4, "", 0));
    criterion->AddVariable(std::move(field));
    auto question = std::make_unique<TQuestionVariable>();
    question->Label = "Smoker";
    question->V = 1;
    question->IP = 2;
    question->QuestionID = 12;
    question->AddModalite(Modalite("Yes", 12, 34, -1, "x", 1));
    criterion->AddVariable(std::move(question));
    // The collection takes the criterion over, hence release(). The key must be the decimal text
    // of its ID, because FindCriterion(7) looks for "7".
    quota->Criteria().Add("7", criterion.release());

    auto page = new TNavigationPage;
    page->PageID = 3;
    page->N = 1;
    quota->NavigationPages().Add("3", page);
    // Has to follow the adding of criterion 7, since an id with no criterion under it raises. It
    // sets both RI=7 on the quota and HR=-1 on the criterion.
    quota->SetWeightingCriterion(7);
    return quota;
}

// clang-format off
const TBytes SmallQuotaForm = EncodedForm({
    "*", "11", "A=-1", "AO=0", "CA=-1", "CP=-1", "CR=-1", "E=0", "I=11", "MC=5", "N=$North", "Q=3", "RI=7",
    "$2", "$5", "$9",                                                   // campaigns
    "$1", "$7",                                                         // one criterion, under "7"
    "*", "5", "CC=-1", "HR=-1", "I=7", "N=$Age", "VC=-1",               //
    "$1", "*", "3", "M=2", "N=$Young", "T=-1", "*", "1", "C=-1", "$0",  // one element, empty condition
    "$2",                                                               // two variables
    "$TABVariable", "*", "4", "IP=0", "L=$Field", "M=-1", "V=0",        //
    "$1", "*", "6", "A=-1", "E=", "F=4", "L=$Over 60", "Q=-1", "T=0",   //
    "*", "1", "A=4",                                                    //
    "$TQuestionVariable", "*", "4", "IP=2", "L=$Smoker", "M=-1", "V=1", //
    "$1", "*", "6", "A=34", "E=$x", "F=-1", "L=$Yes", "Q=12", "T=1",    //
    "*", "1", "Q=12",                                                   //
    "$1", "*", "2", "I=3", "N=1",                                       // navigation pages
});
// clang-format on

TEST(QuotasTest, FormIsFixedAndReadsBack) {
    // Comparing with fixed bytes, and not just with a second read, catches a change of format that
    // writer and reader would share. In the form, true is -1 and each property list gives its
    // number of tags first, here 11.
    const auto quota = SmallQuota();
    EXPECT_EQ(SaveForm(*quota), SmallQuotaForm);

    TQuota read;
    LoadForm(SmallQuotaForm, read);
    EXPECT_TRUE(read.Active);
    EXPECT_EQ(read.ID, 11);
    EXPECT_EQ(read.Name, "North");
    EXPECT_EQ(read.Q, 3);
    EXPECT_EQ(read.MC, 5);
    EXPECT_EQ(read.GetWeightingCriterion(), 7);
    ASSERT_EQ(read.Campaigns().Count(), 2);
    EXPECT_EQ(read.Campaigns().KeyAt(1), "9");
    EXPECT_EQ(read.Campaigns().ObjectAt(1), nullptr);
    ASSERT_EQ(read.NavigationPages().Count(), 1);
    EXPECT_EQ(read.NavigationPages().KeyAt(0), "3");

    TCriteria* criterion = read.FindCriterion(7);
    ASSERT_NE(criterion, nullptr);
    // This mark comes from the stored HR=-1 of the criterion, not from RI.
    EXPECT_TRUE(criterion->WeightingMark);
    ASSERT_EQ(criterion->Elements().Count(), 1);
    EXPECT_EQ(criterion->ElementAt(0).Name, "Young");
    // The stored order and classes of the variables.
    ASSERT_EQ(criterion->Variables().Count(), 2);
    // VariableAt returns the base type, so the cast gives null if the stored class name had
    // produced the wrong kind.
    const auto* field = dynamic_cast<const TABVariable*>(&criterion->VariableAt(0));
    const auto* question = dynamic_cast<const TQuestionVariable*>(&criterion->VariableAt(1));
    ASSERT_NE(field, nullptr);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(field->FieldNumber, 4);
    EXPECT_EQ(field->ModaliteAt(0).F, 4);
    EXPECT_EQ(question->QuestionID, 12);
    EXPECT_EQ(question->ModaliteAt(0).AnswerID, 34);
    EXPECT_EQ(question->ModaliteAt(0).T, 1);

    // Saving again covers the fields not checked one by one above, such as IP, M and the modality
    // labels.
    EXPECT_EQ(SaveForm(read), SmallQuotaForm);
}

TEST(QuotasTest, NewObjectsAndAbsentTags) {
    // A new quota has Q 3 and no weighting criterion; one read without tags has Q 0, RI still -1.
    TQuota fresh;
    EXPECT_EQ(fresh.Q, 3);
    EXPECT_EQ(fresh.GetWeightingCriterion(), -1);
    // The three list flags are true even for empty lists, and each list is then a count of 0.
    // Loading this form over a filled quota therefore empties its lists instead of keeping them.
    EXPECT_EQ(SaveForm(fresh), EncodedForm({"*", "11", "A=0", "AO=0", "CA=-1", "CP=-1", "CR=-1", "E=0", "I=0",
                                            "MC=0", "N=", "Q=3", "RI=-1", "$0", "$0", "$0"}));

    // Absent list flags keep what the quota held.
    auto quota = SmallQuota();
    // With CA, CR and CP absent, no counts follow the property list, so the form ends here. Q
    // keeps the low byte of 300: 300 - 256 = 44.
    LoadForm(EncodedForm({"*", "2", "I=4", "Q=300"}), *quota);
    EXPECT_FALSE(quota->Active);
    EXPECT_EQ(quota->ID, 4);
    EXPECT_EQ(quota->Q, 44); // the low byte
    EXPECT_EQ(quota->MC, 0);
    EXPECT_EQ(quota->GetWeightingCriterion(), -1);
    EXPECT_EQ(quota->Campaigns().Count(), 2);
    EXPECT_EQ(quota->Criteria().Count(), 1);
    EXPECT_EQ(quota->NavigationPages().Count(), 1);
    // RI is not applied again: the mark read with the criterion stays.
    EXPECT_TRUE(quota->CriterionAt(0).WeightingMark);

    // A modality read without tags has Q, A and F 0, although a new one has -1.
    TQuotaModalite modalite;
    EXPECT_EQ(modalite.QuestionID, -1);
    // T keeps its low 8 bits, so 257 reads as 1.
    LoadForm(EncodedForm({"*", "1", "T=257"}), modalite);
    EXPECT_EQ(modalite.QuestionID, 0);
    EXPECT_EQ(modalite.AnswerID, 0);
    EXPECT_EQ(modalite.F, 0);
    EXPECT_EQ(modalite.T, 1);

    // A variable without M keeps its modalities; its own property list gives Q (0 when absent).
    TQuestionVariable variable;
    variable.QuestionID = 5;
    variable.AddModalite(Modalite("Kept", 1, 2, 3, "", 0));
    // Without M no modality count is stored, and the second property list follows the first
    // directly. It is empty but must still be there. V=258 reads as 2, its low byte.
    LoadForm(EncodedForm({"*", "1", "V=258", "*", "0"}), variable);
    EXPECT_EQ(variable.V, 2);
    EXPECT_EQ(variable.QuestionID, 0);
    ASSERT_EQ(variable.Modalities().Count(), 1);
    EXPECT_EQ(variable.ModaliteAt(0).Label, "Kept");
}

TEST(QuotasTest, WeightingMarksAreKeptAsStored) {
    // RI names criterion 1, but the stored marks say criterion 2.
    // clang-format off
    const TBytes form = EncodedForm({
        "*", "4", "CA=-1", "CP=-1", "CR=-1", "RI=1", "$0", "$2",
        "$1", "*", "5", "CC=-1", "HR=0", "I=1", "N=", "VC=-1", "$0", "$0",
        "$2", "*", "5", "CC=-1", "HR=-1", "I=2", "N=", "VC=-1", "$0", "$0", "$0",
    });
    // clang-format on
    TQuota quota;
    // Each criterion has two zero counts, for elements and variables, and the last zero is the
    // count of navigation pages.
    LoadForm(form, quota);
    EXPECT_EQ(quota.GetWeightingCriterion(), 1);
    EXPECT_FALSE(quota.FindCriterion(1)->WeightingMark);
    EXPECT_TRUE(quota.FindCriterion(2)->WeightingMark);
    // Saving writes HR from each mark and RI from the quota, without making them agree, so the
    // mismatch survives a second round trip.
    const TBytes again = SaveForm(quota);
    TQuota reread;
    LoadForm(again, reread);
    EXPECT_FALSE(reread.FindCriterion(1)->WeightingMark);
    EXPECT_TRUE(reread.FindCriterion(2)->WeightingMark);
}

// Covers moving the mark, setting the same criterion again, clearing with -1 and refusing an
// unknown id. Only -1 means none: 0 is looked up like any other id and raises here because no
// criterion stands under "0".
TEST(QuotasTest, SetWeightingCriterion) {
    struct Case {
        int32_t id;
        bool raises;
        int32_t ri;
        bool mark1, mark2;
    };
    // Starting from RI 1 with criterion 1 marked.
    const Case cases[] = {
        {2, false, 2, false, true},    {1, false, 1, true, false},
        {-1, false, -1, false, false}, {9, true, 1, true, false}, // no criterion 9: nothing changes
        {0, true, 1, true, false},
    };
    for (const Case& c : cases) {
        TQuota quota;
        // Both criteria must be in the quota before the first call that sets one as the weighting
        // criterion.
        for (int32_t id : {1, 2}) {
            auto criterion = std::make_unique<TCriteria>();
            criterion->ID = id;
            quota.Criteria().Add(std::to_string(id), criterion.release());
        }
        quota.SetWeightingCriterion(1);
        if (c.raises) {
            // A refused id must leave RI at 1 and criterion 1 marked, so the lookup has to succeed
            // before any mark is cleared.
            EXPECT_THROW(quota.SetWeightingCriterion(c.id), Exception) << c.id;
        } else {
            quota.SetWeightingCriterion(c.id);
        }
        EXPECT_EQ(quota.GetWeightingCriterion(), c.ri) << c.id;
        EXPECT_EQ(quota.FindCriterion(1)->WeightingMark, c.mark1) << c.id;
        EXPECT_EQ(quota.FindCriterion(2)->WeightingMark, c.mark2) << c.id;
    }
}

TEST(QuotasTest, ElementWeightsAreThoseOfANewElement) {
    struct Case {
        int kind;
        bool known;
        double first, second;
    };
    // Kinds 0 and 5 lie just outside the range 1 to 4. The starting value -5.0 is none of the
    // weights, so finding it afterwards proves that neither output was written.
    const Case cases[] = {{1, true, 1.0, 1.0}, {2, true, 0.0, 0.0},    {3, true, 0.0, 0.0},
                          {4, true, 0.0, 0.0}, {0, false, -5.0, -5.0}, {5, false, -5.0, -5.0}};
    TQuota quota;
    // The stored form holds no weights, so an element that was read must show the same numbers as
    // a new one.
    LoadForm(SmallQuotaForm, quota);
    const TCriteriaCartesianElement& element = quota.FindCriterion(7)->ElementAt(0);
    for (const Case& c : cases) {
        double first = -5.0;
        double second = -5.0;
        EXPECT_EQ(element.GetWeights(c.kind, first, second), c.known) << c.kind;
        EXPECT_EQ(first, c.first) << c.kind;
        EXPECT_EQ(second, c.second) << c.kind;
    }
}

TEST(QuotasTest, CriterionAndElementReading) {
    // A criterion appends what it reads to what it holds.
    const TBytes criterionForm = EncodedForm({"*", "5", "CC=-1", "HR=0", "I=3", "N=$C", "VC=-1", //
                                              "$1", "*", "1", "T=0",                             //
                                              "$1", "$TQuestionVariable", "*", "0", "*", "0"});
    TCriteria criterion;
    // Two reads of one form give 1 + 1 = 2 elements and 2 variables, while ID and Name are simply
    // overwritten. The element has T=0, so no condition follows it in the form.
    LoadForm(criterionForm, criterion);
    LoadForm(criterionForm, criterion);
    EXPECT_EQ(criterion.ID, 3);
    EXPECT_EQ(criterion.Elements().Count(), 2);
    EXPECT_EQ(criterion.Variables().Count(), 2);

    // An element read with a condition takes it; one stored without T keeps its own.
    TCriteriaCartesianElement element;
    element.Condition().Tokens().Add("a", new TAlwaysTrueExpression);
    // T is absent, so the form ends after the property list and token "a" stays in the condition.
    LoadForm(EncodedForm({"*", "1", "M=4"}), element);
    EXPECT_EQ(element.M, 4);
    EXPECT_EQ(element.Condition().Tokens().Count(), 1);
    // The condition is replaced, not extended: 2 tokens remain, not 3, and the first is "b". M is
    // absent this time and falls from 4 to 0. Condition() is called afresh after the read because
    // the old filter is gone.
    LoadForm(
        EncodedForm({"*", "1", "T=-1", "*", "1", "C=-1", "$2", "$b", "$TAlwaysTrueExpression", "$(", "$nil"}),
        element);
    EXPECT_EQ(element.M, 0);
    ASSERT_EQ(element.Condition().Tokens().Count(), 2);
    EXPECT_EQ(element.Condition().Tokens().KeyAt(0), "b");
}

TEST(QuotasTest, CloneOfVariablesAndModalities) {
    auto quota = SmallQuota();
    const TCriteria& criterion = quota->CriterionAt(0);
    // The two variables are of different kinds, so both Clone overrides run, each through a base
    // reference.
    for (int i = 0; i < criterion.Variables().Count(); ++i) {
        const TQuotaVariable& source = criterion.VariableAt(i);
        const std::unique_ptr<TQuotaVariable> copy = source.Clone();
        EXPECT_EQ(copy->ClassName(), source.ClassName());
        EXPECT_EQ(copy->Label, source.Label);
        EXPECT_EQ(copy->V, source.V);
        EXPECT_EQ(copy->IP, source.IP);
        // Same form, separate modalities.
        EXPECT_EQ(SaveForm(*copy), SaveForm(source));
        ASSERT_EQ(copy->Modalities().Count(), 1);
        EXPECT_NE(&copy->ModaliteAt(0), &source.ModaliteAt(0));
        copy->ModaliteAt(0).Label = "changed";
        EXPECT_NE(source.ModaliteAt(0).Label, "changed");
    }
    const std::unique_ptr<TQuotaVariable> field = criterion.VariableAt(0).Clone();
    // A cast to a reference throws std::bad_cast if the clone is of another kind, which fails the
    // test.
    EXPECT_EQ(dynamic_cast<const TABVariable&>(*field).FieldNumber, 4);

    // The four numbers all differ, so a field copied into the wrong place changes the form.
    const std::unique_ptr<TQuotaModalite> modalite = Modalite("Yes", 12, 34, 6, "e", 200)->Clone();
    EXPECT_EQ(SaveForm(*modalite), EncodedForm({"*", "6", "A=34", "E=$e", "F=6", "L=$Yes", "Q=12", "T=200"}));
}

TEST(QuotasTest, BadDataIsRefusedAndChangesNothing) {
    // Every cut of the small quota, read over another quota, is refused and leaves it as it was.
    TQuota other;
    // The id and campaign differ from those of the small quota, so a partly applied read would be
    // noticed.
    other.ID = 99;
    other.Campaigns().Add("1", nullptr);
    ExpectCutsRefused(SmallQuotaForm, other);

    auto quota = SmallQuota();
    const TBytes before = SaveForm(*quota);
    // The first form has no CC, so the count after its criterion's property list is that of the
    // variables. In the others a count is the bad part: 1000 with a single item left, a negative
    // one, and the largest 32-bit value.
    const std::vector<TBytes> bad = {
        // A variable class that cannot be read.
        EncodedForm(
            {"*", "1", "CR=-1", "$1", "$7", "*", "1", "VC=-1", "$1", "$TOtherVariable", "*", "0", "*", "0"}),
        // Counts the data left cannot hold, or below zero.
        EncodedForm({"*", "1", "CA=-1", "$1000", "$1"}),
        EncodedForm({"*", "1", "CR=-1", "$-1"}),
        EncodedForm({"*", "1", "CP=-1", "$2147483647", "*", "0"}),
    };
    for (const TBytes& form : bad) {
        EXPECT_THROW(LoadForm(form, *quota), EReadError);
        // The same quota goes through every bad form, so it must be unchanged after each one for
        // the next comparison to hold.
        EXPECT_EQ(SaveForm(*quota), before);
    }
    // Text that is not a number raises EConvertError, whether it stands in a count or in a tag,
    // unlike the counts above, which are numbers but out of range.
    EXPECT_THROW(LoadForm(EncodedForm({"*", "1", "CA=-1", "$many"}), *quota), EConvertError);
    EXPECT_THROW(LoadForm(EncodedForm({"*", "1", "RI=x"}), *quota), EConvertError);
    EXPECT_EQ(SaveForm(*quota), before);

    // A variable whose own property list is bad keeps what it held.
    TABVariable variable;
    variable.FieldNumber = 8;
    variable.Label = "Kept";
    // The label and the empty modality list are valid and come before the bad A, so nothing from
    // the first part may be taken until the second property list has been read.
    EXPECT_THROW(LoadForm(EncodedForm({"*", "2", "L=$New", "M=-1", "$0", "*", "1", "A=y"}), variable),
                 EConvertError);
    EXPECT_EQ(variable.FieldNumber, 8);
    EXPECT_EQ(variable.Label, "Kept");
}

} // namespace
} // namespace oxbrow
