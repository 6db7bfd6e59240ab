// The cascading drop-downs question: its levels in order, the options a level offers after the
// choices made above it, and the views the survey and the answer checks read it through.
#include <gtest/gtest.h>

#include "Commun/Exception.h"
#include "Commun/IntegerContainers.h"
#include "items/CascadingItems.h"
#include "items/CascadingQuestion.h"
#include "items/InputAnswerItems.h"
#include "styling/CascadingOptionsJson.h"
#include "styling/CascadingQuestionIndex.h"
#include "items/QuestionFamilies.h"
#include "styling/IdListAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/TextAttributes.h"
#include "tests/support/FakeItemPage.h"
#include "tests/support/TestQuestions.h"

namespace oxbrow {
namespace {

// A question with one stacked container, an empty cascading index and three levels with the ids
// -1, -2 and -3. The items belong to the question; container and levels are plain pointers into
// it, valid as long as the fixture lives.
struct TCascade {
    TCascade() {
        container = new TComboContainerItem(1);
        question.AddChild(container);
        // Added by hand because the default constructor does not add it, and the option tests look
        // it up to fill its index.
        question.Attributes().AddAttribute(std::make_unique<TCascadingQuestionAttribute>());
        for (int32_t id : {-1, -2, -3}) {
            levels.push_back(&AddItemTo(*container, NewTestQuestion(
                                                        id, "TSingleChoiceCascadingComboQuestionItem")));
        }
    }
    // Joins the keys in collection order, so one string comparison checks both which levels are
    // present and their sequence. An empty collection gives an empty string.
    std::string Ids(const TObjectCollection& collection) {
        std::string ids;
        for (int i = 0; i < collection.Count(); ++i) {
            ids += (i > 0 ? "," : "") + collection.KeyAt(i);
        }
        return ids;
    }
    TCascadingDropdownsQuestionItem question;
    TComboContainerItem* container;
    std::vector<TQuestionItem*> levels;
};

TEST(CascadingQuestionTest, LevelsInOrderAndTheirNeighbours) {
    TCascade c;
    EXPECT_EQ(c.container, c.question.GetComboContainer());
    EXPECT_EQ("-1,-2,-3", c.Ids(*c.question.GetSubQuestions()));
    EXPECT_EQ(c.levels[1], c.question.GetNextSubQuestion(-1));
    // The ends of the chain give nullptr, not an exception; exceptions are kept for ids that no
    // level has.
    EXPECT_EQ(nullptr, c.question.GetNextSubQuestion(-3));
    EXPECT_EQ(nullptr, c.question.GetPreviousSubQuestion(-1));
    EXPECT_EQ("-2,-1", c.Ids(*c.question.GetPrecedingSubQuestions(-3)));
    EXPECT_EQ("-2,-3", c.Ids(*c.question.GetFollowingSubQuestions(-1)));
    EXPECT_EQ(c.levels[2], c.question.GetLastSubQuestion());
    // Goes through the interface, as a caller that doesn't know the question class would. The cast
    // to a reference throws if the class no longer implements it.
    EXPECT_EQ(c.levels[2], dynamic_cast<const ICascadingLastLevelView&>(c.question).GetLastSubQuestion());
    TObjectCollection viewed;
    dynamic_cast<const ICascadingDropdownsView&>(c.question).GetSubQuestions(viewed);
    EXPECT_EQ("-1,-2,-3", c.Ids(viewed));
    // The two spellings are deliberate expectations: the forward searches say "IDNotFound", the
    // backward one "ID Not Found".
    for (const auto& [error, call] : std::vector<std::pair<std::string, std::function<void()>>>{
             {"IDNotFound", [&] { c.question.GetNextSubQuestion(9); }},
             {"ID Not Found", [&] { c.question.GetPreviousSubQuestion(9); }},
             {"IDNotFound", [&] { c.question.GetFollowingSubQuestions(9); }}}) {
        try {
            call();
            // Reached only when the call did not throw, and then names the expected error.
            ADD_FAILURE() << error;
        } catch (const Exception& e) {
            EXPECT_EQ(error, std::string(e.what()));
        }
    }
    // The question fills no column; it holds one combo container and texts.
    EXPECT_FALSE(c.question.SupportsFieldViewType(4));
    EXPECT_FALSE(c.question.CanRemoveChild(*c.container));
    // The question's own container is accepted, while a new one is refused because one is already
    // there.
    EXPECT_TRUE(c.question.CanAcceptChild(*c.container));
    EXPECT_FALSE(c.question.CanAcceptChild(TComboContainerItem()));
    // A text box is an answer item, not a text, so it is refused as a direct child.
    EXPECT_FALSE(c.question.CanAcceptChild(TTextBoxItem()));
    EXPECT_TRUE(c.question.HasSingleValue());
    EXPECT_FALSE(c.question.HasOwnAnswers());
}

// A stored question whose second and fourth levels carry one id: the walks go by position and end.
TEST(CascadingQuestionTest, LevelsWithOneIdTwiceAreWalkedOnce) {
    TCascade c;
    // The ids are now -1, -2, -3, -2, with the repeated one at positions 1 and 3.
    AddItemTo(*c.container, NewTestQuestion(-2, "TSingleChoiceCascadingComboQuestionItem"));
    EXPECT_EQ("-2,-3,-2", c.Ids(*c.question.GetFollowingSubQuestions(-1)));
    // The forward walk starts at the first -2, at position 1, so the second -2 is part of the
    // result.
    EXPECT_EQ("-3,-2", c.Ids(*c.question.GetFollowingSubQuestions(-2)));
    // Nothing comes before the first level: an empty result, where an unknown id throws.
    EXPECT_EQ("", c.Ids(*c.question.GetPrecedingSubQuestions(-1)));
    // The backward walk starts at the last -2, at position 3, and lists the nearest level first.
    EXPECT_EQ("-3,-2,-1", c.Ids(*c.question.GetPrecedingSubQuestions(-2)));
    EXPECT_EQ("-2,-1", c.Ids(*c.question.GetPrecedingSubQuestions(-3)));
    EXPECT_THROW(c.question.GetPrecedingSubQuestions(9), Exception);
}

TEST(CascadingQuestionTest, DesignersQuestionNumbersItsLevelsAndCentresTheirBoxes) {
    // With a title asked for, the text is child 0 and the container child 1, hence the two
    // children.
    TCascadingDropdownsQuestionItem question(true, 3, 1);
    ASSERT_EQ(2, question.ChildCount());
    EXPECT_EQ("TTextItem", question.GetChild(0)->ClassName());
    EXPECT_EQ(0u, question.GetFieldViewTypes());
    ASSERT_NE(nullptr, question.GetComboContainer());
    // The constructor adds the cascading, must-answer and condition attributes last, so the
    // cascading one is third from the end.
    EXPECT_EQ("TCascadingQuestionAttribute", question.Attributes().KeyAt(question.Attributes().Count() - 3));
    const std::unique_ptr<TObjectCollection> levels = question.GetSubQuestions();
    // The temporary fixture serves just to reach Ids(), which uses none of its members.
    EXPECT_EQ("-1,-2,-3", TCascade().Ids(*levels));
    for (int i = 0; i < levels->Count(); ++i) {
        const auto* level = dynamic_cast<TSingleChoiceCascadingComboQuestionItem*>(levels->ObjectAt(i));
        ASSERT_NE(nullptr, level);
        EXPECT_EQ("xx", level->Name);
        const auto& alignment = dynamic_cast<const TAlignmentAttribute&>(
            *level->GetComboBox()->Attributes().FindAttribute("TAlignmentAttribute"));
        EXPECT_TRUE(alignment.Center && alignment.Middle);
        EXPECT_FALSE(alignment.Left || alignment.Right || alignment.Justify || alignment.Top || alignment.Bottom);
    }
}

// Sets up the second level by hand: a combo box, three options and an index entry that ties
// answers of the first level to options of the second. It then checks the element id, the
// placeholder and the options offered.
TEST(CascadingQuestionTest, OptionsThatTheChoicesAboveAllow) {
    TCascade c;
    TQuestionItem& level = *c.levels[1];
    auto& box = AddItemTo(level, std::make_unique<TComboBoxForSCCQIItem>());
    box.SetAnswerId(70);
    for (int32_t id : {21, 22, 23}) {
        auto& option = AddItemTo(level, std::make_unique<TNonVisibleComboOptionItem>());
        option.SetAnswerId(id);
        // The text id is 100 more than the answer id, so the two can't be mixed up unnoticed:
        // option 21 has text 121.
        dynamic_cast<TTextAttributeBase&>(*option.Attributes().FindAttribute("TTextAttribute")).ID = 100 + id;
    }
    // Answer 11 of level 1 allows 21, 23 and 24 (24 has no option); answer 12 allows 22.
    auto entry = std::make_unique<TQuestionIndex>();
    for (const auto& [key, values] : std::vector<std::pair<int32_t, std::vector<int32_t>>>{{11, {21, 23, 24}},
                                                                                         {12, {22}}}) {
        auto list = std::make_unique<TIntegerArrayList>(true, false);
        for (int32_t v : values) {
            list->Add(v);
        }
        // The entry takes over the list, keyed by the answer chosen above.
        entry->Entries().Add(key, list.release(), false);
    }
    // The entry is filed under -2, the level whose options are wanted, not under the level where
    // the choice is made.
    dynamic_cast<TCascadingQuestionAttribute&>(*c.question.Attributes().FindAttribute("TCascadingQuestionAttribute"))
        .Index()
        .AddQuestion(-2, std::move(entry));

    level.Name = "Region";
    TIntegerList chosen;
    // Only answer 11 is chosen, so 22, which belongs to answer 12, must not appear.
    chosen.Add(11);
    auto options = TQuestionOptionsDTO::CreateStandalone();
    c.question.FillQuestionOptions(level, chosen, *options);
    EXPECT_EQ("Id_-2_70", options->tagIDQuestion);
    EXPECT_EQ("Region", options->placeholder);
    // Of 21, 23 and 24 two remain, since the level has no option 24.
    ASSERT_EQ(2, options->options.Count());
    EXPECT_EQ(21, options->options.Items(0).id);
    EXPECT_EQ(u"<#MLText IDML=121 ForJSON=Yes >", options->options.Items(0).text);
    EXPECT_EQ(23, options->options.Items(1).id);

    // A placeholder text of its own; a level that is not indexed offers nothing.
    auto placeholder = std::make_unique<TPlaceHolderTextAttribute>();
    placeholder->X = 55;
    level.Attributes().AddAttribute(std::move(placeholder));
    // A new object for each call, because FillQuestionOptions appends to the options it is given.
    auto again = TQuestionOptionsDTO::CreateStandalone();
    c.question.FillQuestionOptions(level, chosen, *again);
    EXPECT_EQ("<#MLText IDML=55 ForJSON=Yes >", again->placeholder);
    auto none = TQuestionOptionsDTO::CreateStandalone();
    // Level -3 has no entry in the index, so the same choice allows it nothing.
    c.question.FillQuestionOptions(*c.levels[2], chosen, *none);
    EXPECT_EQ(0, none->options.Count());
}

// A long level: every allowed id finds its option through one table, in the order of the ids, the
// first option of an id standing for it (a scan of the level per id took seconds at this size).
TEST(CascadingQuestionTest, ALongLevelFillsInOnePass) {
    constexpr int32_t Options = 20000;
    TCascade c;
    TQuestionItem& level = *c.levels[1];
    AddItemTo(level, std::make_unique<TComboBoxForSCCQIItem>()).SetAnswerId(70);
    // Takes the answer id and the text id separately, so that two options can share an id and
    // still be told apart by their text.
    auto addOption = [&](int32_t id, int32_t textId) {
        auto& option = AddItemTo(level, std::make_unique<TNonVisibleComboOptionItem>());
        option.SetAnswerId(id);
        dynamic_cast<TTextAttributeBase&>(*option.Attributes().FindAttribute("TTextAttribute")).ID = textId;
    };
    for (int32_t id = 1; id <= Options; ++id)
        addOption(id, id);
    addOption(5, 99999); // a second option of id 5 does not stand for it
    auto entry = std::make_unique<TQuestionIndex>();
    auto list = std::make_unique<TIntegerArrayList>(true, false);
    // Ten ids more than there are options: 20001 to 20010 find nothing and are skipped, which
    // leaves exactly 20000 entries.
    for (int32_t id = 1; id <= Options + 10; ++id)
        list->Add(id);
    entry->Entries().Add(11, list.release(), false);
    dynamic_cast<TCascadingQuestionAttribute&>(*c.question.Attributes().FindAttribute("TCascadingQuestionAttribute"))
        .Index()
        .AddQuestion(-2, std::move(entry));
    TIntegerList chosen;
    chosen.Add(11);
    auto options = TQuestionOptionsDTO::CreateStandalone();
    c.question.FillQuestionOptions(level, chosen, *options);
    ASSERT_EQ(Options, options->options.Count());
    // Entries follow the order of the allowed ids, so id 20000 is at index 19999 and id 5 at index
    // 4.
    EXPECT_EQ(Options, options->options.Items(Options - 1).id);
    EXPECT_EQ(5, options->options.Items(4).id);
    // Text 5 belongs to the option added first; 99999 here would mean that the later duplicate had
    // replaced it.
    EXPECT_EQ(u"<#MLText IDML=5 ForJSON=Yes >", options->options.Items(4).text);
}

} // namespace
} // namespace oxbrow
