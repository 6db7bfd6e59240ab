// The question item base: its stream forms, answers, capabilities, HTML edits, badges, rotation
// and the group lookups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Commun/ObjectCollection.h"
#include "Commun/ResourceTexts.h"
#include "items/AnalysisItems.h"
#include "items/AnswerItems.h"
#include "items/ImageContainers.h"
#include "items/InputAnswerItems.h"
#include "items/PageItem.h"
#include "items/QuestionFamilies.h"
#include "items/QuestionItem.h"
#include "items/TextItem.h"
#include "styling/IdListAttributes.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/LogicAttributes.h"
#include "styling/TextAttributes.h"
#include "styling/ValidationAttributes.h"
#include "survey/Expressions.h"
#include "survey/Filter.h"
#include "tests/support/FakeItemPage.h"
#include "tests/support/ItemAttributes.h"
#include "tests/support/StreamBytes.h"
#include "tests/support/TestQuestions.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// The reference is taken before the move, because the pointer is null once the item's attribute
// list has received it. The object itself does not move on the heap, so a test can go on setting
// fields through the reference for as long as the item keeps the attribute.
template <class T> T& AddAttr(TDrawingItem& item) {
    auto attribute = std::make_unique<T>();
    T& added = *attribute;
    item.Attributes().AddAttribute(std::move(attribute));
    return added;
}

// The id is given after the item has joined the question. The answer lists are keyed by the text
// of this id, so it must be set before a test reads them; for example id 7 is found under the key
// "7".
template <class T> T& AddAnswer(TDrawingItem& question, int32_t id, TRect rect = {}) {
    T& answer = AddItemTo(question, std::make_unique<T>(), rect);
    answer.SetAnswerId(id);
    return answer;
}

// The question comes from the default constructor, so it starts without a title child. Answers
// that a test adds therefore begin at child index 0.
TQuestionItem& AddQuestion(TDrawingItem& parent, int32_t id, TRect rect) {
    TQuestionItem& question = AddItemTo(parent, std::make_unique<TQuestionItem>(), rect);
    question.SetQuestionId(id);
    return question;
}

// Joins the keys in list order, so one string comparison checks both the members and their order.
// An empty list gives an empty string.
std::string Keys(const TObjectCollection& list) {
    std::string text;
    for (int i = 0; i < list.Count(); ++i) {
        text += (i > 0 ? "," : "") + list.KeyAt(i);
    }
    return text;
}

TEST(QuestionItemTest, BothStreamFormsPutTheQuestionKeysBeforeTheBase) {
    TQuestionItem question;
    // A new question already holds the container's default attributes, which would be written into
    // the base record. Clearing them keeps the expected streams down to the keys and the plain
    // fields.
    question.Attributes().Clear();
    question.Name = "Q";
    question.Rect = {0, 10, 300, 110};
    question.SetQuestionId(5);
    question.SetDataType(1);
    // Each property list is a "*", the number of pairs and then the pairs in name order, so DT
    // stands before IQ. The first list is the question's own with 2 pairs, the second the base's
    // with 8. A plain question has no CL flag, so that key is not among them.
    const TBytes tags = Strs({"*", "2", "DT=1", "IQ=5", "*", "8", "A=-1", "B=110", "C=-1", "D=0", "L=0", "N=$Q",
                              "R=300", "T=10", "$0", "$0"});
    EXPECT_EQ(tags, WrittenEncoded(question));
    TBytes binary;
    // The fixed-order form has no key names, so position alone tells the values apart: the id 5
    // comes first and the data type 1 second, the reverse of the name order in the tag form. A
    // reader has to take them in exactly this order.
    Int(binary, 5);
    Int(binary, 1);
    Str(binary, "Q");
    // The rectangle sits inside this run as left 0, top 10, right 300 and bottom 110, after one
    // leading zero and before two closing ones.
    for (int32_t value : {0, 0, 10, 300, 110, 0, 0}) {
        Int(binary, value);
    }
    EXPECT_EQ(binary, WrittenBinary(question));

    // Both forms are read back from the expected bytes instead of from a fresh write, so reading
    // is checked independently of writing.
    TQuestionItem fromTags;
    EXPECT_EQ(0, LoadEncoded(tags, fromTags));
    EXPECT_EQ(5, fromTags.GetQuestionID());
    EXPECT_EQ("5", fromTags.GetQuestionIdText());
    EXPECT_EQ(1, fromTags.GetDataType());
    TQuestionItem fromBinary;
    EXPECT_EQ(0, LoadBinary(binary, fromBinary));
    EXPECT_EQ(5, fromBinary.GetQuestionID());
    EXPECT_EQ((TRect{0, 10, 300, 110}), fromBinary.Rect);

    // Absent keys read as 0; the data type keeps its low byte.
    TQuestionItem other;
    // The id starts at 9 so that the load has something to reset. Had the reader left absent keys
    // alone, 9 would survive and the check for 0 would fail.
    other.SetQuestionId(9);
    // Only DT is present here. 257 is 256 + 1, so storing it in the one-byte field leaves 1.
    EXPECT_EQ(0, LoadEncoded(Strs({"*", "1", "DT=257", "*", "0"}), other));
    EXPECT_EQ(0, other.GetQuestionID());
    EXPECT_EQ(1, other.GetDataType());
}

TEST(QuestionItemTest, ATitleAndAFactoryQuestion) {
    TQuestionItem titled(true);
    ASSERT_EQ(1, titled.ChildCount());
    EXPECT_EQ("TTextItem", titled.GetChild(0)->ClassName());
    // The at call throws when the text has no line, so a missing placeholder fails the test
    // instead of reading past the end.
    EXPECT_EQ("xxx", Attr<TTextAttributeBase>(*titled.GetChild(0), "TTextAttribute").T.at(0));
    std::unique_ptr<TDrawingItem> made = CreateDrawingItem("TQuestionItem");
    // The factory makes the question without a title; only the constructor called with true adds
    // one.
    EXPECT_EQ(0, made->ChildCount());
    EXPECT_EQ(3, made->Attributes().Count()); // the container's lock, background and border
    EXPECT_EQ((TMargins{0, 5, 0, 5}), made->GetMargins());
}

TEST(QuestionItemTest, ColumnTypesOfThePlainQuestion) {
    TQuestionItem question;
    // Only bit 4 is set in a plain question. Type 8 fails for lack of membership, although the
    // question has a text value and is not open. Types 9 and 12 ask only IsNumeric and IsDate,
    // both false here. Type 40 lies outside the 32 bits, where the bit helper yields 0. The first
    // pair is spelled out because the element type of the list is deduced from it.
    for (auto [type, expected] : {std::pair{4, true}, {8, false}, {7, false}, {9, false}, {12, false}, {40, false},
                                  {0, false}}) {
        EXPECT_EQ(expected, question.SupportsFieldViewType(static_cast<uint8_t>(type))) << type;
    }
    // These three view methods forward to HasTextValue, IsOpen and IsNumeric. A family that
    // overrides one of those changes the answer of the view as well.
    EXPECT_TRUE(question.IsQualitative());
    EXPECT_FALSE(question.IsOpenQuestion());
    EXPECT_FALSE(question.HasNumericValue());
    EXPECT_FALSE(question.IsCoded());
    // The question was not coded while the attribute was absent. One stored code is enough to
    // change that.
    AddAttr<TQuestionCodedAttribute>(question).SetCode(7, 2);
    EXPECT_TRUE(question.IsCoded());
}

TEST(QuestionItemTest, AnswersCodesAndSelectableAnswersInChildOrder) {
    TQuestionItem question;
    // The text item is a child but not an answer, so it must be missing from each list below.
    AddItemTo(question, std::make_unique<TTextItem>());
    AddAnswer<TCheckBoxItem>(question, 7);
    AddAnswer<TNonVisibleTextItem>(question, 8);
    AddAnswer<TComboBoxForSCCQIItem>(question, 9);
    AddAnswer<TTextBoxItem>(question, 10);
    // The collection is a temporary that lives until the end of the whole expression. Keys returns
    // its own string, so nothing refers to the collection afterwards.
    EXPECT_EQ("7,8,9,10", Keys(*question.GetAnswers(false)));
    // Answer 9, the combo box, drops out when only codes are wanted, while the non-visible text 8
    // stays.
    EXPECT_EQ("7,8,10", Keys(*question.GetAnswers(true)));
    // Selecting is a different filter from coding: the non-visible text 8 counts as a code but
    // cannot be selected, and the combo box 9 is in neither list.
    EXPECT_EQ("7,10", Keys(*question.GetSelectableAnswers()));
    // Answer 9 is in neither of the narrower lists, so finding it shows that HasAnswer accepts an
    // answer that is not a code and not selectable.
    EXPECT_TRUE(question.HasAnswer("9"));
    EXPECT_FALSE(question.HasAnswer("11"));
}

// A result answer is one of the question's answers only when it groups analysis answers; the code
// it holds in its source-answer list does not make it one.
TEST(QuestionItemTest, ResultAnswersCountOnlyWhenTheyGroupAnalysisAnswers) {
    TQuestionItem question;
    AddAnswer<TCheckBoxItem>(question, 7);
    std::unique_ptr<TAnalysisAnswerResultItem> coded = TAnalysisAnswerResultItem::CreateForCode(3, "a");
    // The id has to be set before release, which leaves the pointer null.
    coded->SetAnswerId(8);
    question.AddChild(coded.release());
    std::unique_ptr<TAnalysisAnswerResultItem> grouping =
        TAnalysisAnswerResultItem::CreateForCodeWithAnswers(4, "b", {"7"});
    grouping->SetAnswerId(9);
    question.AddChild(grouping.release());
    // Result 8 carries only a code and is left out. Result 9 groups the source answer "7" and is
    // kept, and asking for codes only gives the same two.
    EXPECT_EQ("7,9", Keys(*question.GetAnswers(false)));
    EXPECT_EQ("7,9", Keys(*question.GetAnswers(true)));
}

TEST(QuestionItemTest, PageScriptOfAnAnswerAndAppearanceIndex) {
    TQuestionItem question;
    // Without the attribute the script is empty; the question must not fail for lack of it.
    EXPECT_EQ("", question.GetValidatePageScript("X"));
    auto& validates = AddAttr<TAnswerValidatesPageAttribute>(question);
    EXPECT_EQ("", question.GetValidatePageScript("X")); // inactive
    validates.A = true;
    // Actions 1 and 2 each give a call with the control name placed between the quotes unchanged.
    // The neighbouring values 0 and 3 give no script, which covers both ends of the range.
    for (auto [action, expected] : {std::pair<uint8_t, const char*>{1, "NextPageIfEnabled('TOptionButtonItemX1_2');"},
                                    {2, "CloseSurveyIfEnabled('TOptionButtonItemX1_2');"},
                                    {0, ""},
                                    {3, ""}}) {
        validates.B = action;
        // The action is converted to int because a uint8_t would be printed as a character in a
        // failure message.
        EXPECT_EQ(expected, question.GetValidatePageScript("TOptionButtonItemX1_2")) << int(action);
    }
    auto& first = AddAnswer<TOptionButtonItem>(question, 1);
    auto& plain = AddAnswer<TOptionButtonItem>(question, 2);
    auto& second = AddAnswer<TOptionButtonItem>(question, 3);
    Attr<TWeb2AppearanceAttribute>(first, "TWeb2AppearanceAttribute").S = true;
    Attr<TWeb2AppearanceAttribute>(second, "TWeb2AppearanceAttribute").B = true;
    // The index counts only the answers that have an appearance switched on. The third answer
    // therefore gets 1, not 2, since the plain one between is skipped, and the plain one itself
    // gets -1. The two marked answers have different flags set, so either flag is enough.
    EXPECT_EQ(0, question.GetAppearanceIndex(first));
    EXPECT_EQ(1, question.GetAppearanceIndex(second));
    EXPECT_EQ(-1, question.GetAppearanceIndex(plain));
}

TEST(QuestionItemTest, HtmlGetsTheConditionClassesAndTheElementId) {
    TPageItem page;
    TQuestionItem& question = AddQuestion(page, 5, {0, 0, 400, 100});
    // This is the short overload of the item base. The question's own GetHtml would hide it if the
    // class did not bring it back with a using declaration.
    std::string html = question.GetHtml(false, false, 0);
    EXPECT_NE(std::string::npos, html.find(" <#CLASSNAME> QCA_ TQuestionItem  ")) << html;
    EXPECT_NE(std::string::npos, html.find(" id=\"qid5q\" <#AddAttributes>  <#AddCheckID> >")) << html;

    // Static: the class tag stays and there is no id.
    html = question.GetHtml(true, false, 0);
    EXPECT_NE(std::string::npos, html.find(" <#CLASSNAME> ")) << html;
    EXPECT_EQ(std::string::npos, html.find("QCA_")) << html;
    EXPECT_EQ(std::string::npos, html.find("qid5q")) << html;
}

TEST(QuestionItemTest, ConditionRulesGoToThePageStyleSheet) {
    TPageItem page;
    TQuestionItem& question = AddQuestion(page, 5, {0, 0, 400, 100});
    auto& condition = AddAttr<TQuestionConditionAttribute>(question);
    condition.A = true;
    condition.H = true;
    std::string html = question.GetHtml(false, false, 0);
    EXPECT_NE(std::string::npos,
              html.find(" <#CLASSNAME> <#CondClass IDQuestion=5 ClName=QCF_5 div ClEnabledName=QCA_> TQuestionItem  "))
        << html;
    // The rule is registered with the page's style engine while the HTML is made, so the sheet has
    // to be read after GetHtml.
    std::string sheet = page.GetStyleEngine().GetStyleSheet(false, false);
    EXPECT_NE(std::string::npos, sheet.find(".QCF_5 div")) << sheet;
    EXPECT_NE(std::string::npos, sheet.find(" display:none !important; ")) << sheet;

    // Greyed in its colour, inputs hidden with V.
    page.GetStyleEngine().Clear();
    condition.H = false;
    // The colour integer holds red in its lowest byte: 0x99, 0x66 and 0x33, read from the low end,
    // become #996633 in the style sheet.
    condition.T = 0x00336699;
    condition.V = true;
    html = question.GetHtml(false, false, 0);
    sheet = page.GetStyleEngine().GetStyleSheet(false, false);
    EXPECT_NE(std::string::npos, sheet.find(".QCF_5 div div, .QCF_5 div span")) << sheet;
    EXPECT_NE(std::string::npos, sheet.find(" color:#996633 !important; cursor: default !important;")) << sheet;
    EXPECT_NE(std::string::npos, sheet.find(".QCF_5 div input, .QCF_5 div img, .QCF_5 div textarea")) << sheet;

    // Static pages register nothing and keep the tag.
    page.GetStyleEngine().Clear();
    html = question.GetHtml(true, false, 0);
    EXPECT_EQ(std::string::npos, html.find("CondClass")) << html;
    EXPECT_EQ(std::string::npos, page.GetStyleEngine().GetStyleSheet(false, false).find("QCF_5"));
}

TEST(QuestionItemTest, OnlyTheFirstClassTagGetsTheConditionClasses) {
    TPageItem page;
    TQuestionItem& question = AddQuestion(page, 5, {0, 0, 400, 100});
    AddItemTo(question, std::make_unique<TTextItem>(), {0, 0, 400, 20}); // its frame has a class tag too
    const std::string html = question.GetHtml(false, false, 0);
    const size_t first = html.find("<#CLASSNAME>");
    ASSERT_NE(std::string::npos, first);
    // Both searches start at the beginning, so equal positions mean that the first class tag of
    // all is the edited one.
    EXPECT_EQ(first, html.find("<#CLASSNAME> QCA_ TQuestionItem "));
    const size_t second = html.find("<#CLASSNAME>", first + 1);
    ASSERT_NE(std::string::npos, second);
    // The compared text is 17 characters long: 12 for the tag, one space and 4 for the class
    // prefix. A result other than 0 means the child's tag was left as it was.
    EXPECT_NE(0, html.compare(second, 17, "<#CLASSNAME> QCA_"));
}

TEST(QuestionItemTest, BadgesRightToLeftForEachActiveRule) {
    TPageItem page;
    TQuestionItem& question = AddQuestion(page, 5, {0, 50, 400, 200});
    TRecordingItemCanvas canvas;
    TPaintOptions options;
    options.ShowBadges = true;
    // The option is on but no rule is active, so nothing at all is drawn.
    question.PaintOverlay(canvas, options);
    EXPECT_TRUE(canvas.Calls.empty());

    AddAttr<TRandomRotateChildAttribute>(question).A = true;
    auto& condition = AddAttr<TQuestionConditionAttribute>(question);
    condition.A = true;
    // The condition gets a badge only while its filter holds an expression; the end of the test
    // takes it away again.
    condition.GetFilter().Tokens().Add("a", new TAnswerBoolExpression());
    AddAttr<TQuestionCodedAttribute>(question).SetCode(3, 1);
    AddAttr<TmultipleExclusiveChoiceQuestionAttribute>(question).L = {"3"};
    auto& validates = AddAttr<TAnswerValidatesPageAttribute>(question);
    validates.A = true;
    const std::vector<TQuestionBadge> badges = question.CollectBadges();
    // An ASSERT is needed here, because the lines below index the vector and must not run when it
    // is shorter than 5.
    ASSERT_EQ(5u, badges.size());
    EXPECT_EQ(53, badges[0].Glyph);
    EXPECT_EQ(92133, badges[1].Colour);
    EXPECT_EQ(51, badges[2].Glyph);
    EXPECT_EQ(50, badges[3].Glyph);
    EXPECT_EQ("altzorvexflatfont", badges[4].FontName);

    // The badges are drawn in icon fonts. A known font name is set first so that the last check
    // can tell that painting puts it back.
    canvas.Font.Name = "Arial";
    question.PaintOverlay(canvas, options);
    // R = 400 - 8; badge i spans R - 20 i - 20 .. + 21, from top - 6 to top + 12.
    EXPECT_EQ("FillRect 372,44,393,62 16777215", canvas.Calls.at(0));
    // A badge is 21 wide but the step is 20, so neighbouring frames share one pixel column. For
    // badge 0 the left edge is 392 - 20 = 372 and the right 372 + 21 = 393, with the top at 50 - 6
    // = 44 and the bottom at 50 + 12 = 62.
    EXPECT_EQ("Rectangle 372,44,393,62 pen 14145495 brush 16777215", canvas.Calls.at(1));
    EXPECT_EQ("Text 375,45 in 372,44,393,62 '5'", canvas.Calls.at(2));
    // Each badge makes three calls: fill, frame and text. The text of badge 4 is thus call 4 * 3 +
    // 2 = 14, and its left edge is 392 - 80 - 20 = 292.
    EXPECT_EQ("Text 295,45 in 292,44,313,62 'm'", canvas.Calls.at(14));
    EXPECT_EQ(15u, canvas.Calls.size());
    EXPECT_EQ("Arial", canvas.Font.Name);

    // Not without the option; the condition without an expression shows no badge.
    TRecordingItemCanvas hidden;
    question.PaintOverlay(hidden, TPaintOptions{});
    EXPECT_TRUE(hidden.Calls.empty());
    // The rule itself stays switched on; losing its only expression is enough to bring five badges
    // down to four.
    condition.GetFilter().Tokens().Clear();
    EXPECT_EQ(4u, question.CollectBadges().size());
}

TEST(QuestionItemTest, RotationMovesOnlyTheListedAnswers) {
    TQuestionItem question;
    question.SetQuestionId(4);
    auto& a = AddAnswer<TCheckBoxItem>(question, 7, {0, 0, 100, 20});
    auto& b = AddAnswer<TCheckBoxItem>(question, 8, {0, 30, 100, 50});
    auto& c = AddAnswer<TCheckBoxItem>(question, 9, {0, 60, 100, 80});
    auto& rotation = AddAttr<TRandomRotateChildAttribute>(question);
    // Id 99 belongs to no answer, and answer 8 is left out on purpose, so the test can tell a
    // stale entry from an unlisted answer.
    rotation.S = {"7", "99", "9"};
    question.RotateAnswers(); // inactive
    // While the rotation is inactive the list is not touched either, so the stale 99 is still
    // there.
    EXPECT_EQ((TStringList{"7", "99", "9"}), rotation.S);
    rotation.A = true;
    question.RotateAnswers();
    // The active rotation drops the stale 99 from the stored list and keeps the others in their
    // order, whichever rectangles they received.
    EXPECT_EQ((TStringList{"7", "9"}), rotation.S);
    EXPECT_EQ((TRect{0, 30, 100, 50}), b.Rect);
    // The shuffle is random, so either outcome has to pass. Two answers allow only two
    // arrangements, and anything else would mean that a rectangle was lost, doubled or altered.
    const bool kept = a.Rect == TRect{0, 0, 100, 20} && c.Rect == TRect{0, 60, 100, 80};
    const bool swapped = a.Rect == TRect{0, 60, 100, 80} && c.Rect == TRect{0, 0, 100, 20};
    EXPECT_TRUE(kept || swapped);
    EXPECT_EQ(&a, question.GetChild(0)); // the child list keeps its order
}

TEST(QuestionItemTest, GroupLookupsAndBordersForARectangle) {
    TPageItem page;
    TQuestionItem& question = AddQuestion(page, 5, {10, 10, 210, 110});
    EXPECT_EQ(nullptr, question.FindGroupQuestion(false));
    auto& group = AddItemTo(page, NewTestQuestion(1, "TGroupQuestionItem"));
    // The group lists its questions by id text, so "5" is what ties it to the question under test.
    AddAttr<TQuestionIDListAttribute>(group).L = {"4", "5"};
    // The group is a sibling on the page and not a parent of the question, so the lookup has to
    // search the tree beyond the question's own ancestors.
    EXPECT_EQ(&group, question.FindGroupQuestion(false));
    EXPECT_FALSE(question.HasGroupQuestion(true));
    TObjectCollection questions(0);
    questions.Add("1", &group);
    // This variant looks only through the questions handed to it. The list holds the group and not
    // the question itself.
    EXPECT_TRUE(question.IsInGroupQuestion(questions, false));
    EXPECT_FALSE(question.IsInGroupQuestion(questions, true));

    auto& border = Attr<TBorderAttribute>(question, "TBorderAttribute");
    border.Top = border.Left = border.Bottom = border.Right = true;
    border.Width = 2;
    // This rectangle is the upper half of the question. Its left, top and right edges match, but
    // its bottom is 60 where the question ends at 110, so only the bottom side is switched off.
    std::unique_ptr<TBorderAttribute> part = question.GetBorderForRect({10, 10, 210, 60});
    ASSERT_NE(nullptr, part);
    EXPECT_TRUE(part->Top);
    EXPECT_TRUE(part->Left);
    EXPECT_FALSE(part->Bottom);
    EXPECT_TRUE(part->Right);
    EXPECT_EQ(2, part->Width);
    EXPECT_TRUE(border.Bottom); // the question's own stays
}

TEST(QuestionItemTest, ACloneKeepsIdDataTypeSettingsAndChildren) {
    TQuestionItem question(true);
    question.SetQuestionId(12);
    question.SetDataType(1);
    question.Name = "Age";
    AddAnswer<TTextBoxItem>(question, 3);
    std::unique_ptr<TDrawingItem> copy = question.Clone();
    // The cast to a reference throws when the clone is of another class, so a wrong type fails the
    // test at once. The reference is valid only while copy owns the item.
    auto& cloned = dynamic_cast<TQuestionItem&>(*copy);
    EXPECT_EQ("TQuestionItem", cloned.ClassName());
    EXPECT_EQ(12, cloned.GetQuestionID());
    EXPECT_EQ(1, cloned.GetDataType());
    EXPECT_EQ("Age", cloned.Name);
    ASSERT_EQ(2, cloned.ChildCount());
    // The title is child 0, so the text box added later is child 1 in the question and in its
    // clone.
    EXPECT_EQ("TTextBoxItem", cloned.GetChild(1)->ClassName());
    // The children are cloned as well; two parents sharing one child would change each other.
    EXPECT_NE(question.GetChild(1), cloned.GetChild(1));
}

// The first answer expression of the picture's condition as "Q:A", "none" without one.
std::string ConditionOf(const TDrawingItem& image) {
    // A missing attribute and one of another class both end as a null pointer here, so both read
    // as "none".
    const auto* condition = dynamic_cast<const TMultipleImageConditionAttribute*>(
        image.Attributes().FindAttribute("TMultipleImageConditionAttribute"));
    if (condition == nullptr) {
        return "none";
    }
    const TObjectCollection& tokens = condition->GetFilter().Tokens();
    // Tokens that are not answer expressions are passed over, and only the first match is
    // reported. The no-answer picture of question 6 reads "6:0 DI".
    for (int i = 0; i < tokens.Count(); ++i) {
        if (const auto* expression = dynamic_cast<const TAnswerExpression*>(tokens.ObjectAt(i))) {
            return expression->GetQuestionIDText() + ":" + expression->GetAnswerIDText() +
                   (condition->DI ? " DI" : "");
        }
    }
    return condition->DI ? "DI" : "none";
}

TEST(QuestionItemTest, ConditionPicturesAreRebuiltOnePerAnswer) {
    TQuestionItem question;
    question.SetQuestionId(6);
    AddAnswer<TCheckBoxItem>(question, 7).Name = "Red";
    AddAnswer<TCheckBoxItem>(question, 8).Name = "Blue";
    AddAnswer<TCheckBoxItem>(question, 9).Name = "Green";
    auto& container = AddItemTo(question, std::make_unique<TMultipleImageContainerItem>());
    // A picture kept for answer 8 (with its file), one for an answer that is gone, and the
    // no-answer picture.
    TImageContainer file;
    file.ImageId = 8;
    file.MimeType = "image/gif";
    // Answer 8 is the second answer of the question but its picture comes first, so matching by
    // position would give a different result from matching by answer.
    for (int32_t answer : {8, 44, 0}) {
        auto image = std::make_unique<TMultipleImageItem>();
        image->Name = "kept" + std::to_string(answer);
        auto& condition = dynamic_cast<TMultipleImageConditionAttribute&>(
            *image->Attributes().FindAttribute("TMultipleImageConditionAttribute"));
        auto expression = std::make_unique<TAnswerBoolExpression>();
        expression->SetQuestionID(6);
        expression->SetAnswerID(answer);
        condition.GetFilter().Tokens().Add("a", expression.release());
        auto& picture = dynamic_cast<TImageAttribute&>(*image->Attributes().FindAttribute("TImageAttribute"));
        // The picture id repeats the answer id, which lets the checks below recognise a kept
        // picture after the rebuild.
        picture.ImageId = answer;
        if (answer == 8) {
            picture.SetContainer(&file);
        }
        container.AddChild(image.release());
    }
    question.RebuildMultipleImages(false);
    // Three answers and the no-answer picture make four; the picture for answer 44 is gone because
    // the question has no such answer.
    ASSERT_EQ(4, container.ChildCount());
    // The child is looked up on every call. A reference kept from before a rebuild could point to
    // a picture that the rebuild has replaced.
    auto pictureOf = [&container](int i) -> TImageAttribute& {
        return dynamic_cast<TImageAttribute&>(
            *container.GetChild(i)->Attributes().FindAttribute("TImageAttribute"));
    };
    auto imageIdOf = [&pictureOf](int i) { return pictureOf(i).ImageId; };
    EXPECT_EQ("Red", container.GetChild(0)->Name);
    EXPECT_EQ("6:7", ConditionOf(*container.GetChild(0)));
    EXPECT_EQ("Blue", container.GetChild(1)->Name);
    EXPECT_EQ(8, imageIdOf(1)); // the picture kept for answer 8, with its file
    // The kept picture must still point to the same file object, not merely carry the same id.
    EXPECT_EQ(&file, pictureOf(1).GetContainer());
    EXPECT_EQ(nullptr, pictureOf(3).GetContainer());
    EXPECT_EQ("Green", container.GetChild(2)->Name);
    EXPECT_EQ("No answer", container.GetChild(3)->Name);
    EXPECT_EQ(0, imageIdOf(3));
    EXPECT_EQ("6:0 DI", ConditionOf(*container.GetChild(3)));

    // By position with fewer pictures than answers: the first picture goes to the first answer, the
    // answers past the kept pictures get new ones, and the last stays the no-answer picture.
    question.RebuildMultipleImages(false);
    // After the first removal the next picture moves down to index 1, so the same call twice
    // removes Blue and Green and leaves Red and the no-answer picture.
    container.RemoveChild(container.GetChild(1));
    container.RemoveChild(container.GetChild(1));
    ASSERT_EQ(2, container.ChildCount());
    question.RebuildMultipleImages(true);
    ASSERT_EQ(4, container.ChildCount());
    EXPECT_EQ("6:7", ConditionOf(*container.GetChild(0)));
    // Only the first and the last picture were left, so those for answers 8 and 9 are new and take
    // their conditions and names from the answers.
    EXPECT_EQ("6:8", ConditionOf(*container.GetChild(1)));
    EXPECT_EQ("Blue", container.GetChild(1)->Name);
    EXPECT_EQ("6:9", ConditionOf(*container.GetChild(2)));
    EXPECT_EQ("No answer", container.GetChild(3)->Name);
}

// A combo question's options without a name, in the code page or behind the UTF-8 marker, get no
// picture.
TEST(QuestionItemTest, ComboOptionsWithoutANameGetNoPicture) {
    TSingleChoiceComboQuestionItem question;
    question.SetQuestionId(6);
    AddAnswer<TNonVisibleComboOptionItem>(question, 7).Name = "Red";
    AddAnswer<TNonVisibleComboOptionItem>(question, 8).Name = "";
    // The marker alone, with no text behind it, counts as an empty name although the string has
    // one character.
    AddAnswer<TNonVisibleComboOptionItem>(question, 9).Name = "\x07";
    auto& container = AddItemTo(question, std::make_unique<TMultipleImageContainerItem>());
    question.RebuildMultipleImages(false);
    // Only Red and the no-answer picture remain, so an unnamed option is skipped altogether
    // instead of leaving a nameless picture.
    ASSERT_EQ(2, container.ChildCount());
    EXPECT_EQ("Red", container.GetChild(0)->Name);
}

// The no-answer picture is named in the interface language (a fresh process that chooses French).
TEST(QuestionItemDeathTest, TheNoAnswerPictureIsNamedInTheInterfaceLanguage) {
    // In this style the test binary is started again for the child process instead of only being
    // forked, so an interface language already settled by earlier tests is not inherited.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit codes tell the failures apart: 2 when French cannot be selected, 1 when the name is
    // wrong. The child count is tested before the second picture is read, so a missing picture
    // ends as 1 too. The expected name holds the accented letter as the single byte E9.
    EXPECT_EXIT(
        {
            if (!SelectInterfaceLanguage("fr"))
                std::exit(2);
            TQuestionItem question;
            question.SetQuestionId(6);
            AddAnswer<TCheckBoxItem>(question, 7).Name = "Rouge";
            auto& container = AddItemTo(question, std::make_unique<TMultipleImageContainerItem>());
            question.RebuildMultipleImages(false);
            const std::string name = container.ChildCount() == 2 ? container.GetChild(1)->Name : "";
            std::fprintf(stderr, "%s\n", name.c_str());
            std::exit(name == "Pas de r\xE9ponse" ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace oxbrow
