/*
 * Creates items through the item factory and keeps questions and answers findable by id. Add and
 * AddQuestion fill the question table at once, while the answer table is filled only by
 * IndexAnswers, which has to run again after answers are added.
 */
#include "tests/support/TestItemTables.h"

#include <stdexcept>
#include <string>

#include "Commun/RunTimeText.h"
#include "tests/support/TestQuestions.h"

namespace oxbrow {

TDrawingItem& AddTestItem(TDrawingItem& parent, std::string_view className, int32_t id,
                          std::string_view name) {
    std::unique_ptr<TDrawingItem> item = CreateDrawingItem(className);
    // Children made by the constructor go before the caller adds any, so child positions and ids
    // are the test's own.
    item->ClearChildren();
    item->SetName(name);
    if (auto* answer = dynamic_cast<TAnswerItem*>(item.get()))
        answer->SetAnswerId(id);
    TDrawingItem& result = *item;
    parent.AddChild(item.release());
    return result;
}

TAnswerItem& AddTestAnswer(TDrawingItem& question, std::string_view className, int32_t id,
                           std::string_view name) {
    auto* answer = dynamic_cast<TAnswerItem*>(&AddTestItem(question, className, id, name));
    if (answer == nullptr)
        throw std::logic_error("not an answer class: " + std::string(className));
    return *answer;
}

TTestItemTables::TTestItemTables() = default;

TTestItemTables::~TTestItemTables() = default;

TQuestionItem& TTestItemTables::Add(std::unique_ptr<TQuestionItem> question) {
    TQuestionItem& result = *question;
    // The table gets the plain pointer and fQuestions the ownership; moving the unique_ptr does
    // not move the question, so the pointer stays good.
    Questions.Add(IntToStr(question->GetQuestionId()), question.get());
    fQuestions.push_back(std::move(question));
    return result;
}

TQuestionItem& TTestItemTables::AddQuestion(std::string_view className, int32_t id, std::string_view name) {
    auto question = NewTestQuestion(id, className);
    if (question == nullptr)
        throw std::logic_error("not a question class: " + std::string(className));
    question->SetName(name);
    return Add(std::move(question));
}

void TTestItemTables::IndexAnswers() {
    // Starting from an empty table lets the call be repeated without entering an answer twice.
    Answers.Clear();
    for (const auto& question : fQuestions) {
        for (int i = 0; i < question->ChildCount(); ++i) {
            if (auto* answer = dynamic_cast<TAnswerItem*>(question->GetChild(i)))
                Answers.Add(IntToStr(answer->GetAnswerId()), answer);
        }
    }
}

TQuestionItem& TTestItemTables::Question(int32_t id) const {
    // The id must be one already added, as the result is dereferenced straight away.
    return *dynamic_cast<TQuestionItem*>(Questions.FindByKey(IntToStr(id)));
}

} // namespace oxbrow
