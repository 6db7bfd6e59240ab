/*
 * Exercises the tree of logic branches and pages: storing and loading, cloning, listing pages,
 * following conditions and searching. The fixture builds one small tree, and SampleBytes spells
 * out by hand the bytes it must be stored as; saving, loading and damaged input are all measured
 * against them. Those bytes describe bare pages, so a test that compares the fixture's root with
 * them calls MakePagesBare first. The light flag decides whether page bodies are stored, and must
 * be the same for writing and reading.
 */
#include "survey/SurveyLogic.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "Commun/ValueStream.h"
#include "items/PageBlocks.h"
#include "styling/ImageAttributes.h"
#include "survey/Expressions.h"
#include "survey/Filter.h"
#include "survey/RandomRotatePages.h"
#include "tests/support/StreamBytes.h"
#include "tests/support/TestAnswers.h"
#include "tests/support/TestItemTables.h"
#include "tests/support/TestPages.h"
#include "tests/support/TestQuestions.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// Needs a page or navigation page node that has a page item. A branch makes the inner cast throw
// std::bad_cast; a question page of a light clone must not be passed, as its PageItem is null.
TPageItem& PageOf(const TSurveyLogic* node) {
    return dynamic_cast<TPageItem&>(*dynamic_cast<const TSurveyLogicPageNode&>(*node).PageItem());
}

template <class Node> Node& Add(TObjectCollection& list, int32_t id, const std::string& pageName = "") {
    auto node = std::make_unique<Node>();
    node->ID = id;
    if constexpr (!std::is_same_v<Node, TSurveyLogicBranch>) {
        node->PageItem()->Name = pageName;
    }
    list.Add(IntToStr(id), node.get());
    return *node.release();
}

void AddAlwaysTrue(TFilter& filter, const std::string& key) {
    filter.Tokens().Add(key, new TAlwaysTrueExpression);
}

// An operand that is false for every respondent (an empty address-book field never contains text).
void AddAlwaysFalse(TFilter& filter) {
    auto* operand = new TAdressBookFieldExpression;
    operand->Operator = coContain;
    operand->Value = "zz";
    filter.Tokens().Add("f", operand);
}

std::vector<std::string> Keys(const TObjectCollection& list) {
    std::vector<std::string> keys;
    for (int i = 0; i < list.Count(); ++i) {
        keys.push_back(list.KeyAt(i));
    }
    return keys;
}

class SurveyLogicTest : public ::testing::Test {
protected:
    // root 1 (always true): then [page 10 "P10" (H, Q 5,6), branch 20 "B" (always true under "x"):
    // then [navigation page 21 "Nav"], else [page 22 "P22"]]; else []; group "G" named "g" over
    // pages 10 and 11, shuffled to 11, 10.
    void SetUp() override {
        root.ID = 1;
        AddAlwaysTrue(root.Condition(), "");
        auto& page10 = Add<TSurveyLogicPage>(root.ThenList(), 10, "P10");
        // Set by hand, not derived: the page holds no progress item and no question 5 or 6. Later
        // tests rely on this to tell stored values from recomputed ones.
        page10.ProgressFlag = true;
        page10.QuestionIDs = {"5", "6"};
        branch = &Add<TSurveyLogicBranch>(root.ThenList(), 20);
        branch->Name = "B";
        AddAlwaysTrue(branch->Condition(), "x");
        Add<TSurveyLogicNavigationPage>(branch->ThenList(), 21, "Nav");
        Add<TSurveyLogicPage>(branch->ElseList(), 22, "P22");
        // Key "G" and name "g", like the two orders of the ids, differ so that a mix-up shows in
        // the bytes. The tree has no node 11; the group just stores ids.
        auto group = std::make_unique<TRandomRotatePages>();
        group->Name = "g";
        group->TemplateIDs = {"10", "11"};
        group->ShuffledIDs = {"11", "10"};
        root.RotationGroups().Add("G", group.release());
    }

    // The sample's pages keep their name and the background picture that every read page has: no
    // other attribute, no top container, an empty rectangle.
    void MakePagesBare() {
        for (TSurveyLogic* node : {LogicNodeAt(root.ThenList(), 0), LogicNodeAt(branch->ThenList(), 0),
                                   LogicNodeAt(branch->ElseList(), 0)}) {
            TPageItem& page = PageOf(node);
            page.Attributes().Clear();
            page.Attributes().AddAttribute(std::make_unique<TBackGroundAttributeImage>());
            page.ClearChildren();
            page.Rect = {};
        }
    }

    // The sample's tag form (bare pages), with or without the page bodies.
    // clang-format off
    static TBytes SampleBytes(bool withBodies) {
        // Appends a page's fields and its one attribute, or nothing for the light form. The name
        // comes in as a whole field, such as "N=$P10".
        const auto body = [&](TBytes& out, std::string_view name) {
            if (withBodies) {
                Raw(out, Strs({"*", "8", "A=-1", "B=0", "C=-1", "D=0", "L=0", std::string(name), "R=0", "T=0",
                               "$1", "$TBackGroundAttributeImage",
                               "*", "8", "F=-1", "IC=0", "ID=-1", "IE=0", "IT=0", "RX=-1", "RY=0", "T=85",
                               "$0"}));
            }
        };
        TBytes out = Strs({"*", "3", "H=0", "I=1", "Q=",                                 // root
                           "*", "5", "B=-1", "N=", "P=-1", "R=-1", "U=-1",
                           "*", "1", "C=-1", "$1", "", "$TAlwaysTrueExpression",         // condition
                           "$2",                                                         // then-list
                           "$10", "$TSurveyLogicPage", "*", "3", "H=-1", "I=10", "Q=$5,6"});
        body(out, "N=$P10");
        Raw(out, Strs({"$20", "$TSurveyLogicBranch", "*", "3", "H=0", "I=20", "Q=",
                       "*", "5", "B=-1", "N=$B", "P=-1", "R=-1", "U=-1",
                       "*", "1", "C=-1", "$1", "$x", "$TAlwaysTrueExpression",
                       "$1", "$21", "$TSurveyLogicNavigationPage", "*", "3", "H=0", "I=21", "Q="}));
        body(out, "N=$Nav");
        Raw(out, Strs({"$1", "$22", "$TSurveyLogicPage", "*", "3", "H=0", "I=22", "Q="}));
        body(out, "N=$P22");
        Raw(out, Strs({"$0",                                          // the nested branch's groups
                       "$0",                                          // the root's else-list
                       "$1", "$G", "*", "3", "N=$g", "S=$11,10", "T=$10,11"}));
        return out;
    }
    // clang-format on

    TTestAnswers answers;
    TSurveyLogicBranch root;
    TSurveyLogicBranch* branch = nullptr;
};

// The comparison is byte for byte, so a changed field, order or count in the save form shows up
// here. Without bare pages the bodies would hold more than SampleBytes describes.
TEST_F(SurveyLogicTest, SaveFormIsTheFixedByteLayout) {
    MakePagesBare();
    EXPECT_EQ(WrittenEncoded(root), SampleBytes(true));

    // The root's light flag passes to every node: no page bodies.
    root.Light = true;
    EXPECT_EQ(WrittenEncoded(root), SampleBytes(false));
    // Light was set on the root alone; after the save the nodes below carry it themselves, so
    // writing a tree can change it.
    EXPECT_TRUE(branch->Light);
    EXPECT_TRUE(LogicNodeAt(branch->ElseList(), 0)->Light);
}

TEST_F(SurveyLogicTest, ReadsBackThroughTheClassFactory) {
    for (const bool light : {false, true}) {
        const TBytes bytes = SampleBytes(!light);
        std::unique_ptr<TModelObject> object = CreateModelObject("TSurveyLogicBranch");
        auto& loaded = dynamic_cast<TSurveyLogicBranch&>(*object);
        // Set before loading, because the light form contains no page bodies and the reader has to
        // know not to expect them.
        loaded.Light = light;
        EXPECT_EQ(LoadEncoded(bytes, loaded), 0) << light;
        EXPECT_EQ(WrittenEncoded(loaded), bytes) << light;

        ASSERT_EQ(Keys(loaded.ThenList()), (std::vector<std::string>{"10", "20"}));
        const auto& nested = dynamic_cast<const TSurveyLogicBranch&>(*LogicNodeAt(loaded.ThenList(), 1));
        EXPECT_EQ(nested.Name, "B");
        EXPECT_EQ(nested.Condition().Tokens().KeyAt(0), "x");
        EXPECT_EQ(LogicNodeAt(nested.ThenList(), 0)->ClassName(), "TSurveyLogicNavigationPage");
        EXPECT_EQ(LogicNodeAt(nested.ElseList(), 0)->ClassName(), "TSurveyLogicPage");
        const TSurveyLogic* page10 = LogicNodeAt(loaded.ThenList(), 0);
        EXPECT_TRUE(page10->ProgressFlag);
        EXPECT_EQ(page10->QuestionIDs, (TStringList{"5", "6"}));
        // A light page keeps the empty page it was made with; a whole one reads its body.
        EXPECT_EQ(PageOf(page10).Name, light ? "" : "P10");
        EXPECT_EQ(loaded.RotationGroups().GroupAt(0)->ShuffledIDs, (TStringList{"11", "10"}));
    }
}

// Loading into a filled tree must be all or nothing: each failing input has to throw and leave
// root writing the same bytes as before. A loader that replaced the lists while still reading
// would break this.
TEST_F(SurveyLogicTest, DamagedInputIsRefusedAndLeavesTheTreeAsItWas) {
    MakePagesBare();
    const TBytes sample = SampleBytes(true);
    const TBytes before = WrittenEncoded(root);

    // Every truncation.
    for (size_t size = 0; size < sample.size(); ++size) {
        const TBytes truncated(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_THROW(LoadEncoded(truncated, root), Exception) << size;
        ASSERT_EQ(WrittenEncoded(root), before) << size;
    }

    // A branch whose then-list holds one entry of the given class name, or the given count.
    const auto withList = [](std::string_view count, std::string_view className) {
        TBytes out = Strs({"*", "1", "I=7", "*", "1", "R=-1"});
        Str(out, count);
        Raw(out, Strs({"$1", className, "*", "1", "I=1"}));
        return out;
    };
    // An empty message accepts whatever text the exception has. TRandomRotatePages exists but is
    // no logic node, so it is refused like an unknown name. The counts are one far beyond the
    // data, a negative one and one that is no number.
    const struct {
        TBytes Bytes;
        std::string Message;
    } cases[] = {
        {withList("$1", "$TSurveyLogicPageX"), "Unknown survey logic class in stream: TSurveyLogicPageX"},
        {withList("$1", "$TRandomRotatePages"), "Unknown survey logic class in stream: TRandomRotatePages"},
        {withList("$1000000", "$TSurveyLogicBranch"), ""},
        {withList("$-1", "$TSurveyLogicBranch"), ""},
        {withList("$x", "$TSurveyLogicBranch"), ""},
    };
    for (const auto& c : cases) {
        try {
            LoadEncoded(c.Bytes, root);
            ADD_FAILURE() << c.Message;
        } catch (const Exception& e) {
            if (!c.Message.empty()) {
                EXPECT_EQ(e.what(), c.Message);
            }
        }
        EXPECT_EQ(WrittenEncoded(root), before);
    }
}

TEST_F(SurveyLogicTest, NestingDepthOfStoredBranchesIsBounded) {
    // depth branches nested in the then-lists below the one read.
    const auto nested = [](int depth) {
        // With R as the only branch field, the then-list is the only part that follows, so the
        // levels need no closing bytes. Depth 1 gives level 0 with one entry and level 1 with the
        // count 0, hence depth + 1 branches in all.
        TBytes out;
        for (int level = 0; level <= depth; ++level) {
            Raw(out, Strs({"*", "1", "I=" + IntToStr(level), "*", "1", "R=-1"}));
            if (level < depth) {
                Raw(out, Strs({"$1", "$k", "$TSurveyLogicBranch"}));
            } else {
                Str(out, "$0");
            }
        }
        return out;
    };
    TSurveyLogicBranch deep;
    EXPECT_EQ(LoadEncoded(nested(MaxSurveyLogicDepth), deep), 0);
    const TSurveyLogic* node = &deep;
    int levels = 0;
    while (const auto* b = dynamic_cast<const TSurveyLogicBranch*>(node)) {
        node = b->ThenList().Count() > 0 ? LogicNodeAt(b->ThenList(), 0) : nullptr;
        ++levels;
    }
    EXPECT_EQ(levels, MaxSurveyLogicDepth + 1);

    TSurveyLogicBranch tooDeep;
    // One level over the limit is only met at the innermost branch, yet nothing of the outer
    // levels may remain in the target.
    EXPECT_THROW(LoadEncoded(nested(MaxSurveyLogicDepth + 1), tooDeep), EReadError);
    EXPECT_EQ(tooDeep.ThenList().Count(), 0);
}

TEST_F(SurveyLogicTest, CloneIsDeep) {
    // Parsed first so that the IsUnparsed check below means something: the clone gets the tokens
    // but not the parsed state.
    root.Condition().Parse();
    root.Name = "root";
    std::unique_ptr<TSurveyLogic> copy = root.Clone();
    auto& clone = dynamic_cast<TSurveyLogicBranch&>(*copy);

    EXPECT_EQ(clone.ID, 1);
    EXPECT_EQ(clone.Name, "root");
    EXPECT_EQ(clone.Condition().Tokens().Count(), 1);
    EXPECT_TRUE(clone.Condition().IsUnparsed());
    ASSERT_EQ(Keys(clone.RotationGroups()), (std::vector<std::string>{"G"}));
    const TRandomRotatePages& group = *clone.RotationGroups().GroupAt(0);
    EXPECT_NE(&group, root.RotationGroups().GroupAt(0));
    EXPECT_EQ(group.Name, "g");
    EXPECT_EQ(group.TemplateIDs, (TStringList{"10", "11"}));
    // The shuffle is not copied, only the template order; storing and loading, by contrast, keeps
    // both.
    EXPECT_TRUE(group.ShuffledIDs.empty());

    ASSERT_EQ(Keys(clone.ThenList()), (std::vector<std::string>{"10", "20"}));
    const TSurveyLogic* page10 = LogicNodeAt(clone.ThenList(), 0);
    EXPECT_NE(page10, LogicNodeAt(root.ThenList(), 0));
    EXPECT_EQ(page10->ID, 10);
    EXPECT_FALSE(page10->ProgressFlag); // H and Q are recomputed, not copied
    EXPECT_TRUE(page10->QuestionIDs.empty());
    EXPECT_NE(&PageOf(page10), &PageOf(LogicNodeAt(root.ThenList(), 0)));
    EXPECT_EQ(PageOf(page10).Name, "P10");
    const auto& nested = dynamic_cast<const TSurveyLogicBranch&>(*LogicNodeAt(clone.ThenList(), 1));
    EXPECT_EQ(nested.Name, "B");
    EXPECT_EQ(PageOf(LogicNodeAt(nested.ThenList(), 0)).Name, "Nav");
    EXPECT_EQ(PageOf(LogicNodeAt(nested.ElseList(), 0)).Name, "P22");

    // A light clone: question pages without page item, the flag on every node.
    root.Light = true;
    std::unique_ptr<TSurveyLogic> lightCopy = root.Clone();
    auto& light = dynamic_cast<TSurveyLogicBranch&>(*lightCopy);
    const auto* lightPage = dynamic_cast<const TSurveyLogicPage*>(LogicNodeAt(light.ThenList(), 0));
    ASSERT_NE(lightPage, nullptr);
    EXPECT_TRUE(lightPage->Light);
    // In a light clone the question page has no page item, while the navigation page in the nested
    // branch still has its own, with its name.
    EXPECT_EQ(lightPage->PageItem(), nullptr);
    const auto& lightNested = dynamic_cast<const TSurveyLogicBranch&>(*LogicNodeAt(light.ThenList(), 1));
    EXPECT_TRUE(LogicNodeAt(lightNested.ThenList(), 0)->Light);
    EXPECT_EQ(PageOf(LogicNodeAt(lightNested.ThenList(), 0)).Name, "Nav");

    // Made whole again, it still writes a readable stream: the missing pages as empty ones.
    light.Light = false;
    TSurveyLogicBranch reread;
    // Writing has to cope with a node whose page item is null. The reread page exists again but
    // has an empty name, "P10" being lost.
    EXPECT_EQ(LoadEncoded(WrittenEncoded(light), reread), 0);
    EXPECT_EQ(PageOf(LogicNodeAt(reread.ThenList(), 0)).Name, "");
}

TEST_F(SurveyLogicTest, PagesAreListedInTreeOrder) {
    Add<TSurveyLogicPage>(root.ElseList(), 30, "P30");
    const struct {
        bool WithNavigation;
        std::vector<std::string> Keys;
    } cases[] = {{true, {"10", "21", "22", "30"}}, {false, {"10", "22", "30"}}};
    // The then-list comes before the else-list, and a nested branch is listed where it stands: 10,
    // then 21 and 22 from branch 20, then 30. Conditions play no part, so both sides of a branch
    // appear.
    for (const auto& c : cases) {
        std::unique_ptr<TObjectCollection> items = root.GetPages(c.WithNavigation, false);
        std::unique_ptr<TObjectCollection> nodes = root.GetPages(c.WithNavigation, true);
        EXPECT_EQ(Keys(*items), c.Keys);
        EXPECT_EQ(Keys(*nodes), c.Keys);
        EXPECT_EQ(items->ObjectAt(0), &PageOf(LogicNodeAt(root.ThenList(), 0)));
        EXPECT_EQ(nodes->ObjectAt(0), LogicNodeAt(root.ThenList(), 0));

        TObjectCollection collected;
        root.CollectNodes(collected, c.WithNavigation);
        EXPECT_EQ(Keys(collected), c.Keys);
    }
}

TEST_F(SurveyLogicTest, VisiblePagesFollowTheConditions) {
    Add<TSurveyLogicPage>(root.ElseList(), 30);
    const auto visible = [&] {
        TObjectCollection target;
        root.CollectVisiblePages(target, *answers.Context());
        // The result lies in the keys: the first entry, if there is one, holds a null object and
        // cannot be used as a page.
        EXPECT_TRUE(target.Count() == 0 || target.ObjectAt(0) == nullptr);
        return Keys(target);
    };
    // The nested branch's then-list holds only a navigation page.
    EXPECT_EQ(visible(), (std::vector<std::string>{"10"}));

    branch->Condition().Tokens().Clear();
    AddAlwaysFalse(branch->Condition());
    EXPECT_EQ(visible(), (std::vector<std::string>{"10", "22"}));

    // A condition that does not parse is true.
    branch->Condition().Tokens().Add("and", new TComplexExpression(0));
    // The token added under "and" has no operand after it. The broken condition outweighs the
    // false operand before it, so the then-list is taken again and page 22 disappears.
    EXPECT_EQ(visible(), (std::vector<std::string>{"10"}));

    // A false root skips its whole then-list, page 10 and branch 20 included, whatever the
    // branch's own condition says.
    root.Condition().Tokens().Clear();
    AddAlwaysFalse(root.Condition());
    EXPECT_EQ(visible(), (std::vector<std::string>{"30"}));
}

TEST_F(SurveyLogicTest, PageNamesAndPageSearch) {
    auto* page10 = dynamic_cast<TSurveyLogicPage*>(LogicNodeAt(root.ThenList(), 0));
    const TDrawingItem* item22 = &PageOf(LogicNodeAt(branch->ElseList(), 0));
    const TDrawingItem* item21 = &PageOf(LogicNodeAt(branch->ThenList(), 0));

    std::string name;
    root.GetPageName(22, name);
    EXPECT_EQ(name, "P22");
    // Without this, the name left from the previous search could not be told from a page found
    // under 99.
    name.clear();
    root.GetPageName(99, name);
    EXPECT_EQ(name, "");
    // An empty page name lets the search go on.
    page10->PageItem()->Name = "";
    Add<TSurveyLogicPage>(root.ElseList(), 10, "Second");
    root.GetPageName(10, name);
    EXPECT_EQ(name, "Second");

    // The number acts as a level: at 0 a page node does not find its own page, at 1 it does. The
    // root, asked at 0, finds page 22 two levels down but not navigation page 21.
    EXPECT_FALSE(page10->ContainsPage(page10->PageItem(), 0));
    EXPECT_TRUE(page10->ContainsPage(page10->PageItem(), 1));
    EXPECT_TRUE(page10->HoldsPage(page10->PageItem(), 1));
    EXPECT_TRUE(root.ContainsPage(item22, 0));
    EXPECT_FALSE(root.ContainsPage(item21, 0));
    EXPECT_FALSE(LogicNodeAt(branch->ThenList(), 0)->HoldsPage(item21, 1));

    TStringList ids;
    // For a branch or a navigation page, asking for question ids raises an error instead of giving
    // an empty list, so callers have to know the kind of node first.
    const TSurveyLogic* abstractNodes[] = {&root, LogicNodeAt(branch->ThenList(), 0)};
    for (const TSurveyLogic* abstractNode : abstractNodes) {
        try {
            abstractNode->GetQuestionIDs(ids);
            ADD_FAILURE() << abstractNode->ClassName();
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Abstract Error");
        }
    }
    EXPECT_THROW(root.HoldsPage(item22, 0), Exception);
}

TEST_F(SurveyLogicTest, ProgressFlagsAndQuestionIDs) {
    TSurveyLogic* page10 = LogicNodeAt(root.ThenList(), 0);
    TSurveyLogic* nav = LogicNodeAt(branch->ThenList(), 0);
    TSurveyLogic* page22 = LogicNodeAt(branch->ElseList(), 0);

    // Navigation pages never count, whatever their flag.
    nav->ProgressFlag = true;
    int count = 0;
    root.CountProgressPages(count);
    EXPECT_EQ(count, 1);

    AddTestItem(TopOf(PageOf(page22)), "TProgressBarItem", 0, "");
    // In a picture area: not direct.
    AddTestItem(AddTestItem(TopOf(PageOf(nav)), "TMultipleImageContainerItem", 0, ""), "TProgressBarItem", 0, "");
    // Recomputes the flags from the items, so page 10 loses the one set by hand. Only items
    // directly in the top container count: page 22 has its bar there, while the navigation page's
    // bar is one level deeper.
    root.UpdateProgressFlag();
    EXPECT_FALSE(page10->ProgressFlag);
    EXPECT_FALSE(nav->ProgressFlag);
    EXPECT_TRUE(page22->ProgressFlag);
    AddTestItem(TopOf(PageOf(nav)), "TProgressPercentItem", 0, "");
    root.UpdateProgressFlag();
    EXPECT_TRUE(nav->ProgressFlag);

    AddPageQuestion(TopOf(PageOf(page22)), 8);
    AddPageQuestion(TopOf(PageOf(page22)), 7);
    TStringList ids;
    page22->GetQuestionIDs(ids);
    EXPECT_EQ(ids, (TStringList{"8", "7"}));
    // Overwrites the stored lists: page 10 holds no questions, so its "5" and "6" disappear.
    root.RefreshQuestionIDs();
    EXPECT_EQ(page22->QuestionIDs, (TStringList{"8", "7"}));
    EXPECT_TRUE(page10->QuestionIDs.empty());
    // A light page answers from Q.
    page22->QuestionIDs = {"3"};
    page22->Light = true;
    // The page still holds questions 8 and 7, so 3 can only come from the stored list. What ids
    // held from the last call is replaced, not added to.
    page22->GetQuestionIDs(ids);
    EXPECT_EQ(ids, (TStringList{"3"}));
}

// The reference sits in a nested branch, so the search has to go down from the root. Question 6 is
// in page 10's QuestionIDs and still counts as unreferenced: conditions matter here, not those
// lists.
TEST_F(SurveyLogicTest, QuestionReferencesAndTheBinaryID) {
    auto* answer = new TAnswerBoolExpression;
    answer->SetQuestionID(5);
    branch->Condition().Tokens().Add("a", answer);
    EXPECT_TRUE(root.ReferencesQuestion(*NewTestQuestion(5)));
    EXPECT_FALSE(root.ReferencesQuestion(*NewTestQuestion(6)));

    TSurveyLogicPage page(nullptr);
    page.ID = 20;
    TBytes expected;
    // The ID is stored as text. The Str call in this comparison also fills expected, which the
    // read below uses, so the comparison has to come first.
    EXPECT_EQ(WrittenValues([&](TP_UTF8Writer& writer) { page.WriteID(writer); }), Str(expected, "20"));
    TSurveyLogicPage reread(nullptr);
    ReadValues(expected, [&](TP_UTF8Reader& reader) { reread.ReadID(reader); });
    EXPECT_EQ(reread.ID, 20);
}

} // namespace
} // namespace oxbrow
