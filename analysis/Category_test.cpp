/*
 * Exercises the category rows of open-answer terms from the inside out: the sorted rows and their
 * copy, their saved text, the score of one respondent, and the scores stored for many. Most tests
 * start from PriceOrLateDelivery, a category with one row of a single term and one of two terms,
 * and use StatusWith to make respondents whose open terms are matched against rows. The last test
 * builds a classification question with its attributes and a survey of two campaigns, then reaches
 * the same scoring once through the survey and once through the attribute.
 */
#include "analysis/Category.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "Commun/ObjectForms.h"
#include "Commun/PropertyList.h"
#include "respondents/AnswerArrays.h"
#include "respondents/RespondentStatus.h"
#include "styling/AnalysisAttributes.h"
#include "survey/Survey.h"
#include "tests/support/TestItemTables.h"
#include "tests/support/TestQuestions.h"
#include "tests/support/TestSurveyStatuses.h"

namespace oxbrow {
namespace {

// A status that answered each question with one open answer (id: question id × 100 + 1) holding the terms
// given for it; the open texts are kept by answer id, as statuses keep them.
std::unique_ptr<TRespondentStatus> StatusWith(int32_t id,
                                              const std::vector<std::pair<int32_t, std::vector<std::string>>>& answers) {
    auto status = std::make_unique<TRespondentStatus>(id);
    for (const auto& [questionId, words] : answers) {
        AddTestOpenTerms(*status, questionId, words);
    }
    return status;
}

// The property list a category wrote.
struct TWrittenProperties : IEncodedSerializable {
    // Reading the saved form as a bare property list lets a test compare the text under "T"
    // itself, not just what a category makes of it.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override { Properties.SaveToWriter(writer); }
    void LoadFromReader(TAnsiDecodeReader& reader) override { Properties.LoadFromReader(reader); }
    TPropertyList Properties;
};

// The two-term row is added second but sorts first, "late" before "price".
TCategory PriceOrLateDelivery() {
    TCategory category;
    category.AddRow("price");
    category.AddRow("late$delivery");
    return category;
}

TEST(Category, RowsOfSeveralTermsKeepThemAndShowTheFirst) {
    TCategory category = PriceOrLateDelivery();
    category.AddRow("Cost");
    category.AddRow("price");
    // The double quotes keep the blank inside one term; without them the blank would separate too
    // and the row would hold "on", "time" and "slow".
    category.AddRow("\"on time\"$slow");
    ASSERT_EQ(category.Count(), 5);
    // Sorted without regard to case; equal rows accepted.
    EXPECT_EQ(category.GetRow(0), "Cost");
    EXPECT_EQ(category.GetRow(1), "late");
    EXPECT_EQ(category.GetRowTerms(1), (TStringList{"late", "delivery"}));
    EXPECT_EQ(category.GetRow(2), "on time");
    EXPECT_EQ(category.GetRowTerms(2), (TStringList{"on time", "slow"}));
    EXPECT_EQ(category.GetRow(3), "price");
    EXPECT_EQ(category.GetRow(4), "price");
    // A row of one term keeps no term list, which is how it is told from a row of several.
    EXPECT_TRUE(category.GetRowTerms(0).empty());
    EXPECT_THROW(category.GetRow(5), EListError);

    const std::unique_ptr<TCategory> copy = category.Clone();
    // The source is emptied before the copy is read, so the copy must hold rows and terms of its
    // own.
    category.Clear();
    EXPECT_EQ(copy->Count(), 5);
    EXPECT_EQ(copy->GetRowTerms(2), (TStringList{"on time", "slow"}));
}

TEST(Category, SaveFormWritesRowsOfSeveralTermsJoinedAndReadsThemBack) {
    TCategory category = PriceOrLateDelivery();
    // Inner quotes are doubled within a quoted term, so the second term reads as: say "ok".
    category.AddRow("\"on time\"$\"say \"\"ok\"\"\"");
    const std::string stored = EncodedObjectToText(category, 4096);
    TWrittenProperties written;
    EncodedObjectFromText(stored, written, 4096);
    // The lines follow the sorted order, not the order of adding. "delivery" needs no quotes,
    // while a blank or a quote inside a term calls for them, and the last line ends in CR LF too.
    EXPECT_EQ(written.Properties.GetString("T", "?"), "late$delivery\r\n\"on time\"$\"say \"\"ok\"\"\"\r\nprice\r\n");

    TCategory back;
    // This row must be gone after loading: three rows are expected, not four.
    back.AddRow("gone");
    EncodedObjectFromText(stored, back, 4096);
    ASSERT_EQ(back.Count(), 3);
    EXPECT_EQ(back.GetRow(1), "on time");
    EXPECT_EQ(back.GetRowTerms(1), (TStringList{"on time", "say \"ok\""}));
    EXPECT_EQ(EncodedObjectToText(back, 4096), stored);

    // No "T": no rows.
    EncodedObjectFromText("*,0", back, 4096);
    EXPECT_EQ(back.Count(), 0);
}

TEST(Category, ScoresARespondentByTheFirstMatchingRow) {
    const TCategory category = PriceOrLateDelivery();
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, std::vector<std::string>>> answers;
        int score;
    };
    const Case cases[] = {
        {"late and delivery", {{7, {"late", "delivery", "box"}}}, 1},
        {"price", {{7, {"cheap", "price"}}}, 1},
        {"late without delivery", {{7, {"late", "box"}}}, 0},
        {"terms spread over two sources", {{7, {"late"}}, {9, {"delivery"}}}, 1},
        {"terms of a question not listed", {{8, {"price"}}}, 0},
        {"no open answer", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto status = StatusWith(1, c.answers);
        // "x" does not read as an integer and is passed over. The terms of 7 and 9 are merged
        // before matching, so "late" from one and "delivery" from the other complete a row, while
        // "price" under 8 counts for nothing.
        EXPECT_EQ(CategoryScore(category, *status, {"7", "x", "9"}), c.score);
    }
}

TEST(Category, ClassifyKeepsScoresAboveZeroUnlessOverwritten) {
    TCategory category;
    category.AddRow("price");
    auto matching = StatusWith(1, {{7, {"price"}}});
    auto other = StatusWith(2, {{7, {"late"}}});
    auto unscored = StatusWith(3, {});
    const std::vector<TRespondentStatus*> statuses{matching.get(), other.get(), unscored.get()};

    // The result counts the statuses gone through, not the matches: 3, although one respondent
    // matches. The other two had no value, which reads as -1, so their 0 is stored.
    EXPECT_EQ(ClassifyRespondents(category, statuses, 55, false, {"7"}), 3);
    EXPECT_EQ(matching->NumericValues().GetValue(55), 1);
    EXPECT_EQ(other->NumericValues().GetValue(55), 0);
    EXPECT_EQ(unscored->NumericValues().GetValue(55), 0);

    // The rows change: a status scored 1 keeps it without the flag; one scored 0 is scored again.
    category.Clear();
    category.AddRow("late");
    ClassifyRespondents(category, statuses, 55, false, {"7"});
    EXPECT_EQ(matching->NumericValues().GetValue(55), 1);
    EXPECT_EQ(other->NumericValues().GetValue(55), 1);
    ClassifyRespondents(category, statuses, 55, true, {"7"});
    EXPECT_EQ(matching->NumericValues().GetValue(55), 0);
    // The new score replaced the old one under id 55 instead of standing beside it.
    EXPECT_EQ(matching->NumericValues().Count(), 1);
}

TEST(Category, RefreshClassifiesEachAnswerWithACategoryThroughTheAttributes) {
    std::unique_ptr<TQuestionItem> owned = NewTestQuestion(40, "TClassificationQuestionItem");
    TQuestionItem& question = *owned;
    question.SetName("Q");
    auto questionSources = std::make_unique<TQuestionClassificationAttribute>();
    questionSources->SI = {"7"};
    PutTestAttribute(question, std::move(questionSources));
    for (const auto& [id, row] : {std::pair<int32_t, const char*>{41, "price"}, {42, "late$delivery"}}) {
        TAnswerItem& answer = AddTestAnswer(question, "TClassificationAnswerItem", id, "");
        auto classification = std::make_unique<TAnswerClassificationAttribute>();
        // The cast is made on a reference, so a category of another class would throw
        // std::bad_cast here rather than go on.
        dynamic_cast<TCategory&>(classification->Category()).AddRow(row);
        PutTestAttribute(answer, std::move(classification));
    }
    AddTestAnswer(question, "TClassificationAnswerItem", 43, ""); // its category has no row

    // The survey's statuses, in two campaigns.
    TSurvey survey;
    // Both respondents have id 1 and differ by campaign alone, so a mix-up between campaigns would
    // show in the scores.
    TRespondentStatus& first = AddTestStatus(survey, 1, StatusWith(1, {{7, {"late", "delivery"}}}));
    TRespondentStatus& second =
        AddTestStatus(survey, 2, StatusWith(1, {{7, {"price"}}, {9, {"late", "delivery"}}}));
    RefreshClassification(survey, question, false);
    EXPECT_EQ(first.NumericValues().GetValue(41), 0);
    EXPECT_EQ(first.NumericValues().GetValue(42), 1);
    EXPECT_EQ(second.NumericValues().GetValue(41), 1);
    // His "late" and "delivery" stand under question 9, which the question's source list leaves
    // out.
    EXPECT_EQ(second.NumericValues().GetValue(42), 0);
    // An empty category scores everybody 0.
    EXPECT_TRUE(second.NumericValues().Contains(43));
    EXPECT_EQ(second.NumericValues().GetValue(43), 0);

    // The attribute reaches the same classification through the installed engine.
    TObjectCollection collection(0);
    collection.Add("1", &first);
    const auto* classification = dynamic_cast<const TAnswerClassificationAttribute*>(
        question.GetChild(1)->Attributes().FindAttribute("TAnswerClassificationAttribute"));
    // With the earlier scores gone, the 1 expected below can come from the next call alone.
    first.NumericValues().Clear();
    EXPECT_EQ(classification->ClassifyRespondents(collection, "42", true, {"9", "7"}), 1);
    EXPECT_EQ(first.NumericValues().GetValue(42), 1);
    // Question 9 holds no terms of this respondent, so with the overwrite flag his 1 falls back to
    // 0.
    EXPECT_EQ(classification->ClassifyRespondents(collection, "42", true, {"9"}), 1);
    EXPECT_EQ(first.NumericValues().GetValue(42), 0);
}

} // namespace
} // namespace oxbrow
