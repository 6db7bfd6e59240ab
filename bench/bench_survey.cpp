// Saving and loading a survey document of 200 pages of 10 single-choice questions each (every
// question with a text and four option buttons) in the tag form. The bytes-per-second figure is the size of
// the document stream.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Commun/AnsiCoder.h"
#include "Commun/ModelObject.h"
#include "Commun/Multilangues.h"
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "Commun/Stream.h"
#include "Commun/ValueStream.h"
#include "items/AnswerItems.h"
#include "items/QuestionFamilies.h"
#include "styling/AttributeList.h"
#include "styling/TextAttributes.h"
#include "survey/Survey.h"
#include "survey/SurveyLanguages.h"
#include "survey/SurveyLogic.h"

namespace {

using namespace oxbrow;

// With the two counts below this makes 200 * 10 = 2,000 questions and 2,000 * 4 = 8,000 answers.
constexpr int PageCount = 200;
constexpr int QuestionsPerPage = 10;
constexpr int AnswersPerQuestion = 4;
constexpr int BufferSize = 65536;

// A question or answer with its name, rectangle and a text of the two languages in place of the
// text attribute its class comes with.
template <class T> T* NewTextItem(TSurvey& survey, const std::string& name, const std::string& text) {
    // The caller gets a raw pointer and hands it on to AddChild. T needs a default constructor,
    // Name, Rect and Attributes().
    auto* item = new T;
    item->Name = name;
    item->Rect = {10, 20, 300, 60};
    auto attribute = std::make_unique<TTextAttribute>();
    attribute->ID = survey.NewTextID();
    attribute->PlainText().mSetStringList("1", {text});
    attribute->PlainText().mSetStringList("2", {text + " (en)"});
    // The old attribute is removed before the new one is added, so the lookup can only meet the
    // one the class came with. A negative index means there was none.
    if (const int at = item->Attributes().IndexOf("TTextAttribute"); at >= 0) {
        item->Attributes().Delete(at);
    }
    item->Attributes().AddAttribute(std::move(attribute));
    return item;
}

std::unique_ptr<TSurvey> MakeSurvey() {
    auto survey = std::make_unique<TSurvey>();
    survey->Name = "Benchmark survey";
    // The literal is split because a hex escape takes in the hex digits that follow it, and the
    // "a" of "ais" is one.
    survey->AddLanguage(survey->NewLanguageID(), "fr", nullptr, "Fran\xE7" "ais");
    survey->AddLanguage(survey->NewLanguageID(), "en", nullptr, "English");
    for (int p = 0; p < PageCount; ++p) {
        auto node = std::make_unique<TSurveyLogicPage>();
        node->ID = 100 + p;
        // Questions hang under the page item's first child, so a new TSurveyLogicPage must already
        // have one.
        TDrawingItem& top = *node->PageItem()->GetChild(0);
        for (int q = 0; q < QuestionsPerPage; ++q) {
            // Question names run on across the pages: page 3, question 4 is "Q34". Answer names
            // start again at "A0" in each question.
            auto* question = NewTextItem<TSingleChoiceQuestionItem>(
                *survey, "Q" + IntToStr(p * QuestionsPerPage + q), "Quelle est votre r\xE9ponse ?");
            question->SetQuestionId(survey->NewQuestionID());
            for (int a = 0; a < AnswersPerQuestion; ++a) {
                auto* answer = NewTextItem<TOptionButtonItem>(*survey, "A" + IntToStr(a), "R\xE9ponse " + IntToStr(a));
                answer->SetAnswerId(survey->NewAnswerID());
                question->AddChild(answer);
            }
            top.AddChild(question);
        }
        // The key is made in a statement of its own because the order in which arguments are
        // evaluated is not fixed: inside the call, node could already be released when its ID is
        // read.
        const std::string key = IntToStr(node->ID);
        survey->LogicTree().ThenList().Add(key, node.release());
    }
    return survey;
}

TBytes Save(const TSurvey& survey) {
    TMemoryStream stream;
    {
        // The writers have a block of their own, so they are flushed and gone before the stream's
        // bytes are returned.
        TP_UTF8Writer values(stream, BufferSize);
        TAnsiEncodeWriter writer(values);
        survey.SaveToWriter(writer);
        writer.FlushBuffer();
    }
    return stream.Bytes();
}

void BM_SurveySave(benchmark::State& state) {
    const std::unique_ptr<TSurvey> survey = MakeSurvey();
    int64_t bytes = 0;
    for (auto _ : state) {
        const TBytes saved = Save(*survey);
        bytes += static_cast<int64_t>(saved.size());
        benchmark::DoNotOptimize(saved.data());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_SurveySave)->Unit(benchmark::kMillisecond);

void BM_SurveyLoad(benchmark::State& state) {
    // The temporary survey lives until Save has returned, and only the saved bytes are kept for
    // the loop.
    const TBytes saved = Save(*MakeSurvey());
    int64_t bytes = 0;
    for (auto _ : state) {
        // Filling the stream is part of the timed work, as are the construction and destruction of
        // the survey. The position must go back to 0 because writing leaves it at the end.
        TMemoryStream stream;
        stream.WriteBuffer(saved.data(), static_cast<int64_t>(saved.size()));
        stream.SetPosition(0);
        TP_UTF8Reader values(stream, BufferSize);
        TAnsiDecodeReader reader(values);
        TSurvey survey;
        survey.LoadFromReader(reader);
        bytes += static_cast<int64_t>(saved.size());
        benchmark::DoNotOptimize(survey.MT);
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_SurveyLoad)->Unit(benchmark::kMillisecond);

} // namespace
