/*
 * Exercises single conversion steps of the survey upgrade, called directly rather than through the
 * whole upgrade. A small hand-built survey gets data in its old form, then the step runs with the
 * version below which it acts, and the same objects are read back. Several tests run once just
 * below that version and once at it, so that both the change and its absence are checked.
 * References to attributes and fields are taken before their owners are released into the survey,
 * because the local smart pointers are empty afterwards. Where ids matter, the survey's counters
 * are set first, so that the next ids can be foretold.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Commun/Multilangues.h"
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "items/AnswerItems.h"
#include "items/QuestionItem.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignMessages.h"
#include "respondents/DataView.h"
#include "respondents/FieldView.h"
#include "respondents/Quotas.h"
#include "styling/LogicAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/TextAttributes.h"
#include "styling/ValidationAttributes.h"
#include "survey/Formula.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"
#include "survey/SurveyLanguages.h"
#include "survey/SurveyLogic.h"
#include "tests/support/TestItemTables.h"
#include "tests/support/TestPages.h"
#include "tests/support/TestQuestions.h"

namespace oxbrow {
namespace {

// A survey written by an older version: one language of the ISO code and one page.
struct TOldSurvey {
    // The page's item is read while page still owns it; after release() the local pointer is null.
    // top points into the page the survey holds, so it must not be used once the survey is gone.
    explicit TOldSurvey(int32_t version, std::string_view isoCode = "en") {
        survey.Version = version;
        survey.AddLanguage(survey.NewLanguageID(), isoCode, nullptr, "Language");
        auto page = std::make_unique<TSurveyLogicPage>();
        page->ID = 10;
        top = &TopOf(*page->PageItem());
        survey.LogicTree().ThenList().Add("10", page.release());
    }

    // An input-text attribute of the type and date format, on a new text box of the question.
    TInputTextAttribute& DateInput(TDrawingItem& question, uint8_t type, std::string format) {
        // A new box is made on each call, so one question can carry several inputs of different
        // types side by side.
        TDrawingItem& box = AddTestItem(question, "TTextBoxItem", 0, "");
        auto input = std::make_unique<TInputTextAttribute>();
        input->I = type;
        input->F = std::move(format);
        return PutTestAttribute(box, std::move(input));
    }

    TSurvey survey;
    TDrawingItem* top = nullptr;
};

// Traces the text counter MT from 40. The must-answer message takes 41 and the first input message
// 42; ids already given, 7 and 9, stay and use up no number. At version 200 the step does nothing
// and the ids remain 0.
TEST(SurveyUpgradeConversionsTest, MessagesWithoutTextIdMoveIntoTheDefaultLanguageBelow200) {
    for (const int32_t version : {150, 200}) {
        TOldSurvey old(version);
        TSurvey& survey = old.survey;
        survey.MT = 40;
        TQuestionItem& question = AddPageQuestion(*old.top, 5, "TSingleChoiceQuestionItem");
        auto must = std::make_unique<TQuestionMustAnswerAttribute>();
        must->E = "Please answer";
        TQuestionMustAnswerAttribute& mustHeld = PutTestAttribute(question, std::move(must));
        auto count = std::make_unique<TQuestionNbChoiceAttribute>();
        count->E = "Two at most";
        count->D = 7; // already in the repository
        TQuestionNbChoiceAttribute& countHeld = PutTestAttribute(question, std::move(count));
        TInputTextAttribute& input = old.DateInput(question, TInputTextAttribute::InputNumeric, "");
        // CN has no id and so must be moved, while FN comes with the id IFN = 9 and must keep it.
        // The two date messages, ICD and IFD, are left untouched here to see what the step does
        // with them.
        input.CN = "Out of range";
        input.FN = "Not a number";
        input.IFN = 9;

        survey.MoveAttributeTextsToLanguage(200);
        const std::string key = survey.Languages().DefaultKey;
        // The limit itself is excluded: a survey already at 200 keeps its messages where they
        // were.
        if (version == 200) {
            EXPECT_EQ(mustHeld.I, 0);
            EXPECT_EQ(input.ICN, 0);
            continue;
        }
        EXPECT_EQ(mustHeld.I, 41);
        EXPECT_EQ(mustHeld.Message().mGetStringList(key), TStringList{"Please answer"});
        EXPECT_EQ(countHeld.D, 7);
        // An id that is already set means the text is taken as stored, so E is not copied into the
        // language.
        EXPECT_FALSE(countHeld.Message().HasLanguage(key));
        EXPECT_EQ(input.ICN, 42);
        EXPECT_EQ(input.Message(TInputTextAttribute::mkCN).mGetStringList(key), TStringList{"Out of range"});
        EXPECT_EQ(input.IFN, 9);
        // These two messages were given no text, yet they still receive numbers, which is why the
        // counter ends at 44 and not at 42.
        EXPECT_EQ(input.ICD, 43);
        EXPECT_EQ(input.IFD, 44);
        EXPECT_EQ(survey.MT, 44);
    }
}

// The new text id comes from the mail's own TextIdCounter, not from the survey's MT: with the
// counter at 20 the text gets 21. At 703 the id stays 0.
TEST(SurveyUpgradeConversionsTest, EmailBodyTextsRenumberedBelow703) {
    for (const int32_t version : {702, 703}) {
        TOldSurvey old(version);
        auto campaign = std::make_unique<TCampaign>();
        TEMail& mail = campaign->EMail(1);
        std::unique_ptr<TDrawingItem> body = NewTestQuestion(0);
        TDrawingItem& text = AddTestItem(*body, "TTextItem", 0, "");
        auto attribute = std::make_unique<TTextAttribute>();
        TTextAttribute& held = PutTestAttribute(text, std::move(attribute));
        // Moving the smart pointer hands over the same item tree, so held still refers to the
        // attribute inside the mail.
        mail.SetBodyPage(std::move(body));
        mail.TextIdCounter = 20;
        old.survey.Campaigns().Add("1", campaign.release());
        old.survey.RenumberEmailTexts(703);
        EXPECT_EQ(held.ID, version == 702 ? 21 : 0) << version;
    }
}

// A format that fits the survey language migrates without consent; another one depends on the
// answer of ConfirmDateMigration. For example, jj/mm/aaaa passes at once under fr, but under en it
// is migrated only when the answer is yes.
TEST(SurveyUpgradeConversionsTest, DateQuestionsMigrateWhenTheirFormatMatchesTheLanguageOrTheUserAgrees) {
    struct TCase {
        const char* Language;
        const char* Format;
        int Answer; // -1: not asked, 0 no, 1 yes
        bool Migrated;
    };
    const TCase cases[] = {
        {"fr", "jj/mm/aaaa", -1, true},
        {"en", "mm/dd/yyyy", -1, true},
        {"en", "jj/mm/aaaa", 1, true},
        {"en", "jj/mm/aaaa", 0, false},
        {"fr", "dd.mm.yyyy", 0, false},
        // No ISO code of its own: the language's options tell it (English, from the interface).
        {"", "mm/dd/yyyy", -1, true},
    };
    for (const TCase& c : cases) {
        TOldSurvey old(1403, c.Language);
        TSurvey& survey = old.survey;
        auto open = NewTestQuestion(30, "TOpenQuestionItem");
        TInputTextAttribute& date = old.DateInput(*open, TInputTextAttribute::InputDate, c.Format);
        // This box has a date-like format but the text type. It must come through unchanged, since
        // the input type decides and not the look of the format.
        TInputTextAttribute& text = old.DateInput(*open, TInputTextAttribute::InputText, "jj/mm/aaaa");
        survey.QuestionsNG().Add("30", open.release());
        auto numeric = NewTestQuestion(40, "TOpenNumericQuestionItem");
        // The format x belongs to no language in the table, yet it must neither hold up the
        // migration nor survive it. It is expected to be emptied even when the user says no.
        TInputTextAttribute& numericInput = old.DateInput(*numeric, TInputTextAttribute::InputDate, "x");
        survey.QuestionsNG().Add("40", numeric.release());
        std::string asked;
        // With -1 no callback is installed, so a migration in those cases has to come from the
        // format alone.
        if (c.Answer >= 0) {
            survey.ConfirmDateMigration = [&asked, &c](const std::string& message) {
                asked = message;
                return c.Answer == 1;
            };
        }
        // The return value, the DatesMigrated flag and the emptied format have to agree: an empty
        // F is the sign of a migrated date input.
        EXPECT_EQ(survey.MigrateDateQuestions(nullptr), c.Migrated) << c.Language << " " << c.Format;
        EXPECT_EQ(survey.DatesMigrated, c.Migrated);
        EXPECT_EQ(date.F.empty(), c.Migrated);
        EXPECT_EQ(text.F, "jj/mm/aaaa"); // no date input
        EXPECT_EQ(numericInput.F, "");   // cleared under an open numeric question
        // rfind with position 0 finds the text only at the very start, so this is a "starts with"
        // check. It must hold exactly in the cases that carry an answer.
        EXPECT_EQ(asked.rfind("\"Date\" questions in this survey must be migrated", 0) == 0, c.Answer >= 0);
    }
    // One question alone, never asked.
    TOldSurvey old(1403, "en");
    // This question stays owned by the test and is never added to the survey; the step works on
    // the pointer it is given. Its French format under en would need consent in a run over the
    // whole survey, but here it is converted without any callback.
    auto open = NewTestQuestion(30, "TOpenQuestionItem");
    TInputTextAttribute& date = old.DateInput(*open, TInputTextAttribute::InputDate, "jj/mm/aaaa");
    EXPECT_TRUE(old.survey.MigrateDateQuestions(open.get()));
    EXPECT_EQ(date.F, "");
    // The format is empty by now, so nothing is left to convert and the result is false.
    EXPECT_FALSE(old.survey.MigrateDateQuestions(open.get()));
}

// Date fields addressed by a status index must end as type 12 with index 0 and the id of a
// question. Index 3 leads to the item of kind 7 and index 8 to kind 5, while index 2 is no date
// and must stay as it is.
TEST(SurveyUpgradeConversionsTest, StatusFieldDatesBecomeDateColumnsOnTheDerivedDataItemsBelow610) {
    TOldSurvey old(600);
    TSurvey& survey = old.survey;
    // High start values keep ids drawn from these counters clear of the hand-given 60 and 61, so
    // the expected texts cannot match by accident.
    survey.MQ = 1000;
    survey.MA = 5000;
    survey.CreateStandardFieldItems();
    // The ids of the standard items are given at run time, so they are looked up by kind. This
    // works only after CreateStandardFieldItems.
    const auto idOfKind = [&survey](int8_t kind) {
        return dynamic_cast<TQuestionItem&>(*survey.GetDiffDataQuestion(kind)).GetQuestionId();
    };
    // Merge fields: a status-field date, an open date question's text, a derived-data date item.
    const auto mergeField = [&old](uint8_t type, int32_t index, int32_t questionId, int32_t answerId) -> TFieldView& {
        TDrawingItem& item = AddTestItem(*old.top, "TTextItem", 0, "");
        auto merge = std::make_unique<TMergeFieldAttribute>();
        auto& field = dynamic_cast<TFieldView&>(merge->FieldView());
        field.Type = type;
        field.FieldOrderIndex = index;
        field.QuestionID = questionId;
        field.AnswerID = answerId;
        PutTestAttribute(item, std::move(merge));
        return field;
    };
    // The open date merge field below names this question, which therefore has to be on the page
    // before the conversion runs.
    AddPageQuestion(*old.top, 60, "TOpenDateQuestionItem");
    TFieldView& status = mergeField(fvtRespondentStatus, 3, 0, 0);
    TFieldView& openDate = mergeField(fvtAnswerText, 4, 60, 61);
    TFieldView& itemDate = mergeField(fvtQuestion, 0, idOfKind(8), 0);
    TFieldView& other = mergeField(fvtRespondentStatus, 2, 0, 0);
    // A campaign's data view.
    auto campaign = std::make_unique<TCampaign>();
    TDataView& view = campaign->DataView();
    view.AddDefinition(std::make_unique<TFieldView>(fvtRespondentStatus, 8, 0, 0));
    view.AddDefinition(std::make_unique<TFieldView>(fvtRespondentStatus, 2, 0, 0));
    survey.Campaigns().Add("1", campaign.release());

    survey.ConvertStatusFieldViews(610, nullptr);
    // Shows a field as type:index:question, so 12:0:60 is type 12, index 0, question 60. The
    // answer id is left out and thus not checked.
    const auto text = [](const TFieldView& f) {
        return IntToStr(f.Type) + ":" + IntToStr(f.FieldOrderIndex) + ":" + IntToStr(f.QuestionID);
    };
    EXPECT_EQ(text(status), "12:0:" + IntToStr(idOfKind(7)));
    // An open date question already has its own id, so 60 stays; only the type changes and the
    // index 4 falls back to 0.
    EXPECT_EQ(text(openDate), "12:0:60");
    EXPECT_EQ(text(itemDate), "12:0:" + IntToStr(idOfKind(8)));
    EXPECT_EQ(text(other), "3:2:0");
    ASSERT_EQ(view.Definitions.Count(), 2);
    EXPECT_EQ(text(dynamic_cast<TFieldView&>(*view.Definitions.ObjectAt(0))), "12:0:" + IntToStr(idOfKind(5)));
    EXPECT_EQ(text(dynamic_cast<TFieldView&>(*view.Definitions.ObjectAt(1))), "3:2:0");
    // The view keeps a second list, Displayed, which must show the same conversion as Definitions
    // or the two would name different fields.
    ASSERT_EQ(view.Displayed.Count(), 2);
    EXPECT_EQ(text(dynamic_cast<TFieldView&>(*view.Displayed.ObjectAt(0))), "12:0:" + IntToStr(idOfKind(5)));
}

// Old references by field number must become references by question id, in formula texts as well
// as in quota criteria. The standard items have to exist beforehand, since their ids are what the
// new references contain.
TEST(SurveyUpgradeConversionsTest, FormulasAndQuotasNameTheStandardItemsBelow423) {
    TOldSurvey old(400);
    TSurvey& survey = old.survey;
    survey.MQ = 1000;
    survey.MA = 5000;
    survey.CreateStandardFieldItems();
    const auto& addressBook = survey.AddressBookItems();
    // Takes a position in the list, not a key. The formula's field 5 is found below under key "5",
    // whereas the quota's field 2 is expected at position 5.
    const auto idAt = [&addressBook](int position) {
        return dynamic_cast<TQuestionItem&>(*addressBook.ObjectAt(position)).GetQuestionId();
    };
    // A computed variable over the respondent's field 5 and the campaign.
    auto variable = NewTestQuestion(70, "TComputedVariableQuestionItem");
    // An attribute the variable already has is reused, so that it does not end up with two
    // formulas.
    auto* attribute = dynamic_cast<TFormulaAttribute*>(variable->Attributes().FindAttribute("TFormulaAttribute"));
    if (attribute == nullptr) {
        attribute = &PutTestAttribute(*variable, std::make_unique<TFormulaAttribute>());
    }
    auto& formula = dynamic_cast<TFormula&>(attribute->Formula());
    formula.AddColumn("a", std::make_unique<TFieldView>(fvtRespondent, 5, 0, 0));
    formula.AddColumn("b", std::make_unique<TFieldView>(fvtCampaign, 0, 0, 0));
    const std::string fieldTag = "<#MergeField FieldViewType=1 FieldOrderIndex=5 IDQuestionItem=0 IDAnswerItem=0>";
    const std::string campaignTag = "<#MergeField FieldViewType=2 FieldOrderIndex=0 IDQuestionItem=0 IDAnswerItem=0>";
    // The first line holds the same tag twice, so replacing only the first occurrence would fail;
    // the second line shows that the text is treated line by line.
    formula.F = {fieldTag + " + " + fieldTag, campaignTag};
    survey.QuestionsCV().Add("70", variable.release());
    // A quota criterion on the address-book field 2 with one modality.
    auto quota = std::make_unique<TQuota>();
    auto criterion = std::make_unique<TCriteria>();
    auto byField = std::make_unique<TABVariable>();
    byField->Label = "Region";
    byField->IP = 3;
    byField->FieldNumber = 2;
    auto modality = std::make_unique<TQuotaModalite>();
    modality->Label = "North";
    // The stored value 2 is expected to end as the id of the first answer of the converted
    // question.
    modality->F = 2;
    byField->AddModalite(std::move(modality));
    criterion->AddVariable(std::move(byField));
    quota->Criteria().Add("1", criterion.release());
    survey.Quotas().Add("1", quota.release());

    survey.UpgradeFieldReferences(423);
    const std::string field5 = IntToStr(dynamic_cast<TQuestionItem&>(*addressBook.FindByKey("5")).GetQuestionId());
    const std::string campaignId = IntToStr(dynamic_cast<TQuestionItem&>(*survey.GetDiffDataQuestion(11)).GetQuestionId());
    const std::string newField = "<#MergeField FieldViewType=4 FieldOrderIndex=0 IDQuestionItem=" + field5 + " IDAnswerItem=0>";
    const std::string newCampaign =
        "<#MergeField FieldViewType=4 FieldOrderIndex=0 IDQuestionItem=" + campaignId + " IDAnswerItem=0>";
    EXPECT_EQ(formula.F, (TStringList{newField + " + " + newField, newCampaign}));

    // The criterion is read again from the quota because its variable is now expected to be a
    // TQuestionVariable and no longer the TABVariable put in above.
    auto& converted = dynamic_cast<TCriteria&>(
        *dynamic_cast<TQuota&>(*survey.Quotas().ObjectAt(0)).Criteria().ObjectAt(0));
    auto* variableNow = dynamic_cast<TQuestionVariable*>(converted.Variables().ObjectAt(0));
    ASSERT_NE(variableNow, nullptr);
    EXPECT_EQ(variableNow->Label, "Region");
    EXPECT_EQ(variableNow->IP, 3);
    EXPECT_EQ(variableNow->V, 1);
    EXPECT_EQ(variableNow->QuestionID, idAt(5));
    ASSERT_EQ(variableNow->Modalities().Count(), 1);
    const TQuotaModalite& value = variableNow->ModaliteAt(0);
    EXPECT_EQ(value.Label, "North");
    EXPECT_EQ(value.QuestionID, idAt(5));
    const std::unique_ptr<TObjectCollection> answers =
        dynamic_cast<TQuestionItem&>(*addressBook.ObjectAt(5)).GetAnswers(false);
    // Stops the test before ObjectAt(0) is read from an empty answer list.
    ASSERT_GT(answers->Count(), 0);
    EXPECT_EQ(value.AnswerID, dynamic_cast<TAnswerItem&>(*answers->ObjectAt(0)).GetAnswerId());
}

} // namespace
} // namespace oxbrow
