#pragma once
// Questions with their ids, for the tests of the items that live in a question or on a page.
#include <cstdint>
#include <memory>
#include <string_view>

#include "items/ItemFactory.h"
#include "items/QuestionItem.h"

namespace oxbrow {

inline std::unique_ptr<TQuestionItem> NewTestQuestion(int32_t id) {
    auto question = std::make_unique<TQuestionItem>();
    question->SetQuestionId(id);
    return question;
}

// A question of the stored class, as the item factory makes it, without the children its
// constructor adds.
inline std::unique_ptr<TQuestionItem> NewTestQuestion(int32_t id, std::string_view className) {
    std::unique_ptr<TDrawingItem> item = CreateDrawingItem(className);
    auto* question = dynamic_cast<TQuestionItem*>(item.get());
    if (question == nullptr) {
        return nullptr;
    }
    item.release();
    std::unique_ptr<TQuestionItem> owned(question);
    owned->ClearChildren();
    owned->SetQuestionId(id);
    return owned;
}

} // namespace oxbrow
