/*
 * Asks the column store of a small campaign for answer columns and checks their values, how
 * statuses are found in them, and when they are reused or taken again. The fixture gives each test
 * the same three statuses. Its held vector shares the status objects with the collection, so an
 * answer changed through held is a change that the next Get must notice. Expected columns are
 * written in collection order.
 */
#include "respondents/AnswerColumns.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Commun/RunTimeText.h"
#include "respondents/AnswerArrays.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/RespondentStatus.h"

namespace oxbrow {
namespace {

constexpr int32_t None = TAnswerColumns::NoAnswer;
constexpr int32_t Several = TAnswerColumns::SeveralAnswers;

// A model object that is no respondent status, which Get has to leave out of the columns.
class TOther : public TModelObject {
public:
    std::string ClassName() const override { return "TOther"; }
};

// Statuses 7, 3 and 5 in that collection order, and an object that is no status between them.
class AnswerColumnsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int32_t id : {7, 3, 5}) {
            auto status = std::make_shared<TRespondentStatus>(id);
            held.push_back(status);
            statuses.AddStatus(IntToStr(id), status);
            // The foreign object goes in ahead of status 5, so that status has column position 2
            // although three objects precede it in the collection.
            if (id == 3) {
                statuses.Add("x", &other);
            }
        }
        // Together these give one answer, several and none: status 3 holds 102 and 103 for
        // question 10 and nothing for 20, while status 5 answers only 20.
        held[0]->Answers().Add(10, 101);
        held[0]->Answers().Add(20, 201);
        held[1]->Answers().Add(10, 102);
        held[1]->Answers().Add(10, 103);
        held[2]->Answers().Add(20, 202);
    }

    std::vector<int32_t> ColumnOf(const TAnswerColumns& columns, int32_t questionId) {
        const int32_t* column = columns.Column(questionId);
        return column == nullptr ? std::vector<int32_t>{} : std::vector<int32_t>(column, column + columns.Count());
    }

    // The collection is given the plain address of this member. Members are destroyed in reverse
    // order of declaration, so standing before statuses makes it outlive the collection.
    TOther other;
    std::vector<std::shared_ptr<TRespondentStatus>> held;
    TCampaignStatuses statuses;
};

TEST_F(AnswerColumnsTest, OneAnswerIdPerStatusInCollectionOrder) {
    const std::vector<int32_t> asked{10, 20, 30};
    const auto columns = statuses.AnswerColumns().Get(statuses, asked);
    ASSERT_EQ(columns->Count(), 3);
    EXPECT_EQ(ColumnOf(*columns, 10), (std::vector<int32_t>{101, Several, None}));
    EXPECT_EQ(ColumnOf(*columns, 20), (std::vector<int32_t>{201, None, 202}));
    EXPECT_EQ(ColumnOf(*columns, 30), (std::vector<int32_t>{None, None, None}));
    EXPECT_EQ(columns->Column(40), nullptr);

    // Found in order at once, out of order through the ids; the object must be the very status.
    int hint = 0;
    EXPECT_EQ(columns->Locate(7, held[0].get(), hint), 0);
    EXPECT_EQ(columns->Locate(3, held[1].get(), hint), 1);
    EXPECT_EQ(hint, 2);
    // The hint is 2, where id 5 stands, so the lookup goes through the ids, returns 0 and sets the
    // hint back to 1.
    EXPECT_EQ(columns->Locate(7, held[0].get(), hint), 0);
    EXPECT_EQ(hint, 1);
    EXPECT_EQ(columns->Locate(5, held[1].get(), hint), -1);
    EXPECT_EQ(columns->Locate(4, held[1].get(), hint), -1);
    TRespondentStatus lookalike(5);
    EXPECT_EQ(columns->Locate(5, &lookalike, hint), -1);
}

TEST_F(AnswerColumnsTest, KeptUntilAnyAnswerChanges) {
    const std::vector<int32_t> first{10};
    const std::vector<int32_t> second{20};
    const auto columns = statuses.AnswerColumns().Get(statuses, first);
    EXPECT_EQ(statuses.AnswerColumns().Get(statuses, first), columns);
    // Completing keeps what was taken.
    const auto both = statuses.AnswerColumns().Get(statuses, second);
    // Equal addresses show that the column of question 10 is shared, not rebuilt, although this
    // request named only question 20.
    EXPECT_EQ(both->Column(10), columns->Column(10));
    EXPECT_EQ(ColumnOf(*both, 20), (std::vector<int32_t>{201, None, 202}));

    // Each change of any status's answers takes them again.
    const auto after = [&](auto change) {
        change();
        return ColumnOf(*statuses.AnswerColumns().Get(statuses, first), 10);
    };
    EXPECT_EQ(after([&] { held[2]->Answers().Add(10, 104); }), (std::vector<int32_t>{101, Several, 104}));
    // With 102 gone, 103 is the only answer left, so the value turns from Several into that id.
    EXPECT_EQ(after([&] { held[1]->Answers().RemoveAnswer(102); }), (std::vector<int32_t>{101, 103, 104}));
    EXPECT_EQ(after([&] { held[0]->Answers().Clear(); }), (std::vector<int32_t>{None, 103, 104}));
    TQuestionAnswerValues replacement;
    replacement.Add(10, 109);
    EXPECT_EQ(after([&] { held[0]->Answers().Assign(replacement); }), (std::vector<int32_t>{109, 103, 104}));
    EXPECT_EQ(after([&] { held[0]->Answers() = TQuestionAnswerValues(); }), (std::vector<int32_t>{None, 103, 104}));
    // A status leaving the collection is no longer listed.
    EXPECT_EQ(after([&] { statuses.ExtractStatus("3"); }), (std::vector<int32_t>{None, 104}));
}

} // namespace
} // namespace oxbrow
