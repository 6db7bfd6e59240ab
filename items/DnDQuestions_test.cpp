// The drag-and-drop questions and the image choice questions: what their designer constructors
// build, the children they take and let go, the rank lookups, the card's HTML and the start-up
// script lines, against text written out from their definitions.
#include <gtest/gtest.h>

#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "items/DnDItems.h"
#include "items/DnDQuestions.h"
#include "items/ImageChoiceAnswers.h"
#include "items/ImageChoiceQuestions.h"
#include "items/PageItem.h"
#include "items/TextItem.h"
#include "styling/IdListAttributes.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/TextAttributes.h"
#include "tests/support/FakeItemPage.h"
#include "tests/support/ItemAttributes.h"

namespace oxbrow {
namespace {

// The attribute keys in order, after the lock, background and border every container starts with.
std::vector<std::string> AttributeKeys(const TDrawingItem& item) {
    // Counting starts at 3 to skip the container's own attributes, so an item with three or fewer
    // gives an empty list. Rank rows do not start with those three, which is why the tests count
    // their attributes directly.
    std::vector<std::string> keys;
    for (int i = 3; i < item.Attributes().Count(); ++i) {
        keys.push_back(item.Attributes().KeyAt(i));
    }
    return keys;
}

std::vector<std::string> ChildClasses(const TDrawingItem& item) {
    std::vector<std::string> names;
    for (int i = 0; i < item.ChildCount(); ++i) {
        names.push_back(item.GetChild(i)->ClassName());
    }
    return names;
}

// Gives an empty string both for a missing text attribute and for a text without lines, so a
// comparison with "xxx" fails in either case instead of crashing.
std::string FirstLine(const TDrawingItem& item) {
    const auto* text = dynamic_cast<const TTextAttributeBase*>(item.Attributes().FindAttribute("TTextAttribute"));
    return text != nullptr && !text->T.empty() ? text->T[0] : "";
}

// Builds the answer with its default constructor, so it has no placeholder text, and gives it a
// known id that the expected script lines can spell out. The question owns the answer; the
// reference is good while the question lives.
template <class T> T& AddAnswer(TDrawingItem& question, int32_t id, TRect rect = {}) {
    T& answer = AddItemTo(question, std::make_unique<T>(), rect);
    answer.SetAnswerId(id);
    return answer;
}

using Keys = std::vector<std::string>;

// Checks child order and attribute order, not just presence. Moving a line in a constructor
// changes the expected lists here.
TEST(DnDQuestionsTest, DesignerConstructorsBuildTheirRulesAreaAndAnswers) {
    TDnDSingleChoiceQuestionItem single(true, 2);
    EXPECT_EQ((Keys{"TTextItem", "TDnDSingleChoiceDropAreaItem", "TDnDSingleChoiceAnswerItem",
                    "TDnDSingleChoiceAnswerItem"}),
              ChildClasses(single));
    // With a title, child 0 is the text and child 1 the drop area, so the first placeholder answer
    // is child 2.
    EXPECT_EQ("xxx", FirstLine(*single.GetChild(2)));
    EXPECT_EQ((Keys{"TAnchorAttribute", "TQuestionMustAnswerAttribute", "TQuestionCodedAttribute",
                    "TQuestionConditionAttribute", "TRandomRotateChildAttribute"}),
              AttributeKeys(single));

    // Without a title the drop area moves up to child 0.
    TDnDMultipleChoiceQuestionItem multiple(false, 1);
    EXPECT_EQ((Keys{"TDnDMultipleChoiceDropAreaItem", "TDnDMultipleChoiceAnswerItem"}), ChildClasses(multiple));
    EXPECT_EQ((Keys{"TAnchorAttribute", "TQuestionMustAnswerAttribute", "TQuestionNbChoiceAttribute",
                    "TQuestionCodedAttribute", "TQuestionConditionAttribute",
                    "TmultipleExclusiveChoiceQuestionAttribute", "TRandomRotateChildAttribute"}),
              AttributeKeys(multiple));

    // A card has neither title nor drop area: its three children are the option buttons, and its
    // text is an attribute of its own.
    TDnDRankSingleChoiceQuestionItem card(3);
    EXPECT_EQ((Keys{"TDnDRankOptionButtonItem", "TDnDRankOptionButtonItem", "TDnDRankOptionButtonItem"}),
              ChildClasses(card));
    EXPECT_EQ((Keys{"TAnchorAttribute", "TQuestionMustAnswerAttribute", "TQuestionCodedAttribute",
                    "TQuestionConditionAttribute", "TTextAttribute", "TTextAttributeHover", "TTextAttributeSelected",
                    "TBackGroundAttributeHover", "TBackGroundAttributeSelected", "TBorderAttributeHover",
                    "TBorderAttributeSelected", "TWeb2AppearanceAttribute", "TAlignmentAttribute", "TImageAttribute",
                    "TFormFieldDisplayTypeAttribute"}),
              AttributeKeys(card));

    TDnDRankQuestionItem rank(false, 2);
    EXPECT_EQ((Keys{"TDnDRankAnswerItem", "TDnDRankAnswerItem"}), ChildClasses(rank));
    // The rows are made without layout, which leaves the text at index 0 and the rank list at
    // index 1.
    ASSERT_EQ(2, rank.GetChild(0)->Attributes().Count());
    EXPECT_EQ("TDnDRankAnswerIDListAttribute", rank.GetChild(0)->Attributes().KeyAt(1));
    EXPECT_EQ("xxx", FirstLine(*rank.GetChild(1)));
    // The rank constructor takes the rotation attribute out again, while the member list from its
    // base must stay.
    EXPECT_EQ(nullptr, rank.Attributes().FindAttribute("TRandomRotateChildAttribute"));
    EXPECT_NE(nullptr, rank.Attributes().FindAttribute("TQuestionIDListAttribute"));
    // Five layout attributes plus the text and the rank list.
    EXPECT_EQ(7, TDnDRankAnswerItem(true).Attributes().Count());
    EXPECT_FALSE(rank.HasOwnAnswers());

    // The factory's constructors hold the question base alone.
    EXPECT_EQ(Keys{}, AttributeKeys(TDnDSingleChoiceQuestionItem()));
    // The default constructor adds nothing, not even the text and rank list that the other
    // constructor gives a row in any case.
    EXPECT_EQ(0, TDnDRankAnswerItem().Attributes().Count());
}

TEST(DnDQuestionsTest, ChildrenTakenAndLetGo) {
    TDnDSingleChoiceQuestionItem single(false, 1);
    TDnDMultipleChoiceQuestionItem multiple(false, 1);
    // Default-built items are enough for the table, since acceptance depends on an item's class
    // and not on its content.
    const TDnDSingleChoiceAnswerItem singleAnswer;
    const TDnDMultipleChoiceAnswerItem multipleAnswer;
    const TDnDSingleChoiceDropAreaItem singleArea;
    const TDnDMultipleChoiceDropAreaItem multipleArea;
    const TTextItem text;
    const TOptionButtonItem option;
    const TDnDSingleChoiceQuestionItem question;
    struct TCase {
        const TDrawingItem& item;
        bool singleTakes;
        bool multipleTakes;
    };
    // Each question takes its own answer and area and refuses the other's. The text passes both as
    // it is neither question, area nor answer; the plain option fails both because it is an answer
    // of a foreign kind.
    for (const TCase& c : {TCase{singleAnswer, true, false}, TCase{multipleAnswer, false, true},
                           TCase{singleArea, true, false}, TCase{multipleArea, false, true},
                           TCase{text, true, true}, TCase{option, false, false}, TCase{question, false, false}}) {
        EXPECT_EQ(c.singleTakes, single.CanAcceptChild(c.item)) << c.item.ClassName();
        EXPECT_EQ(c.multipleTakes, multiple.CanAcceptChild(c.item)) << c.item.ClassName();
    }
    // The drop area stays; the last answer stays.
    EXPECT_FALSE(single.CanRemoveChild(*single.GetChild(0)));
    // Child 0 is the drop area, so child 1 is the sole answer. The count includes the answer
    // itself, and 1 > 1 is false.
    EXPECT_FALSE(single.CanRemoveChild(*single.GetChild(1)));
    EXPECT_FALSE(multiple.CanRemoveChild(*multiple.GetChild(1)));
    // With two answers 2 > 1 holds, so the same call now allows the removal.
    TDnDSingleChoiceQuestionItem two(false, 2);
    EXPECT_TRUE(two.CanRemoveChild(*two.GetChild(1)));

    TDnDRankSingleChoiceQuestionItem card(1);
    EXPECT_TRUE(card.CanAcceptChild(TDnDRankOptionButtonItem()));
    // Stricter than the choice questions, which accept the same text item.
    EXPECT_FALSE(card.CanAcceptChild(text));
    EXPECT_FALSE(card.CanRemoveChild(*card.GetChild(0)));
}

// A page with a rank question (id 50) over two cards (51, 52) and two ranks (1, 2), with the rank
// drop areas beside it.
struct TRankPage {
    // The steps depend on each other: cards need their option ids before ApplyToAnswer can list
    // them, and rows need their rank numbers before an area can be matched to them.
    TRankPage() {
        page.Rect = {0, 0, 800, 1000};
        rank = &AddItemTo(page, std::make_unique<TDnDRankQuestionItem>(false, 2), {0, 0, 300, 100});
        rank->SetQuestionId(50);
        // The member order must be the order in which the inner loop below applies the cards,
        // because entry j of a rank is read as belonging to member j.
        Attr<TQuestionIDListAttribute>(*rank, "TQuestionIDListAttribute").L = {"51", "52"};
        for (int i = 0; i < 2; ++i) {
            auto& card = AddItemTo(page, std::make_unique<TDnDRankSingleChoiceQuestionItem>(2),
                                   {10, 200 + 60 * i, 210, 250 + 60 * i});
            card.SetQuestionId(51 + i);
            // Gives the cards text ids 700 and 701. The HTML test looks for 700 in the first
            // card's markup.
            Attr<TTextAttribute>(card, "TTextAttribute").ID = 700 + i;
            for (int k = 0; k < 2; ++k) {
                auto* option = dynamic_cast<TDnDRankOptionButtonItem*>(card.GetChild(k));
                // The hundreds tell the card and the last digit the rank, so 202 is the option of
                // card 52 for rank 2. A mix-up of card and rank shows at once in a failing test.
                option->SetAnswerId(100 * (i + 1) + k + 1); // 101 102, 201 202
            }
            cards[i] = &card;
        }
        // The outer loop goes over ranks and the inner one over cards, which gives rank 1 the list
        // 101, 201 and rank 2 the list 102, 202.
        for (int k = 0; k < 2; ++k) {
            auto* row = dynamic_cast<TDnDRankAnswerItem*>(rank->GetChild(k));
            // A new row carries rank -1, which the lookups treat as not found, so a number has to
            // be set here.
            Attr<TDnDRankAnswerIDListAttribute>(*row, "TDnDRankAnswerIDListAttribute").Rank = k + 1;
            for (int i = 0; i < 2; ++i) {
                row->ApplyToAnswer(dynamic_cast<TAnswerItem*>(cards[i]->GetChild(k)));
            }
            auto& area = AddItemTo(page, std::make_unique<TDnDRankDropAreaItem>(), {400, 100 * k, 500, 100 * k + 80});
            // The area's ID is what FindDropAreaOfAnswer compares with the rank number. Both count
            // from 1, while the array index k counts from 0.
            area.ID = k + 1;
            areas[k] = &area;
        }
    }
    // Owns the items below it. The plain pointers are shortcuts into the page's tree and must not
    // be deleted or used after the page is gone.
    TPageItem page;
    TDnDRankQuestionItem* rank = nullptr;
    TDnDRankSingleChoiceQuestionItem* cards[2] = {};
    TDnDRankDropAreaItem* areas[2] = {};
};

// Covers the lookups in both directions: from an answer id to its rank and area, and from an area
// or card back to the rank question.
TEST(DnDQuestionsTest, RankQuestionFindsItsRanksAreasAndMembers) {
    TRankPage p;
    // ApplyToAnswer listed each card's option under its rank.
    EXPECT_EQ((TStringList{"101", "201"}),
              Attr<TDnDRankAnswerIDListAttribute>(*p.rank->GetChild(0), "TDnDRankAnswerIDListAttribute").L);
    // "202" stands second in the list of rank 2, so the result is the rank number 2 and not a
    // position.
    EXPECT_EQ(2, p.rank->GetDropAreaIdOfAnswer("202"));
    EXPECT_EQ(-1, p.rank->GetDropAreaIdOfAnswer("999"));
    // Two steps in one call: "102" is listed under rank 2, and the sibling area with ID 2 is
    // areas[1].
    EXPECT_EQ(p.areas[1], p.rank->FindDropAreaOfAnswer("102"));
    // The unknown id gives rank -1, which ends the search before the siblings are looked at.
    EXPECT_EQ(nullptr, p.rank->FindDropAreaOfAnswer("999"));
    EXPECT_EQ((TStringList{"1", "2"}), p.rank->GetDropAreaIds());
    EXPECT_EQ(p.rank, p.areas[0]->GetRankQuestion());
    // The second card is used, so the search has to go beyond the first entry of the member list.
    EXPECT_EQ(50, p.cards[1]->GetRankQuestionId());

    // The collection follows the card's child order, and key 1 is the id text of its second
    // button.
    const std::unique_ptr<TObjectCollection> options = p.rank->GetMemberAnswers(*p.cards[0]);
    ASSERT_EQ(2, options->Count());
    EXPECT_EQ("102", options->KeyAt(1));
    // A plain single-choice question shares the card's base class but is no card, so it has to be
    // refused.
    TSingleChoiceQuestionItem plain;
    // Caught by hand because the message is checked too; ADD_FAILURE covers the case where nothing
    // is thrown.
    try {
        p.rank->GetMemberAnswers(plain);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ("Cannot add TSingleChoiceQuestionItem question item type", e.what());
    }
}

// The row is built with layout, so it has a border that could be copied by mistake.
TEST(DnDQuestionsTest, RankApplyKeepsTheOptionsTextIdAndLayout) {
    TDnDRankAnswerItem row(true);
    Attr<TTextAttribute>(row, "TTextAttribute").ID = 9;
    Attr<TTextAttribute>(row, "TTextAttribute").T = {"first"};
    // A width that tells the row's border from the option's. The check below then shows that the
    // option kept its own.
    Attr<TBorderAttribute>(row, "TBorderAttribute").Width = 7;
    TDnDRankOptionButtonItem option;
    option.SetAnswerId(33);
    Attr<TTextAttribute>(option, "TTextAttribute").ID = 4;
    row.ApplyToAnswer(&option);
    // The row's text ID was 9 and the option's 4. The id stays 4 while the line "first" arrives,
    // so both halves of the rule are seen on one attribute.
    EXPECT_EQ(4, Attr<TTextAttribute>(option, "TTextAttribute").ID);
    EXPECT_EQ(TStringList{"first"}, Attr<TTextAttribute>(option, "TTextAttribute").T);
    EXPECT_NE(7, Attr<TBorderAttribute>(option, "TBorderAttribute").Width);
    // The rank list stays with the row and must not be copied onto the option; the next line shows
    // the option's id added to the row's list.
    EXPECT_EQ(nullptr, option.Attributes().FindAttribute("TDnDRankAnswerIDListAttribute"));
    EXPECT_EQ(TStringList{"33"}, Attr<TDnDRankAnswerIDListAttribute>(row, "TDnDRankAnswerIDListAttribute").L);
    // A null answer returns before anything is read. Reaching the end of the test is the check.
    row.ApplyToAnswer(nullptr);
}

TEST(DnDQuestionsTest, RankStartupLinesAndTags) {
    TRankPage p;
    // The expected text is the page line, one line per rank in child order and a closing blank
    // line. Rank areas accept both drag classes, the page just the dragged one.
    EXPECT_EQ("\r\n      Droppables.add('surveyPage', {overlap: 'vertical', accept: 'dragged_class_50', "
              "onDrop: DropOn50Delete});\r\n"
              "      Droppables.add('DnDRank_50_1__droparea', {overlap: 'vertical', accept: ['drag_class_50', "
              "'dragged_class_50'], onDrop: DropOn50});\r\n"
              "      Droppables.add('DnDRank_50_2__droparea', {overlap: 'vertical', accept: ['drag_class_50', "
              "'dragged_class_50'], onDrop: DropOn50});\r\n\r\n",
              p.rank->GetInitScripts());
    // Entry j of each rank pairs with member j.
    EXPECT_EQ("<#InitDnDRankingQuestion IDQuestion=50 IDAnswer=101 TagAnswer=DnDRank_50_51 DropArea=50_1>\r\n"
              "<#InitDnDRankingQuestion IDQuestion=50 IDAnswer=201 TagAnswer=DnDRank_50_52 DropArea=50_1>\r\n"
              "<#InitDnDRankingQuestion IDQuestion=50 IDAnswer=102 TagAnswer=DnDRank_50_51 DropArea=50_2>\r\n"
              "<#InitDnDRankingQuestion IDQuestion=50 IDAnswer=202 TagAnswer=DnDRank_50_52 DropArea=50_2>\r\n",
              p.rank->GetInitTags());
    // The first number is the rank question's id and the second the card's, the same pair as in
    // TagAnswer above.
    EXPECT_EQ("      new Draggable('DnDRank_50_52__draggable', {revert: true});\r\n",
              p.cards[1]->GetDraggableScript());

    // The full script is long, so three parts are looked for: one table entry and the two
    // functions that the init lines name. The entry pairs member 52 at index 1 with "202" at index
    // 1 of rank 2.
    const std::string drops = p.rank->GetDropScripts();
    EXPECT_NE(std::string::npos, drops.find("    DnDRank50RankAnswer['2']['DnDRank_50_52'] = 'Id_52_202';\r\n"));
    EXPECT_NE(std::string::npos, drops.find("function DropOn50(element, dropon)"));
    EXPECT_NE(std::string::npos, drops.find("function DropOn50Delete(element, dropon)"));

    // The page's start-up script: the rank's lines, then each card's Draggable line.
    const std::string script = p.page.GetInitPageScript("");
    // This is the last of the four tags, and the card searched for next is the first one. If the
    // last tag stands before the first card's line, the others do as well.
    const size_t tags = script.find("<#InitDnDRankingQuestion IDQuestion=50 IDAnswer=202");
    const size_t card = script.find("new Draggable('DnDRank_50_51__draggable'");
    // Stops the test when the tag is missing; npos is the largest size_t and would make the
    // comparison below fail without saying why.
    ASSERT_NE(std::string::npos, tags);
    EXPECT_LT(tags, card);
    EXPECT_NE(std::string::npos, script.find("function DropOn50(element, dropon)"));
}

// Checks the frame, the script in front of it and the hidden inputs, then the static form, and
// last a card that no rank question lists.
TEST(DnDQuestionsTest, CardHtmlWithItsInputsAndDroppedClass) {
    TRankPage p;
    auto& card = *p.cards[0];
    std::string html;
    card.GetHtml(false, "", false, false, 0, 0, 0, html);
    const auto& look = Attr<TWeb2AppearanceAttribute>(card, "TWeb2AppearanceAttribute");
    // With an empty class name the checks below would match without showing that a class was
    // written.
    ASSERT_FALSE(look.NormalClassName.empty());
    const std::string head = "\r\n<script type=\"text/javascript\">\r\n  dndeffects['DnDRank_50_51'] = '" +
                             look.NormalClassName + "';\r\n</script>\r\n<div class=\"";
    // Compared at position 0, as the script has to stand before the card's first div.
    EXPECT_EQ(head, html.substr(0, head.size()));
    // The number in the drag class is the rank question's id, 50, and not the card's, 51. It has
    // to match the accept lists of the rank areas.
    EXPECT_NE(std::string::npos, html.find(" drag_class_50 QCA_ "));
    EXPECT_NE(std::string::npos, html.find("id=\"DnDRank_50_51__draggable\""));
    EXPECT_NE(std::string::npos, html.find(" class=\" " + look.NormalClassName + " \">"));
    // The text block comes first and the inputs follow. Both radios share the name
    // TSingleChoiceAnswerItemX51_, so the browser keeps one choice per card, and their values are
    // the option ids 101 and 102.
    EXPECT_NE(std::string::npos,
              html.find("\r\n<div id=\"ML_700\" style=\" \">\r\n<#MLText IDML=700 >\r\n</div>"
                        "<input type=\"radio\" class=\"input_hidden\" name=\"TSingleChoiceAnswerItemX51_\" "
                        "ID=\"Id_51_101\" value=\"101\"<#checked ID=101><#QuestionDisable IDQuestion=51>>\r\n"
                        "<input type=\"radio\" class=\"input_hidden\" name=\"TSingleChoiceAnswerItemX51_\" "
                        "ID=\"Id_51_102\" value=\"102\"<#checked ID=102><#QuestionDisable IDQuestion=51>>\r\n"
                        "</div></div>"));
    // Static: no script and no inputs.
    card.GetHtml(true, "", false, false, 0, 0, 0, html);
    // The same string is used again without clearing it. These checks hold because GetHtml
    // replaces what was there.
    EXPECT_EQ(std::string::npos, html.find("<script"));
    EXPECT_EQ(std::string::npos, html.find("<input"));

    // A card no rank question lists names rank question 0.
    TPageItem alone;
    alone.Rect = {0, 0, 800, 1000};
    // One button and a page without a rank question are enough, since the id 0 comes from the
    // failed search and not from the card's content.
    auto& lost = AddItemTo(alone, std::make_unique<TDnDRankSingleChoiceQuestionItem>(1), {0, 0, 100, 40});
    lost.SetQuestionId(60);
    lost.GetHtml(false, "", false, false, 0, 0, 0, html);
    EXPECT_NE(std::string::npos, html.find("dndeffects['DnDRank_0_60']"));
    EXPECT_NE(std::string::npos, html.find(" drag_class_0 QCA_ "));
    // The script uses the same 0 as the HTML, so the two still name one element.
    EXPECT_EQ("      new Draggable('DnDRank_0_60__draggable', {revert: true});\r\n", lost.GetDraggableScript());
}

// Compares the start-up lines of the two choice questions as whole strings, line breaks included,
// because the page joins them without adding separators.
TEST(DnDQuestionsTest, ChoiceQuestionsStartupLines) {
    TPageItem page;
    page.Rect = {0, 0, 800, 1000};
    // A count of 0 builds the drop area alone, so the answer added below is the sole one and has
    // an id known to the test.
    auto& single = AddItemTo(page, std::make_unique<TDnDSingleChoiceQuestionItem>(false, 0), {0, 0, 400, 200});
    single.SetQuestionId(11);
    AddAnswer<TDnDSingleChoiceAnswerItem>(single, 61, {120, 0, 220, 30});
    auto& multiple = AddItemTo(page, std::make_unique<TDnDMultipleChoiceQuestionItem>(false, 0), {0, 300, 400, 500});
    multiple.SetQuestionId(12);
    AddAnswer<TDnDMultipleChoiceAnswerItem>(multiple, 62, {120, 0, 220, 30});

    // A single-choice question has no page line, and its area accepts the plain drag class alone.
    EXPECT_EQ("\r\n      Droppables.add('Q11__droparea', {overlap: 'vertical', accept: 'drag_class_11', "
              "onDrop: DropOn11});\r\n\r\n"
              "      new Draggable('Id_11_61__draggable', {revert: true});\r\n",
              single.GetInitScripts());
    // The page line comes first, and the area accepts the dragged class too, so a placed answer
    // can be dropped again.
    EXPECT_EQ("\r\n      Droppables.add('surveyPage', {overlap: 'vertical', accept: 'dragged_class_12', "
              "onDrop: DropOn12Delete});\r\n"
              "      Droppables.add('Q12__droparea', {overlap: 'vertical', accept: ['drag_class_12', "
              "'dragged_class_12'], onDrop: DropOn12});\r\n\r\n"
              "      new Draggable('Id_12_62__draggable', {revert: true});\r\n",
              multiple.GetInitScripts());
    // The question's lines come before its answers' replay tags.
    const std::string script = page.GetInitPageScript("");
    // Searched as one string that spans both lines, so the check covers their order and that
    // nothing stands between them.
    EXPECT_NE(std::string::npos,
              script.find("      new Draggable('Id_11_61__draggable', {revert: true});\r\n"
                          "<#DndInitScript IDAnswer=61 TagAnswer=Id_11_61 IDQuestion=11>"));
    // The page line names this function, so it must be defined in the same script.
    EXPECT_NE(std::string::npos, script.find("function DropOn12Delete(element, dropon)"));
    EXPECT_EQ("TDnDMultipleChoiceQuestionItem", multiple.Clone()->ClassName());
    // The question has two children, its area and one answer. A clone built from the designer's
    // constructor would show up here with more.
    EXPECT_EQ(multiple.Clone()->ChildCount(), multiple.ChildCount());
}

// ---- Image choice questions ----

TEST(ImageChoiceQuestionsTest, PicturesNamesAndFrames) {
    // Picture ids 31 and 32 differ, so a swapped or repeated picture is noticed.
    TImageContainer first;
    first.ImageId = 31;
    TImageContainer second;
    second.ImageId = 32;
    // The vector holds plain pointers to the locals above, which must stay alive while the
    // questions are built.
    const std::vector<TImageContainer*> images{&first, &second};

    // No names are given, so the answers fall back to the name "xxx", and the last argument asks
    // for no frame.
    TSingleChoiceImageQuestionItem single(false, 2, images, nullptr, false);
    EXPECT_TRUE(single.IsImageChoice());
    EXPECT_EQ((Keys{"TAnchorAttribute", "TQuestionMustAnswerAttribute", "TQuestionCodedAttribute",
                    "TQuestionConditionAttribute", "TRandomRotateChildAttribute"}),
              AttributeKeys(single));
    // Without a title, and with no drop area in this kind of question, child 1 is the second
    // answer and shows picture 32.
    auto& answer = *single.GetChild(1);
    EXPECT_EQ("TImageOptionButtonItem", answer.ClassName());
    EXPECT_EQ("xxx", answer.Name);
    EXPECT_EQ(32, Attr<TImageAttribute>(answer, "TImageAttribute").ImageId);
    // Not framed: no border sides, rounded corners of radius 5, the box hidden.
    const auto& border = Attr<TBorderAttribute>(answer, "TBorderAttribute");
    EXPECT_FALSE(border.Top || border.Left || border.Bottom || border.Right);
    EXPECT_TRUE(border.TopLeft && border.BottomRight);
    EXPECT_EQ(5, border.Radius);
    EXPECT_TRUE(Attr<TWeb2AppearanceAttribute>(answer, "TWeb2AppearanceAttribute").D);
    // A clone shows the same picture.
    const std::unique_ptr<TDrawingItem> copy = single.Clone();
    // The clone's second answer is read rather than its first, so a copy that gave both answers
    // the first picture would fail.
    EXPECT_EQ(32, Attr<TImageAttribute>(*copy->GetChild(1), "TImageAttribute").ImageId);

    const TStringList names{"cat", "dog"};
    TMultipleChoiceImageQuestionItem multiple(true, 2, images, &names, true);
    EXPECT_EQ((Keys{"TTextItem", "TImageCheckBoxItem", "TImageCheckBoxItem"}), ChildClasses(multiple));
    // The title is child 0 here, which moves the second answer and its name to child 2.
    EXPECT_EQ("dog", multiple.GetChild(2)->Name);
    // The frame argument is true this time, so the border has its sides, in contrast to the
    // single-choice case above.
    EXPECT_TRUE(Attr<TBorderAttribute>(*multiple.GetChild(1), "TBorderAttribute").Top);
    EXPECT_EQ("TmultipleExclusiveChoiceQuestionAttribute", AttributeKeys(multiple).back());

    TGroupImageQuestionItem group(false, 2, images, &names, true);
    EXPECT_TRUE(group.IsImageChoice());
    EXPECT_EQ((Keys{"TAnchorAttribute", "TQuestionMustAnswerAttribute", "TQuestionCodedAttribute",
                    "TQuestionConditionAttribute", "TQuestionNbChoiceAttribute",
                    "TmultipleExclusiveChoiceQuestionAttribute", "TRandomRotateChildAttribute",
                    "TQuestionIDListAttribute"}),
              AttributeKeys(group));
    auto& row = *group.GetChild(0);
    // In a group the pictures and names go to the rows; row 0 takes the first of each, "cat" and
    // picture 31.
    EXPECT_EQ("TGroupImageAnswerItem", row.ClassName());
    EXPECT_EQ("cat", row.Name);
    EXPECT_EQ(1, Attr<TFormFieldDisplayTypeAttribute>(row, "TFormFieldDisplayTypeAttribute").DT);
    EXPECT_EQ(31, Attr<TImageAttribute>(row, "TImageAttribute").ImageId);
    // The row is cloned by itself, without its group, and still has its picture.
    EXPECT_EQ(31, Attr<TImageAttribute>(*row.Clone(), "TImageAttribute").ImageId);
}

// The same question is arranged under two parents, and the position of its second answer tells
// whether Arrange did anything.
TEST(ImageChoiceQuestionsTest, ASingleChoiceInsideAMatrixIsNotArrangedByItself) {
    TImageContainer picture;
    // One picture is listed twice because two answers need two entries; which picture they show
    // does not matter here.
    const std::vector<TImageContainer*> images{&picture, &picture};
    // Adds the question to the given parent, which owns it from then on, and returns the second
    // answer's rectangle after Arrange.
    const auto rectsAfterArrange = [&](TDrawingItem& parent) {
        auto& question = AddItemTo(parent, std::make_unique<TSingleChoiceImageQuestionItem>(false, 2, images,
                                                                                            nullptr, true),
                                   {0, 0, 400, 200});
        for (int i = 0; i < 2; ++i) {
            // A 1 by 1 rectangle at (5, 5) serves as a marker. Both answers get the same one, and
            // a real layout would not leave them on top of each other.
            question.GetChild(i)->Rect = {5, 5, 6, 6};
        }
        question.Arrange();
        return question.GetChild(1)->Rect;
    };
    // A matrix without rows or pictures will do, since what counts is the kind of parent.
    TGroupImageQuestionItem matrix(false, 0, {}, nullptr, false);
    matrix.Rect = {0, 0, 500, 300};
    // The marker is untouched, so Arrange left the answers alone under the matrix.
    EXPECT_EQ((TRect{5, 5, 6, 6}), rectsAfterArrange(matrix));
    TPageItem page;
    page.Rect = {0, 0, 800, 1000};
    // Under a page the answer must have moved. The exact place is left open, so a change of
    // spacing does not break this test.
    EXPECT_NE((TRect{5, 5, 6, 6}), rectsAfterArrange(page));
}

} // namespace
} // namespace oxbrow
