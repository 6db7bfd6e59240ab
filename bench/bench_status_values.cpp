// Numeric values of 100,000 respondent statuses for 20 questions (10 multiple-choice questions
// through the campaign's answer codes, 10 open numeric questions): the first pass computes and
// memoizes every value, the second finds them all in the memo. Items per second are values per
// second. Then sorting the 100,000 statuses by one question's answer text.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "items/DrawingItem.h"
#include "items/ItemFactoryViews.h"
#include "respondents/AnswerArrays.h"
#include "respondents/AnswerIntake.h"
#include "respondents/AnswerValues.h"
#include "respondents/Campaign.h"
#include "respondents/ObjectArray.h"
#include "respondents/RespondentStatus.h"
#include "respondents/StatusOrdering.h"
#include "respondents/StatusValues.h"
#include "survey/ExpressionContext.h"

namespace {

using namespace oxbrow;

// This count and QuestionCount size the data and also feed SetItemsProcessed, so the reported rate
// stays in step when either is changed.
constexpr int StatusCount = 100000;
constexpr int QuestionCount = 20;
// Keep this between 2 and 10. With 1, the two answers given to a multiple-choice question would
// coincide; above 10, the ids id * 10 + a would run into the next question's, as 100 * 10 + 10 is
// 1010, the text box of question 101.
constexpr int ChoicesPerQuestion = 4;

// The question and answer items of the benchmark survey (the page items' own classes are not
// needed: the getters go by class name and views).
class TBenchAnswer : public TDrawingItem, public IAnswerIdView {
public:
    TBenchAnswer(std::string className, int32_t id) : fClassName(std::move(className)), fID(id) {}
    std::string ClassName() const override { return fClassName; }
    std::unique_ptr<TDrawingItem> Clone() const override {
        return std::make_unique<TBenchAnswer>(fClassName, fID);
    }
    int32_t GetAnswerId() const override { return fID; }

private:
    std::string fClassName;
    int32_t fID;
};

class TBenchQuestion : public TDrawingItem, public IConditionQuestionItem {
public:
    TBenchQuestion(std::string className, int32_t id) : fClassName(std::move(className)), fID(id) {}
    std::string ClassName() const override { return fClassName; }
    // The copy is built from the class name and the id alone, so answers added with AddChild are
    // not carried over.
    std::unique_ptr<TDrawingItem> Clone() const override {
        return std::make_unique<TBenchQuestion>(fClassName, fID);
    }
    int32_t GetQuestionID() const override { return fID; }
    bool HasNumericValue() const override { return true; }
    bool IsComputedVariable() const override { return false; }
    bool HasAnswer(std::string_view) const override { return false; }

private:
    std::string fClassName;
    int32_t fID;
};

struct TBenchSurvey {
    // Questions get the ids 100 to 119, multiple-choice at even offsets and open numeric at odd
    // ones. An answer's id is its question's id times ten plus its position: question 102 has the
    // answers 1020 to 1023, question 103 has 1030 alone.
    TBenchSurvey() : codes(100, 100, true, false) {
        for (int q = 0; q < QuestionCount; ++q) {
            const int32_t id = 100 + q;
            const bool choice = q % 2 == 0;
            auto question = std::make_unique<TBenchQuestion>(
                choice ? "TMultipleChoiceQuestionItem" : "TOpenNumericQuestionItem", id);
            for (int a = 0; a < (choice ? ChoicesPerQuestion : 1); ++a) {
                const int32_t answerId = id * 10 + a;
                auto* answer =
                    new TBenchAnswer(choice ? "TMultipleChoiceAnswerItem" : "TTextBoxItem", answerId);
                question->AddChild(answer);
                answers.Add(IntToStr(answerId), answer);
                // The choice at position a is worth a + 1, so the answers 1020 to 1023 count as 1
                // to 4. Text boxes get no code, as their value comes from the text typed in.
                if (choice)
                    codes.Add(answerId, new TDoubleVal(a + 1), false);
            }
            // The plain pointers are taken before the move below empties question. They stay valid
            // when the vector owned grows, because that moves the unique_ptrs and not the items
            // they point to.
            items.push_back(question.get());
            questions.Add(IntToStr(id), question.get());
            owned.push_back(std::move(question));
        }
        campaign.SetAnswerCodeTable(&codes);
        for (int i = 0; i < StatusCount; ++i) {
            auto status = std::make_unique<TRespondentStatus>(i + 1);
            status->CampaignID = 7;
            for (int q = 0; q < QuestionCount; ++q) {
                const int32_t id = 100 + q;
                if (q % 2 == 0) {
                    // The two calls name neighbouring choices, wrapping round at the end: for i =
                    // 5 and question 102, (5 + 2) % 4 gives answer 1023 and (5 + 2 + 1) % 4 gives
                    // 1020.
                    SetAnswer(*status, id, id * 10 + (i + q) % ChoicesPerQuestion);
                    SetAnswer(*status, id, id * 10 + (i + q + 1) % ChoicesPerQuestion);
                } else {
                    // The text has a decimal comma: for i = 5 and question 103, (35 + 3) % 1000
                    // gives "38,5" under answer 1030.
                    SetOpenAnswer(*status, id, id * 10, IntToStr((i * 7 + q) % 1000) + ",5");
                }
            }
            statuses.push_back(std::move(status));
        }
    }

    // Declared before campaign, which is handed its address, so that it is constructed first and
    // destroyed last.
    TObjectArray codes;
    TCampaign campaign;
    TObjectCollection questions{0};
    TObjectCollection answers{0};
    std::vector<TDrawingItem*> items;
    std::vector<std::unique_ptr<TDrawingItem>> owned;
    std::vector<std::unique_ptr<TRespondentStatus>> statuses;
};

// Built on the first call and then shared by the benchmarks, memos included. They call it ahead of
// their timed loops, which keeps the construction out of the figures.
TBenchSurvey& Survey() {
    static TBenchSurvey survey;
    return survey;
}

double ValuePass(TBenchSurvey& survey) {
    double sum = 0;
    for (const auto& status : survey.statuses) {
        for (TDrawingItem* question : survey.items) {
            double value = 0;
            bool hasValue = false;
            int type = 0;
            // The return value decides whether the number counts. The sum itself has no meaning;
            // it gives the callers a result to pass to DoNotOptimize, so that the work cannot be
            // dropped.
            if (GetQuestionNumericValue(*status, question, survey.questions, survey.answers, &survey.campaign,
                                        false, value, hasValue, type))
                sum += value;
        }
    }
    return sum;
}

void BM_NumericValuesFirstPass(benchmark::State& state) {
    TBenchSurvey& survey = Survey();
    for (auto _ : state) {
        state.PauseTiming();
        // Without this clearing, the iterations after the first would time memo lookups instead of
        // computations. It runs with the timer paused, and a status may have no memo object yet.
        for (const auto& status : survey.statuses) {
            if (status->MemoizedResults() != nullptr)
                status->MemoizedResults()->Clear();
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(ValuePass(survey));
    }
    // One iteration covers 100,000 * 20 = 2,000,000 values.
    state.SetItemsProcessed(state.iterations() * StatusCount * QuestionCount);
}
BENCHMARK(BM_NumericValuesFirstPass)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NumericValuesMemoizedPass(benchmark::State& state) {
    TBenchSurvey& survey = Survey();
    // This untimed pass fills the memos, so the result does not depend on the first-pass benchmark
    // having run before, for instance when a filter selects this one alone.
    ValuePass(survey);
    for (auto _ : state)
        benchmark::DoNotOptimize(ValuePass(survey));
    state.SetItemsProcessed(state.iterations() * StatusCount * QuestionCount);
}
BENCHMARK(BM_NumericValuesMemoizedPass)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SortByAnswerText(benchmark::State& state) {
    TBenchSurvey& survey = Survey();
    TObjectCollection list(0);
    for (const auto& status : survey.statuses)
        list.Add(status->GetIDText(), status.get());
    int direction = 1;
    for (auto _ : state) {
        // The open numeric question 101: its answer 1010's text.
        SortRespondentStatuses(list, "TAnswerValue", 1010, direction);
        // Flipping between 1 and -1 makes each later iteration ask for the opposite order to the
        // one before, instead of sorting a list already in the wanted order.
        direction = -direction;
    }
    state.SetItemsProcessed(state.iterations() * StatusCount);
}
BENCHMARK(BM_SortByAnswerText)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
