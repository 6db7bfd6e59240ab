// The hidden questions of the analysis side: derived-data and address-book questions, analysis
// and recoded questions, classification and upload questions.
#include <gtest/gtest.h>

#include "Commun/AnsiCoder.h"
#include "Commun/CodePage.h"
#include "respondents/FieldView.h"
#include "Commun/RunTimeText.h"
#include "Commun/ThreadTexts.h"
#include "Commun/ValueStream.h"
#include "items/AnalysisItems.h"
#include "items/AnalysisQuestions.h"
#include "items/ClassificationItems.h"
#include "items/DerivedDataItems.h"
#include "items/DerivedDataQuestions.h"
#include "items/InputAnswerItems.h"
#include "items/SimpleQuestions.h"
#include "items/TextItem.h"
#include "items/UploadItems.h"
#include "styling/AnalysisAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "tests/support/StreamBytes.h"
#include "tests/support/TestQuestions.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// With shown set, the names come from GetName and may depend on the thread's language; without it
// they are the stored Name fields. Comparing the two lists tells the creation name from the
// displayed one.
std::vector<std::string> NamesOf(const TDrawingItem& question, bool shown) {
    std::vector<std::string> names;
    for (int i = 0; i < question.ChildCount(); ++i) {
        names.push_back(shown ? question.GetChild(i)->GetName() : question.GetChild(i)->Name);
    }
    return names;
}

// The cast is to a reference, so a child of another type throws std::bad_cast and fails the test
// instead of being skipped.
std::vector<int> AnswerKindsOf(const TDrawingItem& question) {
    std::vector<int> kinds;
    for (int i = 0; i < question.ChildCount(); ++i) {
        kinds.push_back(dynamic_cast<const TDiffDataAnswerItem&>(*question.GetChild(i)).GetAnswerKind());
    }
    return kinds;
}

// ---- Derived-data and address-book questions ----

TEST(DerivedDataQuestionsTest, EachKindMakesItsAnswers) {
    // The shown names compared below, such as Desktop and Tablet, depend on the thread's language,
    // so it is set first.
    const TThreadLanguageSwitch english("en");
    // The expected lists are in child order, not sorted: kind 0 gives yes (3), scheduled (5), no
    // (4). Kind 34 is the last row of the table, 35 the first value past it and 200 one far
    // beyond.
    const struct {
        uint8_t kind;
        std::vector<int> answerKinds;
    } cases[] = {
        {0, {3, 5, 4}}, {1, {2}},  {2, {3, 6, 4}},       {4, {1}},  {12, {7}},  {24, {8, 9, 10, 11}},
        {27, {12, 13, 14}}, {32, {15, 16}}, {34, {7}}, {35, {}}, {200, {}},
    };
    for (const auto& c : cases) {
        const auto question = TDiffDataQuestionItem::CreateForKind(c.kind);
        // The cast to int makes the kind print as a number; a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(c.answerKinds, AnswerKindsOf(*question)) << int(c.kind);
        for (int i = 0; i < question->ChildCount(); ++i) {
            EXPECT_EQ(-1, dynamic_cast<const TDDAnswerAttribute&>(
                              *question->GetChild(i)->Attributes().FindAttribute("TDDAnswerAttribute"))
                              .IC);
        }
    }
    const auto devices = TDiffDataQuestionItem::CreateForKind(24);
    EXPECT_EQ(WideToAnsi(GetDataViewFieldHeader(24, false)), devices->GetName());
    // The stored names of the first three devices are icon markup, whereas the shown names below
    // are plain words from the thread texts. Other has the same text in both.
    EXPECT_EQ((std::vector<std::string>{
                  "<span style=\"font-family:FontAwesomeSolid;font-size:40px\">&#xf108;</span>",
                  "<span style=\"font-family:FontAwesomeSolid;font-size:40px\">&#xf3fa;</span>",
                  "<span style=\"font-family:FontAwesomeSolid;font-size:40px\">&#xf3cd;</span>", "Other"}),
              NamesOf(*devices, false));
    EXPECT_EQ((std::vector<std::string>{"Desktop", "Tablet", "Phone", "Other"}), NamesOf(*devices, true));
    const auto bounces = TDiffDataQuestionItem::CreateForKind(27);
    // The third bounce answer has kind 14. Its creation name is None, but its shown name comes
    // from the thread texts and is No, so the two lines guard two separate sources.
    EXPECT_EQ("None", bounces->GetChild(2)->Name);
    EXPECT_EQ("No", bounces->GetChild(2)->GetName());
    // The pointers are compared, so the search must return the child itself and not an equal
    // answer.
    EXPECT_EQ(bounces->GetChild(1), bounces->FindAnswerByKind(ddaSoftBounce));
    EXPECT_EQ(nullptr, bounces->FindAnswerByKind(ddaYes));
    EXPECT_EQ("", TDiffDataQuestionItem::CreateForKind(200)->GetName());

    // Campaigns: one listed answer per entry, valued with its id.
    EXPECT_EQ(0, TDiffDataQuestionItem::CreateForKind(11)->ChildCount());
    // The order of the entries becomes the order of the children, so child 1 is Autumn and holds
    // 40, converted from the key "40". Its kind is ddaListed, which makes GetName return the
    // stored name.
    const auto campaigns = TDiffDataQuestionItem::CreateForKind(11, {{"12", "Spring"}, {"40", "Autumn"}});
    ASSERT_EQ(2, campaigns->ChildCount());
    EXPECT_EQ("Autumn", campaigns->GetChild(1)->GetName());
    EXPECT_EQ(40, dynamic_cast<const TDDAnswerAttribute&>(
                      *campaigns->GetChild(1)->Attributes().FindAttribute("TDDAnswerAttribute"))
                      .IC);

    // Names follow the calling thread's language.
    const TThreadLanguageSwitch french("fr");
    // The question is made anew, but its stored answer name is still the English Yes; Oui can come
    // only from the lookup in GetName.
    EXPECT_EQ("Oui", TDiffDataQuestionItem::CreateForKind(0)->GetChild(0)->GetName());
    EXPECT_EQ("Est invit\xE9", TDiffDataQuestionItem::CreateForKind(0)->GetName());
}

// Checks the four capabilities against kinds picked from each branch of the conditions. Kinds 12,
// 14 and 18 lie in the open range 12 to 23, of which 12 and 18 are neither numeric nor dates.
// Kinds 1, 8 and 31 are listed singly as open and as dates, and 0, 24 and 32 have fixed choices.
TEST(DerivedDataQuestionsTest, CapabilitiesByKind) {
    const TThreadLanguageSwitch english("en");
    const struct {
        // The columns follow the order HasTextValue, IsOpen, IsNumeric, IsDate. Kinds 4 and 14
        // differ in the second column alone.
        uint8_t kind;
        bool text, open, numeric, date;
    } cases[] = {
        {0, true, false, false, false},  {1, true, true, false, true},    {4, false, false, true, false},
        {8, true, true, false, true},    {12, true, true, false, false},  {14, false, true, true, false},
        {18, true, true, false, false},  {24, true, false, false, false}, {31, true, true, false, true},
        {32, true, false, false, false}, {34, true, false, false, false},
    };
    for (const auto& c : cases) {
        const auto question = TDiffDataQuestionItem::CreateForKind(c.kind);
        EXPECT_EQ(c.text, question->HasTextValue()) << int(c.kind);
        EXPECT_EQ(c.open, question->IsOpen()) << int(c.kind);
        EXPECT_EQ(c.numeric, question->IsNumeric()) << int(c.kind);
        EXPECT_EQ(c.date, question->IsDate()) << int(c.kind);
        EXPECT_TRUE(question->HasSingleValue());
        EXPECT_FALSE(question->IsRendered());
    }
    // A clone keeps the kind through its attributes.
    const auto clone = TDiffDataQuestionItem::CreateForKind(24)->Clone();
    // The source question was a temporary and is gone by now, so the name and the four answers
    // must belong to the clone itself.
    EXPECT_EQ(WideToAnsi(GetDataViewFieldHeader(24, false)), clone->GetName());
    EXPECT_EQ(4, clone->ChildCount());
}

// Follows one question through its two naming modes and then through a write and a read. While
// CustomLabel is off the name comes from the field number and the language; once it is on, the
// stored Name is returned.
TEST(DerivedDataQuestionsTest, AddressBookQuestionNamesAndItsLabelFlag) {
    const TThreadLanguageSwitch english("en");
    TABQuestionItem question;
    ASSERT_EQ(1, question.ChildCount());
    EXPECT_EQ("TNonVisibleTextItem", question.GetChild(0)->ClassName());
    // A new question has field 0, so the field is set in the attribute directly, as there is no
    // setter for it.
    dynamic_cast<TABFieldAttribute&>(*question.Attributes().FindAttribute("TABFieldAttribute")).AB = 1;
    // This name stays hidden until CustomLabel is set below: GetName first returns the header
    // First Name despite it.
    question.Name = "Given name";
    EXPECT_EQ("First Name", question.GetName());
    {
        // The block limits the lifetime of the French switch to this one check. The question
        // itself is not touched, so the changed name shows that the header is looked up at each
        // call.
        const TThreadLanguageSwitch french("fr");
        EXPECT_EQ("Pr\xE9nom", question.GetName());
    }
    question.CustomLabel = true;
    EXPECT_EQ("Given name", question.GetName());
    EXPECT_TRUE(question.IsOpen());
    EXPECT_TRUE(question.HasTextValue());
    EXPECT_FALSE(question.IsRendered());
    EXPECT_TRUE(dynamic_cast<TABQuestionItem&>(*question.Clone()).CustomLabel);

    // CL travels with the question's keys; reading names the hidden text after the field.
    question.Attributes().Clear();
    // Clearing removed the attribute that the constructor had added, so a new one is put in;
    // without it AddressBookField would fall back to 0. The reference stays usable because the
    // attribute now belongs to the question.
    auto& field = dynamic_cast<TABFieldAttribute&>(*question.Attributes().AddAttribute(std::make_unique<TABFieldAttribute>()));
    field.AB = 3;
    // The child's name is emptied before writing so that the name found after reading can come
    // only from AfterRead.
    question.GetChild(0)->Name = "";
    const TBytes tags = WrittenEncoded(question);
    // The 3 is the number of keys that follow it, and the flag is written as -1 when true. Only
    // this head is compared, as the rest of the stream is not the subject here.
    const TBytes head = Strs({"*", "3", "CL=-1", "DT=0", "IQ=0"});
    // An ASSERT is needed because the next line advances an iterator by head.size(), which must
    // not go past the end of tags.
    ASSERT_GE(tags.size(), head.size());
    EXPECT_EQ(head, TBytes(tags.begin(), tags.begin() + static_cast<long>(head.size())));
    TABQuestionItem back;
    EXPECT_EQ(0, LoadEncoded(tags, back));
    EXPECT_TRUE(back.CustomLabel);
    // Field 3 differs from the 0 of a new question, so a match shows that the field was read
    // before AfterRead asked for its header.
    EXPECT_EQ(WideToAnsi(GetDataViewFieldHeader(3, true)), back.GetChild(0)->Name);
}

// ---- Analysis and recoded questions ----

TAnswerItem& AddAnswerTo(TDrawingItem& question, std::unique_ptr<TAnswerItem> answer, int32_t id, TRect rect = {}) {
    answer->SetAnswerId(id);
    answer->Rect = rect;
    // The reference is taken before release empties the pointer. The question owns the answer from
    // the next line on, so the returned reference is good for as long as the question keeps the
    // answer.
    TAnswerItem& result = *answer;
    question.AddChild(answer.release());
    return result;
}

// Adds an analysis answer that stands for one original answer: id is its own id in the question,
// original the id of the source answer it groups. For example 5 and "105" give answer 5 with OA
// holding just "105".
TAnalysisAnswerItem& AddAnalysisAnswer(TDrawingItem& question, int32_t id, std::string_view original) {
    auto answer = TAnalysisAnswerItem::CreateFromAnswer(TNonVisibleTextItem());
    // Attributes that came from the creation are dropped, leaving the group attribute below as the
    // one that decides which source answer this is.
    answer->Attributes().Clear();
    auto group = std::make_unique<TAnalysisAnswerGroupAttribute>();
    group->OA = {std::string(original)};
    answer->Attributes().AddAttribute(std::move(group));
    return dynamic_cast<TAnalysisAnswerItem&>(AddAnswerTo(question, std::move(answer), id));
}

// Merges two of three answers, checks the states, and takes the merge apart again. Own ids (5, 6,
// 7) and original ids (105, 106, 107) differ on purpose, so that a mix-up of the two lists in the
// group shows.
TEST(AnalysisQuestionsTest, MergingAndUnmergingAnswers) {
    TAnalysisQuestionItem question;
    AddAnalysisAnswer(question, 5, "105");
    AddAnalysisAnswer(question, 6, "106");
    AddAnalysisAnswer(question, 7, "107");
    // The id 99 belongs to no answer here. It stays in AAI, which keeps the ids as given, but adds
    // nothing to OA, which collects the originals 105 and 107.
    std::unique_ptr<TAnalysisAnswerItem> group = question.MergeAnswers("Both", {"5", "7", "99"});
    EXPECT_EQ("Both", group->Name);
    const auto& attribute =
        dynamic_cast<const TAnalysisAnswerGroupAttribute&>(*group->Attributes().FindAttribute("TAnalysisAnswerGroupAttribute"));
    EXPECT_EQ((TStringList{"105", "107"}), attribute.OA);
    EXPECT_EQ((TStringList{"5", "7", "99"}), attribute.AAI);
    // The plain pointer is kept because the move below empties group, and UnmergeAnswers needs the
    // item later.
    auto* groupItem = group.get();
    AddAnswerTo(question, std::move(group), 8);
    EXPECT_EQ(aasMerged, dynamic_cast<TAnalysisAnswerItem&>(*question.GetChild(0)).State);
    EXPECT_EQ(aasShown, dynamic_cast<TAnalysisAnswerItem&>(*question.GetChild(1)).State);
    EXPECT_EQ(aasMerged, dynamic_cast<TAnalysisAnswerItem&>(*question.GetChild(2)).State);
    // The first flag alone selects the two merged answers, and the third flag on the next line
    // alone selects the group, which got id 8.
    EXPECT_EQ(2, question.GetAnswersInStates(true, false, false, false)->Count());
    EXPECT_EQ("8", question.GetAnswersInStates(false, false, true, false)->KeyAt(0));

    // The question had four children, so the count of 3 shows that the group has left it. The
    // fourth flag then finds the three answers back in their ordinary state.
    question.UnmergeAnswers(groupItem);
    EXPECT_EQ(3, question.ChildCount());
    EXPECT_EQ(3, question.GetAnswersInStates(false, false, false, true)->Count());
    // Merging ids that name no answer gives a group with no source answers.
    const auto empty = question.MergeAnswers("None", {"42"});
    EXPECT_TRUE(dynamic_cast<const TAnalysisAnswerGroupAttribute&>(
                    *empty->Attributes().FindAttribute("TAnalysisAnswerGroupAttribute"))
                    .OA.empty());
}

TEST(AnalysisQuestionsTest, CapabilitiesFollowTheLinkedSources) {
    const auto numeric = NewTestQuestion(3, "TOpenNumericQuestionItem");
    TAnalysisQuestionItem question;
    // Without a linked source.
    question.Sources.Add("3", nullptr);
    EXPECT_FALSE(question.HasTextValue());
    EXPECT_FALSE(question.IsNumeric());
    question.Sources.Clear();
    // Sources takes a plain pointer, and the unique_ptr in the test stays the owner.
    question.Sources.Add("3", numeric.get());
    EXPECT_TRUE(question.IsNumeric());
    EXPECT_TRUE(question.IsOpen());
    EXPECT_FALSE(question.SupportsFieldViewType(9));
    // With this attribute the numeric values are presented as classes. That makes view type 9
    // available, which the line before refused, and the question is no longer open although its
    // source still is.
    question.Attributes().AddAttribute(std::make_unique<TAnalysisClassAttribute>(1));
    EXPECT_TRUE(question.UsesClasses());
    EXPECT_TRUE(question.SupportsFieldViewType(9));
    EXPECT_FALSE(question.IsOpen()); // numeric classes
    EXPECT_TRUE(question.HasSingleValue());
    const auto other = NewTestQuestion(4, "TSingleChoiceQuestionItem");
    // A second source of another type removes the numeric capability, as the sources no longer
    // agree, and the question then counts as text with more than one value.
    question.Sources.Add("4", other.get());
    EXPECT_FALSE(question.IsNumeric());
    EXPECT_TRUE(question.HasTextValue());
    EXPECT_FALSE(question.HasSingleValue());
}

TEST(AnalysisQuestionsTest, ColumnOfAnswersUpToSixtyFourAnswers) {
    const auto closed = NewTestQuestion(3, "TSingleChoiceQuestionItem");
    TAnalysisQuestionItem question;
    question.Sources.Add("3", closed.get());
    // Fills the question to exactly 64 answers, with ids 100 to 163. The limit is inclusive: 64 is
    // still accepted, and the answer with id 200 makes it 65 and turns the result to false.
    for (int i = 0; i < 64; ++i) {
        AddAnalysisAnswer(question, 100 + i, "1");
    }
    EXPECT_TRUE(question.SupportsFieldViewType(8));
    AddAnalysisAnswer(question, 200, "1");
    EXPECT_FALSE(question.SupportsFieldViewType(8));
    // An open source cannot fill it whatever the count.
    TAnalysisQuestionItem overOpen;
    const auto open = NewTestQuestion(5, "TOpenQuestionItem");
    // This question has no answers at all, so the count cannot be the reason for the refusal; the
    // open source is.
    overOpen.Sources.Add("5", open.get());
    EXPECT_FALSE(overOpen.SupportsFieldViewType(8));
}

TEST(AnalysisQuestionsTest, OrderingLikeTheSource) {
    const auto sourceItem = NewTestQuestion(9, "TSingleChoiceQuestionItem");
    TQuestionItem& source = *sourceItem;
    // Page order: 3 above 1 above 2.
    AddAnswerTo(source, std::make_unique<TOptionButtonItem>(), 1, {0, 20, 100, 30});
    AddAnswerTo(source, std::make_unique<TOptionButtonItem>(), 2, {0, 40, 100, 50});
    AddAnswerTo(source, std::make_unique<TOptionButtonItem>(), 3, {0, 0, 100, 10});
    TAnalysisQuestionItem question;
    question.Sources.Add("9", &source);
    // The analysis answers 11, 12 and 13 stand for the source answers 1, 2 and 3. The source
    // places 3 at height 0, 1 at 20 and 2 at 40, so sorting must give 13, 11, 12, an order that
    // neither set of ids would give.
    AddAnalysisAnswer(question, 11, "1");
    AddAnalysisAnswer(question, 12, "2");
    AddAnalysisAnswer(question, 13, "3");
    question.SortAnswersLikeSource();
    EXPECT_EQ("13", dynamic_cast<TAnswerItem&>(*question.GetChild(0)).GetAnswerIdText());
    EXPECT_EQ("11", dynamic_cast<TAnswerItem&>(*question.GetChild(1)).GetAnswerIdText());
    EXPECT_EQ("12", dynamic_cast<TAnswerItem&>(*question.GetChild(2)).GetAnswerIdText());

    // A source of 64 answers leaves the order as it is.
    const auto bigItem = NewTestQuestion(10, "TSingleChoiceQuestionItem");
    TQuestionItem& big = *bigItem;
    for (int i = 0; i < 64; ++i) {
        // The ids run against the position: id 64 is at the top and id 1 at the bottom, at height
        // 630.
        AddAnswerTo(big, std::make_unique<TOptionButtonItem>(), 64 - i, {0, i * 10, 100, i * 10 + 5});
    }
    TAnalysisQuestionItem unchanged;
    unchanged.Sources.Add("9", &big);
    // By position, answer 12 (source 64) would come before answer 11 (source 1). Finding 11 still
    // in front therefore shows that no sorting took place.
    AddAnalysisAnswer(unchanged, 11, "1");
    AddAnalysisAnswer(unchanged, 12, "64");
    unchanged.SortAnswersLikeSource();
    EXPECT_EQ("11", dynamic_cast<TAnswerItem&>(*unchanged.GetChild(0)).GetAnswerIdText());

    // Made from the source: its coded answers in page order.
    const auto made = TAnalysisQuestionItem::CreateFromQuestion(source);
    ASSERT_EQ(3, made->ChildCount());
    // The first child made stands for source answer 3, the topmost on the page, and the source is
    // entered under its question id 9.
    EXPECT_EQ((TStringList{"3"}), dynamic_cast<TAnalysisAnswerItem&>(*made->GetChild(0)).GetSourceAnswerIds());
    EXPECT_EQ("9", made->Sources.KeyAt(0));
}

// Compares the encoded form in full and the head of the binary form, and reads both back. The
// question holds a result answer without a group and an ordinary analysis answer, added in that
// order, so that the reordering on writing can be seen.
TEST(AnalysisQuestionsTest, StreamsWriteSourcesAndPutUngroupedResultsLast) {
    TAnalysisQuestionItem question;
    // The attributes from the constructor are removed so that the expected list holds the
    // attribute count 0 instead of their contents.
    question.Attributes().Clear();
    question.Name = "q";
    question.SetQuestionId(5);
    question.CountMode = true;
    question.Sources.Add("12", nullptr);
    question.AddChild(TAnalysisAnswerResultItem::CreateForCode(1, "r").release());
    AddAnalysisAnswer(question, 6, "106");
    // Child 1 is the analysis answer just added. Its attributes go too, for the same reason as
    // those of the question.
    question.GetChild(1)->Attributes().Clear();
    const TBytes tags = WrittenEncoded(question);
    // The result answer that groups nothing is not written, and comes back after the others.
    const TBytes expected = Strs({"*", "2", "G=-1", "SI=-1", "$1", "$12", "*", "2", "DT=0", "IQ=5", "*", "8", "A=-1",
                                  "B=0", "C=-1", "D=0", "L=0", "N=$q", "R=0", "T=0", "$0", "$1",
                                  "$TAnalysisAnswerItem", "*", "2", "ON=0", "VI=0", "*", "1", "IA=6", "*", "8", "A=-1",
                                  "B=0", "C=-1", "D=0", "L=0", "N=", "R=0", "T=0", "$0", "$0"});
    EXPECT_EQ(std::string(expected.begin(), expected.end()), std::string(tags.begin(), tags.end()));
    // Writing also changes the question in memory: the analysis answer was added second but is now
    // child 0, with the result answer behind it. Code that keeps child indexes across a write must
    // expect this.
    EXPECT_EQ("TAnalysisAnswerItem", question.GetChild(0)->ClassName());
    EXPECT_EQ("TAnalysisAnswerResultItem", question.GetChild(1)->ClassName());

    TAnalysisQuestionItem back;
    EXPECT_EQ(0, LoadEncoded(tags, back));
    EXPECT_TRUE(back.CountMode);
    ASSERT_EQ(1, back.Sources.Count());
    EXPECT_EQ("12", back.Sources.KeyAt(0));
    // A source is stored as its id alone, so after reading the key is there but the pointer is
    // null until a question is linked.
    EXPECT_EQ(nullptr, back.Sources.ObjectAt(0));
    EXPECT_EQ(5, back.GetQuestionId());

    // The binary form starts with the count mode, the number of sources, their keys and the
    // question id 5. Just this head is built here, and the comparison below is cut to its length.
    TBytes binary;
    Bool(binary, true);
    Int(binary, 1);
    Str(binary, "12");
    Int(binary, 5);
    Int(binary, 0);
    const TBytes written = WrittenBinary(question);
    EXPECT_EQ(binary, TBytes(written.begin(), written.begin() + static_cast<long>(binary.size())));
    TAnalysisQuestionItem fromBinary;
    EXPECT_EQ(0, LoadBinary(written, fromBinary));
    // Unlike the encoded form, whose child count is 1, the binary form brings back both answers,
    // the result answer included.
    EXPECT_EQ(2, fromBinary.ChildCount());
    EXPECT_EQ("12", fromBinary.Sources.KeyAt(0));

    TRecodedQuestionItem recoded;
    recoded.Sources.Add("7", nullptr);
    recoded.Sources.Add("9", nullptr);
    // The keys are strings in Sources but come back as numbers, in the order they were added.
    EXPECT_EQ((std::vector<int32_t>{7, 9}), recoded.GetSourceQuestionIds());
    TRecodedQuestionItem recodedBack;
    EXPECT_EQ(0, LoadEncoded(WrittenEncoded(recoded), recodedBack));
    EXPECT_EQ((std::vector<int32_t>{7, 9}), recodedBack.GetSourceQuestionIds());
    EXPECT_TRUE(recodedBack.IsDerived());
}

// Uses five children: a numeric class (0), a plain answer (1), a group of the numeric class (2), a
// group whose id 404 names no answer (3) and a result answer (4). The switch shows either the
// numeric classes or the other answers and hides the opposite side.
TEST(AnalysisQuestionsTest, NumericClassesAndTheirSwitch) {
    TAnalysisQuestionItem question;
    auto numericClass = TAnalysisAnswerItem::CreateNumericClass(1, "s", "0-10", 0, 10);
    AddAnswerTo(question, std::move(numericClass), 20);
    AddAnalysisAnswer(question, 21, "5");
    // A group of numeric classes is one itself; a group that names no answer too.
    auto group = TAnalysisAnswerItem::CreateMerged({"20"}, {"1"});
    AddAnswerTo(question, std::move(group), 22);
    auto nowhere = TAnalysisAnswerItem::CreateMerged({"404"}, {});
    AddAnswerTo(question, std::move(nowhere), 23);
    // A computed (result) answer is no numeric class and switches like a plain answer.
    AddAnswerTo(question, TAnalysisAnswerResultItem::CreateForCode(0, "7"), 24);
    // The state is read afresh at each call, so the same helper serves before and after a switch.
    const auto stateOf = [&question](int child) {
        return dynamic_cast<TAnalysisAnswerItem&>(*question.GetChild(child)).State;
    };
    // The three are children 0, 2 and 3.
    EXPECT_EQ(3, question.CountNumericClasses());
    question.ShowNumericClasses(false);
    EXPECT_EQ(aasHiddenByNumClasses, stateOf(0));
    EXPECT_EQ(aasShown, stateOf(1));
    EXPECT_EQ(aasShown, stateOf(4));
    question.ShowNumericClasses(true);
    EXPECT_EQ(aasShown, stateOf(0));
    EXPECT_EQ(aasHiddenByNumClasses, stateOf(1));
    EXPECT_EQ(aasHiddenByNumClasses, stateOf(4));
    // Switching back must undo the hiding of the plain and the result answer, which shows that the
    // state is not left over from the call before.
    question.ShowNumericClasses(false);
    EXPECT_EQ(aasShown, stateOf(1));
    EXPECT_EQ(aasShown, stateOf(4));
    // Two groups naming each other end without an answer.
    TAnalysisQuestionItem loop;
    AddAnswerTo(loop, TAnalysisAnswerItem::CreateMerged({"31"}, {}), 30);
    AddAnswerTo(loop, TAnalysisAnswerItem::CreateMerged({"30"}, {}), 31);
    // A closed circle is judged differently from a group that names no answer: the latter counted
    // as a numeric class above, while these two do not.
    EXPECT_FALSE(dynamic_cast<TAnalysisAnswerItem&>(*loop.GetChild(0)).IsNumericClass());
}

// A stored question may chain its groups deep: each group names the next one. The chain is judged
// without one call per link (the call stack ran out at some ten thousand links) and each answer
// once (counting and switching stay linear).
TEST(AnalysisQuestionsTest, ALongChainOfGroupsIsJudgedWhole) {
    // The length is above the depth at which one call per link would run out of stack, so a
    // recursive solution fails here.
    constexpr int links = 20000;
    // The end of the chain decides for the whole: with a numeric class there, the 20000 groups and
    // the end itself count, which makes 20001. A plain answer or a circle gives 0.
    const struct {
        const char* end;
        int numericClasses;
    } cases[] = {{"numeric class", links + 1}, {"plain answer", 0}, {"back to the first group", 0}};
    for (const auto& c : cases) {
        TAnalysisQuestionItem question;
        // Answer i names answer i + 1, so the last group, 20000, names 20001, which is added after
        // the loop according to the case.
        for (int i = 1; i <= links; ++i) {
            AddAnswerTo(question, TAnalysisAnswerItem::CreateMerged({IntToStr(i + 1)}, {}), i);
        }
        // The copy into a std::string makes the comparisons below compare text; two const char
        // pointers would be compared by address.
        const std::string end = c.end;
        if (end == "numeric class") {
            AddAnswerTo(question, TAnalysisAnswerItem::CreateNumericClass(1, "s", "0-10", 0, 10), links + 1);
        } else if (end == "plain answer") {
            AddAnalysisAnswer(question, links + 1, "5");
        } else {
            // The last answer names the first one, so the chain has no end and following it must
            // stop by other means.
            AddAnswerTo(question, TAnalysisAnswerItem::CreateMerged({"1"}, {}), links + 1);
        }
        // The first group is the farthest from the end, so its result depends on the whole chain
        // having been followed.
        const auto& first = dynamic_cast<const TAnalysisAnswerItem&>(*question.GetChild(0));
        EXPECT_EQ(c.numericClasses > 0, first.IsNumericClass()) << c.end;
        EXPECT_EQ(c.numericClasses, question.CountNumericClasses()) << c.end;
        question.ShowNumericClasses(false);
        // ShowNumericClasses(false) hides the first group when the chain ends in a numeric class
        // and leaves it shown in the two other cases.
        EXPECT_EQ(c.numericClasses > 0 ? aasHiddenByNumClasses : aasShown, first.State) << c.end;
    }
}

// ---- Classification and upload questions ----

TEST(SimpleQuestionsTest, ClassificationQuestionIsHiddenAndClonesWhole) {
    TClassificationQuestionItem question;
    question.SetQuestionId(44);
    question.AddChild(new TClassificationAnswerItem());
    EXPECT_FALSE(question.IsRendered());
    EXPECT_FALSE(question.IsVisible());
    EXPECT_TRUE(question.IsDerived());
    EXPECT_TRUE(question.SupportsFieldViewType(4));
    // The clone must carry the question id as well as the attributes of the question and of its
    // child. The test adds neither attribute itself, so both come with the items.
    const auto clone = question.Clone();
    EXPECT_EQ(44, dynamic_cast<const TQuestionItem&>(*clone).GetQuestionId());
    EXPECT_NE(nullptr, clone->Attributes().FindAttribute("TQuestionClassificationAttribute"));
    ASSERT_EQ(1, clone->ChildCount());
    EXPECT_NE(nullptr, clone->GetChild(0)->Attributes().FindAttribute("TAnswerClassificationAttribute"));
}

// Checks the parts that an upload question makes for itself and the rules that protect its answer.
// The question may take and lose other children, but its one upload answer can be neither doubled
// nor removed.
TEST(SimpleQuestionsTest, UploadQuestionKeepsItsSingleAnswer) {
    TUploadQuestionItem question(true);
    // An ASSERT, because children 0, 1 and 2 are used below and a missing one must stop the test
    // first.
    ASSERT_EQ(3, question.ChildCount());
    EXPECT_EQ("TTextItem", question.GetChild(0)->ClassName());
    TDrawingItem* answer = question.GetChild(1);
    EXPECT_EQ("TUploadAnswerItem", answer->ClassName());
    const auto& mergeField =
        dynamic_cast<const TMergeFieldAttribute&>(*question.GetChild(2)->Attributes().FindAttribute("TMergeFieldAttribute"));
    EXPECT_TRUE(mergeField.A);
    // The check goes by the item and not by its class alone: the question's own upload answer is
    // accepted, while a new TUploadAnswerItem on the next line is refused. A text is accepted, an
    // answer of another type is not.
    EXPECT_TRUE(question.CanAcceptChild(*answer));
    EXPECT_FALSE(question.CanAcceptChild(TUploadAnswerItem()));
    EXPECT_FALSE(question.CanAcceptChild(TOptionButtonItem()));
    EXPECT_TRUE(question.CanAcceptChild(TTextItem()));
    EXPECT_FALSE(question.CanRemoveChild(*answer));
    // The merge-field child was made by the question too, but it may be removed; the protection
    // covers the upload answer.
    EXPECT_TRUE(question.CanRemoveChild(*question.GetChild(2)));
    EXPECT_TRUE(question.IsOpen());
    EXPECT_FALSE(question.IsDate());
}

} // namespace
} // namespace oxbrow
