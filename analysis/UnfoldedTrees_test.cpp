/*
 * Checks how respondents land on the nodes of an unfolded question, how respondent sets are united
 * and intersected, and where an item's picture comes from. The helpers at the top build items and
 * sources in memory. TMappedNode then turns a question and a choice of its answers into a question
 * node, which has to be fully mapped before MapRespondentAnswers is called for a status. EntriesOf
 * and KeysOf flatten the resulting sets into plain lists, so that an expectation states order,
 * keys and object identity at once. Items, statuses and sets refer to each other by raw pointer,
 * so each test keeps the owners alive in locals or fixture members until its checks are done.
 */
#include "analysis/UnfoldedTrees.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Commun/Exception.h"
#include "Commun/GlobalConst.h"
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "Commun/ThreadTexts.h"
#include "analysis/CrossTabCells.h"
#include "items/AnalysisItems.h"
#include "items/AnalysisQuestions.h"
#include "items/DerivedDataQuestions.h"
#include "respondents/AnswerArrays.h"
#include "respondents/ObjectArray.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"
#include "styling/AnalysisAttributes.h"
#include "styling/ImageAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "survey/Survey.h"
#include "tests/support/TestAnalysisItems.h"
#include "tests/support/TestItemTables.h"
#include "tests/support/TestQuestions.h"
#include "tests/support/TestSurveyStatuses.h"

namespace oxbrow {
namespace {

// The width and height are fixed because Picture writes the same 10 and 20 into the expected text;
// change them together.
void GivePicture(TDrawingItem& item, int32_t imageId) {
    auto image = std::make_unique<TImageAttribute>();
    image->ImageId = imageId;
    image->RealWidth = 10;
    image->RealHeight = 20;
    PutTestAttribute(item, std::move(image));
}

// The exact text GetItemImageSource is expected to build for an item prepared by GivePicture:
// imageId 9 gives an ID of 9 with the fixed size.
std::string Picture(int32_t imageId) {
    return "<#Image ID=" + std::to_string(imageId) + " width=10 height=20 >";
}

// A source question whose answers have the ids given; answers with a picture id above 0 get it.
std::unique_ptr<TQuestionItem> Source(int32_t id, const std::vector<std::pair<int32_t, int32_t>>& answers) {
    auto question = NewTestQuestion(id);
    for (const auto& [answerId, imageId] : answers) {
        TAnswerItem& answer = AddTestAnswer(*question, "TOptionButtonItem", answerId, "");
        if (imageId > 0) {
            GivePicture(answer, imageId);
        }
    }
    return question;
}

// Declared ahead because Variable calls it before its definition further down.
void LinkSources(TAnalysisQuestionItem& variable, const std::vector<TDrawingItem*>& sources);

// An analysis variable over the sources (linked as the survey links them after a read).
std::unique_ptr<TAnalysisQuestionItem> Variable(int32_t id, std::string_view name,
                                                const std::vector<TDrawingItem*>& sources) {
    auto variable = std::make_unique<TAnalysisQuestionItem>();
    variable->SetQuestionId(id);
    variable->SetName(name);
    LinkSources(*variable, sources);
    return variable;
}

// Clears the old links first, so a test can relink a variable to other sources. The key is the
// source question's id in decimal, and the sources stay owned by the caller.
void LinkSources(TAnalysisQuestionItem& variable, const std::vector<TDrawingItem*>& sources) {
    variable.Sources.Clear();
    for (TDrawingItem* source : sources) {
        variable.Sources.Add(IntToStr(QuestionIdOf(source)), source);
    }
}

// An item that is neither a question nor an answer, needed to reach the exception of
// GetItemImageSource.
class TPlainItem : public TDrawingItem {
public:
    std::string ClassName() const override { return "TPlainItem"; }
    std::unique_ptr<TDrawingItem> Clone() const override { return std::make_unique<TPlainItem>(); }
};

TEST(UnfoldedTrees, PicturesOfQuestionsAnswersAndTheAnswersAnAnalysisAnswerGroups) {
    // The first source has 30 answers and is skipped; in the second the last grouped answer (4) has
    // no picture, so the search goes on to the third, where the last grouped answer (4) gives 9.
    std::vector<std::pair<int32_t, int32_t>> many;
    // The loop ends at 30 inclusive, the smallest count that is no longer "fewer than 30". Answers
    // 3 and 4 get pictures 53 and 54 here, so a search that failed to skip this source would
    // return one of those instead of 9.
    for (int i = 1; i <= 30; ++i) {
        many.push_back({i, 50 + i});
    }
    auto skipped = Source(1, many);
    auto noPicture = Source(2, {{3, 7}, {4, 0}});
    // Answer 5 with picture 6 stands between the two grouped answers and belongs to no group, so 6
    // must not come back. Of the grouped ones, 3 offers 8 and 4 offers 9.
    auto found = Source(3, {{3, 8}, {5, 6}, {4, 9}});
    auto owned = Variable(10, "V", {skipped.get(), noPicture.get(), found.get()});
    TAnalysisQuestionItem& variable = *owned;
    TAnswerItem& grouped = AddTestAnswer(variable, "TAnalysisAnswerItem", 100, "grouped");
    auto group = std::make_unique<TAnalysisAnswerGroupAttribute>();
    group->OA = {"3", "4"};
    PutTestAttribute(grouped, std::move(group));
    TAnswerItem& own = AddTestAnswer(variable, "TAnalysisAnswerItem", 101, "own");
    GivePicture(own, 2);
    // This answer has a group attribute as well as a picture, which shows that its own picture is
    // used without a look at the sources.
    PutTestAttribute(own, std::make_unique<TAnalysisAnswerGroupAttribute>());
    TAnswerItem& plain = AddTestAnswer(variable, "TAnalysisAnswerItem", 102, "plain");

    EXPECT_EQ(GetItemImageSource(grouped), Picture(9));
    EXPECT_EQ(GetItemImageSource(own), Picture(2));
    EXPECT_EQ(GetItemImageSource(plain), "");
    EXPECT_EQ(GetItemImageSource(variable), "");
    GivePicture(variable, 4);
    EXPECT_EQ(GetItemImageSource(variable), Picture(4));

    // Only the first source yielding a picture counts.
    LinkSources(variable, {noPicture.get(), skipped.get()});
    // Neither linked source yields a picture now. In the first, answer 4 is looked at last and has
    // none, which overrides picture 7 of answer 3; the other still has 30 answers and is passed
    // over.
    EXPECT_EQ(GetItemImageSource(grouped), "");

    TPlainItem other;
    EXPECT_THROW(GetItemImageSource(other), Exception);
}

// (campaign, status id, which object) of every entry, in order.
std::vector<std::tuple<int32_t, int32_t, const TModelObject*>> EntriesOf(const TCampaignRSArray& set) {
    // Walks the two levels of a set: the campaign index is keyed by campaign id, and each of its
    // objects is an array of entries keyed by status id. The object pointer is kept in the result
    // so that a test can tell which set an entry was taken from.
    std::vector<std::tuple<int32_t, int32_t, const TModelObject*>> entries;
    const TObjectArray& index = set.CampaignIndex();
    for (int c = 0; c < index.Count(); ++c) {
        const auto* statuses = static_cast<const TObjectArray*>(index.GetObject(c));
        for (int s = 0; s < statuses->Count(); ++s) {
            entries.emplace_back(index.GetKey(c), statuses->GetKey(s), statuses->GetObject(s));
        }
    }
    return entries;
}

TEST(UnfoldedTrees, UnionOfRespondentSetsIsSortedAndKeepsTheFirstOfEqualEntries) {
    // The objects serve as markers of origin. The keys given to Add below are chosen freely and
    // need not equal the ids 1 to 4 of these statuses.
    TRespondentStatus a(1), b(2), c(3), d(4);
    // Campaign 7 before campaign 2 in the first set; the second set repeats status 5 of campaign 2
    // (a repeat within the set too) and adds status 1.
    TCampaignRSArray first(10, false, false);
    first.Add(7, 3, false, &a);
    first.Add(2, 5, false, &a);
    first.Add(2, 9, false, &a);
    TCampaignRSArray second(10, false, false);
    second.Add(2, 1, false, &b);
    second.Add(2, 5, false, &b);
    second.Add(2, 5, false, &c);
    using E = std::tuple<int32_t, int32_t, const TModelObject*>;
    // Campaign 2 comes before 7 although it was added later. Key 5 of campaign 2 is present three
    // times, on a, b and c; a is kept because its set is first in the list.
    const std::vector<E> expected{E{2, 1, &b}, E{2, 5, &a}, E{2, 9, &a}, E{7, 3, &a}};
    // The null pointer between the two sets checks that a missing set is passed over and does not
    // end or fail the union.
    EXPECT_EQ(EntriesOf(*UnionRespondentSets({&first, nullptr, &second})), expected);

    // A set whose keys do not ascend gives the same union.
    TCampaignRSArray unordered(10, false, false);
    unordered.Add(2, 9, false, &d);
    unordered.Add(2, 1, false, &d);
    // Same list as before: the added set comes last, so d loses key 9 to a and key 1 to b although
    // both are in it.
    const std::vector<E> withUnordered{E{2, 1, &b}, E{2, 5, &a}, E{2, 9, &a}, E{7, 3, &a}};
    EXPECT_EQ(EntriesOf(*UnionRespondentSets({&first, &second, &unordered})), withUnordered);
    // With the unordered set in front, d wins keys 1 and 9. Key 5 is not in that set, so it goes
    // to the next set holding it, which gives a. Precedence follows the order of the list, not the
    // order of the keys.
    const std::vector<E> unorderedFirst{E{2, 1, &d}, E{2, 5, &a}, E{2, 9, &d}, E{7, 3, &a}};
    EXPECT_EQ(EntriesOf(*UnionRespondentSets({&unordered, &first, &second})), unorderedFirst);
    // An empty list still gives a set that can be asked for its count, not a null pointer.
    EXPECT_EQ(UnionRespondentSets({})->GetTotalCount(), 0);
}


TEST(UnfoldedTrees, UnionOfManyInterleavedSetsKeepsTheFirstEntryOfEachKey) {
    TRespondentStatus o0(1), o1(2), o2(3), o3(4);
    // One object per set position, so the pointer in a result names the set it came from. A case
    // with more than four sets would need more objects here.
    TModelObject* const objects[] = {&o0, &o1, &o2, &o3};
    using E = std::tuple<int32_t, int32_t, const TModelObject*>;
    // Each case: per set, its ascending (campaign, status id) entries; set k holds object k. Keys
    // close together are placed over their range, keys far apart merged head by head.
    const std::vector<std::vector<std::vector<std::pair<int32_t, int32_t>>>> cases = {
        {{{1, 4}, {1, 8}, {2, 1}}, {{1, 1}, {1, 5}, {1, 8}}, {{1, 2}, {1, 5}, {1, 5}, {2, 1}}, {{1, 3}}},
        {{{1, -5}, {1, 100}}, {{1, 7}}, {{1, -5}, {1, 7}, {1, 2000000000}}},
        {{{3, 10}, {3, 20}}, {{3, 15}, {3, 20}}, {{3, 5}, {3, 25}, {4, 1}}, {{4, 1}, {4, 2}}},
    };
    // In the first case campaign 1 should give key 1 from set 1, 2 from set 2, 3 from set 3, 4
    // from set 0, 5 from set 1 and 8 from set 0; key 1 of campaign 2 comes from set 0. The second
    // case adds a negative key and one at two thousand million, which spreads the range widely.
    for (size_t n = 0; n < cases.size(); ++n) {
        SCOPED_TRACE(n);
        std::vector<std::unique_ptr<TCampaignRSArray>> sets;
        std::vector<const TCampaignRSArray*> given;
        std::vector<E> all;
        for (size_t k = 0; k < cases[n].size(); ++k) {
            sets.push_back(std::make_unique<TCampaignRSArray>(10, false, false));
            for (const auto& [campaign, status] : cases[n][k]) {
                sets.back()->Add(campaign, status, false, objects[k]);
                // Entries are collected in set order, and this is what makes the earlier set win
                // after the stable sort below.
                all.emplace_back(campaign, status, objects[k]);
            }
            given.push_back(sets.back().get());
        }
        // What a stable sort of every entry followed by dropping repeats keeps.
        std::stable_sort(all.begin(), all.end(), [](const E& a, const E& b) {
            // Compares campaign and status id and leaves the object out. Equal keys therefore
            // count as ties, and the stable sort keeps them in set order.
            return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
        });
        std::vector<E> expected;
        for (const E& entry : all) {
            // After the sort, repeats stand next to each other, so comparing with the last kept
            // entry is enough to drop them.
            if (expected.empty() || std::get<0>(expected.back()) != std::get<0>(entry) ||
                std::get<1>(expected.back()) != std::get<1>(entry)) {
                expected.push_back(entry);
            }
        }
        EXPECT_EQ(EntriesOf(*UnionRespondentSets(given)), expected);
    }
}

// Runs the same intersection with and without a TSetMembership and expects equal results; the
// plain walk serves as the reference, so the cases carry no expected lists of their own.
TEST(UnfoldedTrees, IntersectionThroughMembershipBitsEqualsTheWalk) {
    TRespondentStatus x(1), y(2);
    using E = std::tuple<int32_t, int32_t, const TModelObject*>;
    // Each case: the entries of both sets (campaign, status id), on objects x and y; the walk pairs
    // repeated keys off one to one, keys spread thinly over their range get no bits.
    struct Case {
        // Shown by SCOPED_TRACE when a case fails, so it should say what is special about the
        // entries.
        const char* Name;
        std::vector<std::pair<int32_t, int32_t>> A;
        std::vector<std::pair<int32_t, int32_t>> B;
    };
    const Case cases[] = {
        {"plain", {{1, 2}, {1, 4}, {1, 6}, {3, 1}}, {{1, 4}, {1, 5}, {1, 6}, {2, 1}, {3, 1}, {3, 2}}},
        {"keys below and above the bits' range", {{1, 1}, {1, 5}, {1, 9}}, {{1, 3}, {1, 5}, {1, 7}}},
        {"repeats on the taking side", {{1, 5}, {1, 5}, {1, 7}}, {{1, 5}, {1, 7}, {1, 9}, {1, 11}}},
        {"repeats on both sides", {{1, 5}, {1, 5}, {1, 5}}, {{1, 5}, {1, 5}, {1, 8}, {1, 9}}},
        {"unsorted and sparse", {{1, 2000000}, {1, 3}, {1, -7}}, {{1, -7}, {1, 2000000}, {1, 12}, {1, 3}}},
        {"no common campaign", {{1, 1}}, {{2, 1}}},
        {"empty", {}, {{2, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Puts the entries in exactly as listed, with no sorting, because the unsorted case
        // depends on it. One object for the whole set lets the result show which side an entry was
        // taken from.
        const auto make = [](const std::vector<std::pair<int32_t, int32_t>>& entries, TModelObject* object) {
            auto set = std::make_unique<TCampaignRSArray>(10, false, false);
            for (const auto& [campaign, status] : entries) {
                set->Add(campaign, status, false, object);
            }
            return set;
        };
        // The pairs for the walk and for the bits are built separately from the same entries, so
        // nothing the first call does to its sets can influence the second. Both use the same x
        // and y, which keeps the results comparable by pointer.
        auto a1 = make(c.A, &x);
        auto b1 = make(c.B, &y);
        auto a2 = make(c.A, &x);
        auto b2 = make(c.B, &y);
        const std::vector<E> walked = EntriesOf(*IntersectSorted(a1.get(), b1.get()));
        // Made new for each case and then passed to both calls below, so that the second call
        // meets the bits left by the first.
        TSetMembership membership;
        EXPECT_EQ(EntriesOf(*IntersectSorted(a2.get(), b2.get(), &membership)), walked);
        // Asked again, the kept bits give the same.
        EXPECT_EQ(EntriesOf(*IntersectSorted(a2.get(), b2.get(), &membership)), walked);
    }
    // The objects come from the smaller set (the first on equal sizes).
    auto small = std::make_unique<TCampaignRSArray>(10, false, false);
    auto large = std::make_unique<TCampaignRSArray>(10, false, false);
    small->Add(4, 8, false, &x);
    large->Add(4, 8, false, &y);
    large->Add(4, 9, false, &y);
    TSetMembership membership;
    // The larger set is passed first on purpose: the entry still has to carry x from the smaller
    // one, so the choice depends on size and not on the order of the arguments.
    EXPECT_EQ(EntriesOf(*IntersectSorted(large.get(), small.get(), &membership)), (std::vector<E>{E{4, 8, &x}}));
    // Changes the large set after the membership has already seen it, and adds key 8 behind key 9,
    // so the keys no longer ascend and 8 is repeated. The next call must still give one entry, on
    // x.
    large->Add(4, 8, false, &y);
    EXPECT_EQ(EntriesOf(*IntersectSorted(small.get(), large.get(), &membership)), (std::vector<E>{E{4, 8, &x}}));
}


// A question node with one answer node per given answer, mapped the way the builder maps them.
struct TMappedNode {
    // Owns the answer nodes; the pointers in Answers refer into this tree and follow the order of
    // the answers given to the constructor, which is how the tests index them.
    TQuestionUfTree Question;
    std::vector<TUnFolderTree*> Answers;

    TMappedNode(const TDrawingItem& variable, const std::vector<TDrawingItem*>& answers,
                const TObjectCollection& table, bool transposed, bool openText = false) {
        Question.Transposed = transposed;
        // The mapped questions must exist before the loop, because MapAnswerItems registers a node
        // in the mapped question of the answer's source question.
        MapQuestionItems(variable, openText, false, false, false, Question);
        for (TDrawingItem* answer : answers) {
            auto node = std::make_unique<TAnswerUfTree>();
            node->Label = answer->GetName();
            // The node is moved into the tree here, so from now on it is reached through the
            // pointer Add gives back.
            TUnFolderTree* added = Question.Add(std::move(node));
            MapAnswerItems(answer, *added, &table, Question);
            Answers.push_back(added);
        }
    }
};

// (status id, source question key or -1 for a plain status) of every entry.
std::vector<std::pair<int32_t, int32_t>> KeysOf(const TCampaignRSArray* set) {
    // A null set gives an empty list, so a node that has no set yet can be compared like an empty
    // one. The flat index runs across campaigns and ends at the first null entry.
    std::vector<std::pair<int32_t, int32_t>> keys;
    for (int n = 0; set != nullptr && set->GetByFlatIndex(n) != nullptr; ++n) {
        TModelObject* entry = set->GetByFlatIndex(n);
        // The entry's class tells the two ways of counting apart: a respondent-and-question entry
        // has a question key, while a plain status is reported with -1.
        const auto* perQuestion = dynamic_cast<const TRSAndQUestionID*>(entry);
        keys.emplace_back(StatusOfEntry(entry)->GetID(), perQuestion != nullptr ? perQuestion->QuestionKey : -1);
    }
    return keys;
}

using TKeys = std::vector<std::pair<int32_t, int32_t>>;

class PerSourceQuestionCounting : public ::testing::Test {
protected:
    void SetUp() override {
        // Three source questions with a yes (x1) and a no (x2) answer; the variable's "Yes" and
        // "No" group the answers of all three.
        for (int32_t q = 1; q <= 3; ++q) {
            // The ids follow from the question: source 2 gets 21 for yes and 22 for no, so an id
            // in a test names both the question and the answer.
            sources.push_back(Source(q, {{q * 10 + 1, 0}, {q * 10 + 2, 0}}));
            variable->Sources.Add(IntToStr(q), sources.back().get());
            for (int i = 0; i < 2; ++i) {
                sources.back()->GetChild(i)->SetName(i == 0 ? "Yes" : "No");
                // MapAnswerItems looks source answers up by decimal id in this table, so each one
                // grouped below has to be in it.
                table.Add(IntToStr(q * 10 + 1 + i), sources.back()->GetChild(i));
            }
        }
        for (const auto& [name, first] : {std::pair{"Yes", 1}, std::pair{"No", 2}}) {
            auto answer = std::make_unique<TAnalysisAnswerItem>();
            answer->SetName(name);
            auto group = std::make_unique<TAnalysisAnswerGroupAttribute>();
            // "Yes" groups 11, 21 and 31, and "No" groups 12, 22 and 32, so one node collects from
            // three source questions.
            group->OA = {IntToStr(10 + first), IntToStr(20 + first), IntToStr(30 + first)};
            answer->Attributes().AddAttribute(std::move(group));
            // The pointer is noted before release hands the answer over to the variable, which
            // owns it from then on.
            answers.push_back(answer.get());
            variable->AddChild(answer.release());
        }
    }

    // Declared before the variable so that it is destroyed after it: the variable's Sources and
    // the table point at these questions and their answers.
    std::vector<std::unique_ptr<TQuestionItem>> sources;
    std::unique_ptr<TAnalysisQuestionItem> variable = Variable(10, "V", {});
    std::vector<TDrawingItem*> answers;
    TObjectCollection table{0};
};

// The labels of the answers reached are joined as texts: one stored in the code page and one
// stored as marked UTF-8 make one marked text, each keeping its characters.
TEST_F(PerSourceQuestionCounting, AnswerTextJoinsLabelsOfEitherStoredForm) {
    TRespondentStatus one(1);
    one.Answers().Add(1, 11);
    one.Answers().Add(2, 22);
    // The byte \x07 in front marks a UTF-8 text. The literals are split after it because a
    // hexadecimal escape takes in as many hex digits as follow, and the C of "Caf" would be read
    // as one.
    const struct {
        const char* Yes;
        const char* No;
        const char* Text;
    } cases[] = {
        {"Caf\xE9", "\x07" "Th\xC3\xA9", "\x07" "Caf\xC3\xA9\nTh\xC3\xA9"},
        {"\x07" "Caf\xC3\xA9", "Th\xE9", "\x07" "Caf\xC3\xA9\nTh\xC3\xA9"},
        {"Caf\xE9", "Th\xE9", "Caf\xE9\nTh\xE9"},
    };
    for (const auto& row : cases) {
        // The names are changed on the source answers, while the variable's own answers stay "Yes"
        // and "No". The expected text therefore shows that the labels come from the source
        // answers. The renaming must precede the mapping, since each mapped entry holds its label
        // as a string.
        sources[0]->GetChild(0)->SetName(row.Yes);
        sources[1]->GetChild(1)->SetName(row.No);
        TMappedNode transposed(*variable, answers, table, true);
        std::string text;
        EXPECT_TRUE(MapRespondentAnswers(one, transposed.Question, false, nullptr, nullptr, &text));
        // A joined text has one mark at its front, not one per label. When neither label is
        // marked, as in the third row, the result stays in the code page without a mark.
        EXPECT_EQ(text, row.Text);
    }
}

TEST_F(PerSourceQuestionCounting, EachSourceQuestionCountsAndAnsweredNowhereGoesToUnanswered) {
    // Status 1 answers yes to the first source and no to the second, not the third; status 2
    // answers yes twice.
    TRespondentStatus one(1), two(2);
    one.Answers().Add(1, 11);
    one.Answers().Add(2, 22);
    two.Answers().Add(1, 11);
    two.Answers().Add(3, 31);

    TMappedNode transposed(*variable, answers, table, true);
    std::string text;
    EXPECT_TRUE(MapRespondentAnswers(one, transposed.Question, false, nullptr, nullptr, &text));
    EXPECT_EQ(text, "Yes\nNo");
    EXPECT_TRUE(MapRespondentAnswers(two, transposed.Question, false, nullptr, nullptr, &text));
    // The same string is passed again and holds just this respondent's labels, so the text is
    // replaced and not appended to. Two yes answers give the label once.
    EXPECT_EQ(text, "Yes");
    // Status 2 appears twice, for sources 1 and 3, because a transposed node counts per source
    // question.
    EXPECT_EQ(KeysOf(transposed.Answers[0]->Respondents.get()), (TKeys{{1, 1}, {2, 1}, {2, 3}}));
    EXPECT_EQ(KeysOf(transposed.Answers[1]->Respondents.get()), (TKeys{{1, 2}}));
    // Status 1 did not answer source 3 and status 2 did not answer source 2. Both are still
    // counted in an answer node, since unanswered is decided per source question here.
    EXPECT_EQ(KeysOf(transposed.Question.Unanswered.get()), (TKeys{{1, 3}, {2, 2}}));
    // One owned entry for each of the two in Unanswered; that set merely points at them.
    EXPECT_EQ(transposed.Question.PerQuestionEntries.size(), 2u);
    EXPECT_EQ(transposed.Answers[0]->SourceQuestionIds, (std::vector<int32_t>{1, 2, 3}));

    // Not transposed: each respondent once per node, and nobody is unanswered.
    TMappedNode plain(*variable, answers, table, false);
    MapRespondentAnswers(one, plain.Question, false, nullptr, nullptr);
    MapRespondentAnswers(two, plain.Question, false, nullptr, nullptr);
    // Status 2 said yes to two sources but is counted once, and -1 shows that the entries are the
    // statuses themselves.
    EXPECT_EQ(KeysOf(plain.Answers[0]->Respondents.get()), (TKeys{{1, -1}, {2, -1}}));
    EXPECT_EQ(KeysOf(plain.Answers[1]->Respondents.get()), (TKeys{{1, -1}}));
    EXPECT_EQ(plain.Question.Unanswered->GetTotalCount(), 0);
}

// Status fields come through the survey's text lookup.
TEST(UnfoldedTrees, StatusFieldsFindTheirNodeByCampaignIdOrByText) {
    // Has to stay in scope for the whole test: the names "Yes" and "No" checked further down are
    // texts of the English language.
    TThreadLanguageSwitch english("en");
    TSurvey survey;
    TRespondentStatus& north = AddTestStatus(survey, 7, 1);
    TRespondentStatus& south = AddTestStatus(survey, 8, 2);
    TRespondentStatus& elsewhere = AddTestStatus(survey, 9, 3);
    // The campaign field: answers keyed by campaign id.
    auto campaigns = TDiffDataQuestionItem::CreateForKind(11, {{"7", "North"}, {"8", "South"}});
    campaigns->SetQuestionId(501);
    TObjectCollection table(0);
    TMappedNode byCampaign(*campaigns, {campaigns->GetChild(0), campaigns->GetChild(1)}, table, false);
    // This question is no analysis variable, so it is mapped itself and gives exactly one mapped
    // question.
    ASSERT_EQ(byCampaign.Question.Mapped().size(), 1u);
    EXPECT_EQ(byCampaign.Question.Mapped()[0]->Kind, mkStatusField);
    for (TRespondentStatus* status : {&north, &south, &elsewhere}) {
        MapRespondentAnswers(*status, byCampaign.Question, false, &survey, nullptr);
    }
    EXPECT_EQ(KeysOf(byCampaign.Answers[0]->Respondents.get()), (TKeys{{1, -1}}));
    EXPECT_EQ(KeysOf(byCampaign.Answers[1]->Respondents.get()), (TKeys{{2, -1}}));
    // Status 3 belongs to campaign 9, for which the question has no answer, and there is no junk
    // category here to catch it.
    EXPECT_EQ(KeysOf(byCampaign.Question.Unanswered.get()), (TKeys{{3, -1}}));

    // The invitation field by its text (Yes, Scheduled, No): the node shows Yes and No, so the
    // text of a scheduled invitation is unknown to it and reaches the junk category.
    auto invited = TDiffDataQuestionItem::CreateForKind(0);
    invited->SetQuestionId(502);
    // Appended behind Yes, Scheduled and No, so it becomes child 3.
    AddTestAnswer(*invited, "TOptionButtonItem", 0, std::string("\x07") + "_Junk_" + "\x07");
    // Child 1, Scheduled, is left out, so the node's answers 0, 1 and 2 are Yes, No and junk.
    TMappedNode byText(*invited, {invited->GetChild(0), invited->GetChild(2), invited->GetChild(3)}, table,
                       false);
    // The three statuses now cover the three texts: north is invited, elsewhere is merely
    // scheduled, and south keeps the default, which reads as No.
    north.Invited = true;
    elsewhere.InvitationScheduled = true;
    for (TRespondentStatus* status : {&north, &south, &elsewhere}) {
        MapRespondentAnswers(*status, byText.Question, false, &survey, nullptr);
    }
    // Guards the child positions used above: if the order of the generated answers changed, these
    // checks would say so.
    EXPECT_EQ(invited->GetChild(0)->GetName(), "Yes");
    EXPECT_EQ(invited->GetChild(2)->GetName(), "No");
    EXPECT_EQ(KeysOf(byText.Answers[0]->Respondents.get()), (TKeys{{1, -1}}));
    EXPECT_EQ(KeysOf(byText.Answers[1]->Respondents.get()), (TKeys{{2, -1}}));
    EXPECT_EQ(KeysOf(byText.Answers[2]->Respondents.get()), (TKeys{{3, -1}}));
}

// Address-book sources come through the survey's text lookup of the respondent's field.
TEST(UnfoldedTrees, AnAddressBookVariableCountsByTheRespondentsField) {
    TThreadLanguageSwitch english("en");
    TSurvey survey;
    int32_t id = 0;
    for (const char* region : {"North", "South", "North", ""}) {
        AddTestStatus(survey, 1, ++id).Respondent().SetCustomField(4, region); // field order index 7
    }
    TTestItemTables items;
    TQuestionItem& field = items.AddQuestion("TABQuestionItem", 80, "Region");
    // The field order index that corresponds to the custom field filled above; the two have to
    // agree, or the lookup reads another field.
    PutTestAttribute(field, std::make_unique<TABFieldAttribute>()).AB = 7;
    AddTestAnswer(field, "TTextBoxItem", 801, "Region");
    auto variable = Variable(10, "Region", {&field});
    std::vector<TDrawingItem*> shown;
    for (const char* region : {"North", "South"}) {
        auto result = TAnalysisAnswerResultItem::CreateForCode(0, region);
        shown.push_back(result.get());
        variable->AddChild(result.release());
    }

    // Mapped as open text, because the result answers are matched by the text of the field and not
    // by an answer id.
    TMappedNode node(*variable, shown, items.Answers, false, true);
    for (TRespondentStatus* status : survey.GetAllRespondentStatuses()) {
        MapRespondentAnswers(*status, node.Question, false, &survey, nullptr);
    }
    EXPECT_EQ(KeysOf(node.Answers[0]->Respondents.get()), (TKeys{{1, -1}, {3, -1}}));
    EXPECT_EQ(KeysOf(node.Answers[1]->Respondents.get()), (TKeys{{2, -1}}));
    // Status 4 matches neither North nor South, and so lands in Unanswered.
    EXPECT_EQ(KeysOf(node.Question.Unanswered.get()), (TKeys{{4, -1}}));
}

// A recoded answer stands for its source answer: the respondents of source answers 101, 101,
// 101, 102 recoded X from 101 and Y from 102 count 3 in X and 1 in Y, over the recoded question
// itself or through a variable over it.
TEST(UnfoldedTrees, RecodedQuestionsCountTheirSourceAnswers) {
    TTestItemTables items;
    TQuestionItem& source = items.AddQuestion("TSingleChoiceQuestionItem", 1, "Source");
    AddTestAnswer(source, "TOptionButtonItem", 101, "First");
    AddTestAnswer(source, "TOptionButtonItem", 102, "Second");
    auto recodedQuestion = std::make_unique<TRecodedQuestionItem>();
    recodedQuestion->ClearChildren();
    recodedQuestion->SetQuestionId(2);
    recodedQuestion->Sources.Add("1", &source);
    TQuestionItem& recoded = items.Add(std::move(recodedQuestion));
    std::vector<TDrawingItem*> recodedAnswers;
    for (const auto& [id, name, sourceId] : {std::tuple{201, "X", 101}, std::tuple{202, "Y", 102}}) {
        auto& answer = dynamic_cast<TRecodedAnswerItem&>(AddTestAnswer(recoded, "TRecodedAnswerItem", id, name));
        // This id ties the recoded answer to the stored one: 201 stands for 101, and 202 for 102.
        answer.SourceAnswerId = sourceId;
        recodedAnswers.push_back(&answer);
    }
    // Comes after the last answer has been added, so that the table passed to the mapping contains
    // the source and the recoded answers.
    items.IndexAnswers();
    auto variable = Variable(10, "Recoded", {&recoded});
    // These groups name the recoded ids, not the source ids. The mapping therefore has two steps
    // to resolve: X of the variable leads to 201, and that leads to 101.
    std::vector<TDrawingItem*> variableAnswers{&AddTestAnalysisAnswer(*variable, 301, "X", {"201"}),
                                               &AddTestAnalysisAnswer(*variable, 302, "Y", {"202"})};
    std::vector<std::unique_ptr<TRespondentStatus>> statuses;
    for (int32_t answer : {101, 101, 101, 102}) {
        statuses.push_back(std::make_unique<TRespondentStatus>(static_cast<int32_t>(statuses.size()) + 1));
        // Answers are stored under source question 1; nothing is stored for the recoded question
        // 2, so its counts can come from the source alone.
        statuses.back()->Answers().Add(1, answer);
    }

    const std::pair<const TDrawingItem*, std::vector<TDrawingItem*>> shapes[] = {
        {&recoded, recodedAnswers}, {variable.get(), variableAnswers}};
    for (const auto& [question, answers] : shapes) {
        SCOPED_TRACE(question->GetName());
        TMappedNode node(*question, answers, items.Answers, false);
        for (const auto& status : statuses) {
            MapRespondentAnswers(*status, node.Question, false, nullptr, nullptr);
        }
        EXPECT_EQ(KeysOf(node.Answers[0]->Respondents.get()), (TKeys{{1, -1}, {2, -1}, {3, -1}}));
        EXPECT_EQ(KeysOf(node.Answers[1]->Respondents.get()), (TKeys{{4, -1}}));
        EXPECT_EQ(node.Question.Unanswered->GetTotalCount(), 0);
    }
}

// Sources that name each other in stored data (analysis variables or recoded questions in a
// cycle) map each question they reach once and end.
TEST(UnfoldedTrees, SourcesInACycleMapEachQuestionOnce) {
    TTestItemTables items;
    TQuestionItem& source = items.AddQuestion("TSingleChoiceQuestionItem", 1, "Source");
    AddTestAnswer(source, "TOptionButtonItem", 101, "First");
    auto variable = Variable(10, "Loop", {});
    auto other = Variable(11, "Back", {variable.get(), &source});
    // Closes the loop. Variable 10 had to be made without sources, because 11 did not exist yet.
    LinkSources(*variable, {other.get()});
    auto recodedFirst = std::make_unique<TRecodedQuestionItem>();
    auto recodedSecond = std::make_unique<TRecodedQuestionItem>();
    recodedFirst->SetQuestionId(20);
    recodedSecond->SetQuestionId(21);
    recodedFirst->Sources.Add("21", recodedSecond.get());
    recodedSecond->Sources.Add("20", recodedFirst.get());
    recodedSecond->Sources.Add("1", &source);
    const std::pair<const TDrawingItem*, std::vector<int32_t>> cases[] = {
        {variable.get(), {1}}, {recodedFirst.get(), {1, 21, 20}}};
    for (const auto& [question, expected] : cases) {
        // A bare question node is enough here: the test looks at the mapped questions and adds no
        // answers.
        TQuestionUfTree node;
        MapQuestionItems(*question, false, false, false, false, node);
        std::vector<int32_t> mapped;
        for (const auto& item : node.Mapped())
            mapped.push_back(item->QuestionId);
        // Variable 10 gives just question 1, as analysis variables are not mapped themselves.
        // Recoded question 20 gives 1, 21, 20: its source 21 is entered first, that one finds 20
        // already visited and goes on to 1, and each recoded question follows its sources.
        EXPECT_EQ(mapped, expected) << QuestionIdOf(question);
    }
}

TEST(UnfoldedTrees, ResultAnswersOfAnOpenVariableAndTheirGroups) {
    // The variable over an open question lists Paris and a group of Lyon and Nice among its
    // result answers.
    auto open = Source(5, {{51, 0}});
    auto owned = Variable(10, "City", {open.get()});
    TAnalysisQuestionItem& variable = *owned;
    TObjectCollection table(0);
    std::vector<TDrawingItem*> shown;
    for (const auto& [id, name] : {std::pair{601, "Paris"}, std::pair{602, "Lyon"}, std::pair{603, "Nice"}}) {
        auto result = TAnalysisAnswerResultItem::CreateForCode(0, name);
        result->SetAnswerId(id);
        table.Add(IntToStr(id), result.get());
        // Lyon and Nice stay children of the variable but get no node of their own, so their
        // respondents can be counted through the group alone.
        if (id == 601) {
            shown.push_back(result.get());
        }
        variable.AddChild(result.release());
    }
    auto group = TAnalysisAnswerResultItem::CreateForCodeWithAnswers(0, "South", {"602", "603"});
    shown.push_back(group.get());
    variable.AddChild(group.release());

    TMappedNode node(variable, shown, table, false, true);
    const auto answering = [](int32_t id, std::string_view text) {
        auto status = std::make_unique<TRespondentStatus>(id);
        status->Answers().Add(5, 51);
        // The text is stored under the answer id 51, not under question id 5; the answer added
        // above is what leads to it.
        status->OpenTexts().SetText(51, text);
        return status;
    };
    // The line break at the end must not keep the text from matching the category Paris.
    auto paris = answering(1, "Paris\r\n");
    auto nice = answering(2, "Nice");
    auto rome = answering(3, "Rome");
    std::string text;
    for (TRespondentStatus* status : {paris.get(), nice.get(), rome.get()}) {
        MapRespondentAnswers(*status, node.Question, false, nullptr, nullptr, &text);
    }
    EXPECT_EQ(text, "");
    EXPECT_EQ(KeysOf(node.Answers[0]->Respondents.get()), (TKeys{{1, -1}}));
    EXPECT_EQ(KeysOf(node.Answers[1]->Respondents.get()), (TKeys{{2, -1}}));
    EXPECT_EQ(KeysOf(node.Question.Unanswered.get()), (TKeys{{3, -1}}));
    // The group's entries are new result answers of their own, one per grouped answer.
    const auto& entries = node.Question.Mapped()[0]->Entries();
    // One entry for Paris and one each for Lyon and Nice, in that order, so index 2 is the second
    // member of the group.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2]->AnswerLabel, "Nice");
    // This result answer was made during the mapping and belongs to no question, so the entry has
    // to own it for AnswerItem to stay valid.
    ASSERT_NE(entries[2]->OwnedItem, nullptr);
    EXPECT_EQ(entries[2]->AnswerItem, entries[2]->OwnedItem.get());
    EXPECT_TRUE(IsItemOfClass(entries[2]->AnswerItem, "TAnalysisAnswerResultItem"));
}

TEST(UnfoldedTrees, DateInputsAreReadAsDatesFromTheirStoredForm) {
    // A date input stores a compact date: its open-text categories are named in the display form,
    // its classes hold date values; a text that is no date is skipped.
    TTestItemTables items;
    TQuestionItem& date = items.AddQuestion("TOpenDateQuestionItem", 5, "When");
    TAnswerItem& box = AddTestAnswer(date, "TTextBoxItem", 51, "");
    TAnswerItem& ides = AddTestAnswer(date, "TTextBoxItem", 52, "15/03/2024 09:05:00");
    TAnswerItem& junk = AddTestAnswer(date, "TTextBoxItem", 53, std::string("\x07") + "_Junk_" + "\x07");
    items.IndexAnswers();
    ASSERT_TRUE(date.IsDateQuestion());
    const auto answering = [](int32_t id, std::string_view text) {
        auto status = std::make_unique<TRespondentStatus>(id);
        status->Answers().Add(5, 51);
        status->OpenTexts().SetText(51, text);
        return status;
    };
    // Year, month, day, hour and minute in one run of digits, which is 15/03/2024 09:05:00 in the
    // display form used as the first category's name.
    auto ides2024 = answering(1, "202403150905");
    // Same time one day later: it has no category of its own in the first half of the test and
    // falls into the second class in the other half.
    auto other = answering(2, "202403160905");
    auto unreadable = answering(3, "soon");
    std::vector<TRespondentStatus*> statuses{ides2024.get(), other.get(), unreadable.get()};

    TMappedNode byText(date, {&ides, &junk}, items.Answers, false, true);
    ASSERT_EQ(byText.Question.Mapped()[0]->Kind, mkOpenText);
    for (TRespondentStatus* status : statuses) {
        MapRespondentAnswers(*status, byText.Question, false, nullptr, nullptr);
    }
    EXPECT_EQ(KeysOf(byText.Answers[0]->Respondents.get()), (TKeys{{1, -1}}));
    // Status 2 holds a valid date that is not listed and status 3 a text that is no date; with a
    // junk category present, both go there and not to Unanswered.
    EXPECT_EQ(KeysOf(byText.Answers[1]->Respondents.get()), (TKeys{{2, -1}, {3, -1}}));

    // Classes: [15/03/2024, 16/03/2024) and [16/03/2024, 17/03/2024), as date values.
    TQuestionUfTree byRange;
    MapQuestionItems(date, false, true, false, false, byRange);
    ASSERT_EQ(byRange.Mapped()[0]->Kind, mkValueRange);
    std::vector<TUnFolderTree*> classes;
    // Midnight as a date value, where a whole day counts 1. The time 09:05 adds 545 of 1440
    // minutes, about 0.378.
    const double day = CompactToDateTime("202403150000");
    for (int i = 0; i < 2; ++i) {
        TUnFolderTree* node = byRange.Add(std::make_unique<TAnswerUfTree>());
        // The class nodes are registered by hand and not through MapAnswerItems, so their sets are
        // made here.
        node->EnsureRespondents();
        TMappedAI entry{&box, node, "day", {}};
        entry.HasBounds = true;
        // The lower bound belongs to the class and the upper one does not, so midnight of the 16th
        // would fall into the second class only.
        entry.LowerBound = day + i;
        entry.UpperBound = day + i + 1;
        byRange.Mapped()[0]->Add("", std::move(entry));
        classes.push_back(node);
    }
    for (TRespondentStatus* status : statuses) {
        MapRespondentAnswers(*status, byRange, false, nullptr, nullptr);
    }
    // Status 1 has the value day + 0.378, which lies between day and day + 1; status 2 has day +
    // 1.378 and falls into the next class.
    EXPECT_EQ(KeysOf(classes[0]->Respondents.get()), (TKeys{{1, -1}}));
    EXPECT_EQ(KeysOf(classes[1]->Respondents.get()), (TKeys{{2, -1}}));
    // The unreadable text has no value to compare with the bounds, and without a junk category its
    // respondent is unanswered.
    EXPECT_EQ(KeysOf(byRange.Unanswered.get()), (TKeys{{3, -1}}));
}

} // namespace
} // namespace oxbrow
