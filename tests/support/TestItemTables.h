#pragma once
// The survey's two item tables over real questions from the item factory, for the tests of what
// reads page items through their views (answer getters, field views, data views).
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "Commun/ObjectCollection.h"
#include "items/AnswerItems.h"
#include "items/QuestionItem.h"
#include "styling/AttributeList.h"

namespace oxbrow {

// Appends a new item of the stored class (without the children its constructor adds) to the
// parent, with the name; an answer also gets the id. Gives the new item.
TDrawingItem& AddTestItem(TDrawingItem& parent, std::string_view className, int32_t id,
                          std::string_view name);
// The same for an answer class.
TAnswerItem& AddTestAnswer(TDrawingItem& question, std::string_view className, int32_t id,
                           std::string_view name);

// Puts the attribute on the item in place of the one of its class the item has (if any); gives it.
template <class T> T& PutTestAttribute(TDrawingItem& item, std::unique_ptr<T> attribute) {
    T& result = *attribute;
    TAttributeList& list = item.Attributes();
    const int at = list.IndexOf(result.ClassName());
    if (at >= 0)
        list.Delete(at);
    list.AddAttribute(std::move(attribute));
    return result;
}

// Questions by question id, answers by answer id; the questions are owned here.
class TTestItemTables {
public:
    TTestItemTables();
    ~TTestItemTables();
    TQuestionItem& Add(std::unique_ptr<TQuestionItem> question);
    // A question of the stored class as the factory makes it, without its constructor's children.
    TQuestionItem& AddQuestion(std::string_view className, int32_t id, std::string_view name);
    // Puts every answer child of the questions into the answer table (call after adding answers).
    void IndexAnswers();
    TQuestionItem& Question(int32_t id) const;

    TObjectCollection Questions{0};
    TObjectCollection Answers{0};

private:
    std::vector<std::unique_ptr<TQuestionItem>> fQuestions;
};

} // namespace oxbrow
