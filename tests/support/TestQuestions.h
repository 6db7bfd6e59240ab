#pragma once
// A plain question item with its id, for the tests of the items that live in a question.
#include <cstdint>
#include <memory>

#include "items/QuestionItem.h"

namespace oxbrow {

inline std::unique_ptr<TQuestionItem> NewTestQuestion(int32_t id) {
    auto question = std::make_unique<TQuestionItem>();
    question->SetQuestionId(id);
    return question;
}

} // namespace oxbrow
