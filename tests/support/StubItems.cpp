/*
 * Gives tests question and answer items that are set up through plain fields, and tables that find
 * them by the text of their id. A question's answers are gathered from its children at each call,
 * so one added with AddAnswer shows at once in HasAnswer and GetAnswers. The Answers table is
 * instead a snapshot, refilled by IndexAnswers.
 */
#include "tests/support/StubItems.h"

#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "styling/AttributeList.h"

namespace oxbrow {

namespace {

// A namespace-scope object registers the kinds during static initialisation, without a call from
// the tests.
const TItemKindRegistrar stubItemKinds{
    {"TQuestionItem", IsItemOf<TStubQuestionItem>},
    {"TAnswerItem", IsItemOf<TStubAnswerItem>},
};

} // namespace

TStubAnswerItem::TStubAnswerItem(std::string className, int32_t id, std::string_view name)
    : ID(id), fClassName(std::move(className)) {
    SetName(name);
}

std::unique_ptr<TDrawingItem> TStubAnswerItem::Clone() const {
    // The stored class name is passed on so that the copy reports the same one.
    auto copy = std::make_unique<TStubAnswerItem>(fClassName, ID, GetName());
    Assign(*copy);
    return copy;
}

TStubQuestionItem::TStubQuestionItem(std::string className, int32_t id, std::string_view name)
    : ID(id), fClassName(std::move(className)) {
    SetName(name);
}

std::unique_ptr<TDrawingItem> TStubQuestionItem::Clone() const {
    auto copy = std::make_unique<TStubQuestionItem>(fClassName, ID, GetName());
    Assign(*copy);
    return copy;
}

bool TStubQuestionItem::HasAnswer(std::string_view answerIDText) const {
    return GetAnswers()->ContainsKey(answerIDText);
}

std::unique_ptr<TObjectCollection> TStubQuestionItem::GetAnswers() const {
    auto answers = std::make_unique<TObjectCollection>(0);
    for (int i = 0; i < ChildCount(); ++i) {
        // Children of other classes are skipped. The key is the id as text, so the answer with id
        // 12 is found under "12".
        if (auto* answer = dynamic_cast<TStubAnswerItem*>(GetChild(i)))
            answers->Add(IntToStr(answer->ID), answer);
    }
    return answers;
}

void TStubQuestionItem::CollectSelectableAnswers(TObjectCollection& target) const {
    const auto answers = GetAnswers();
    target.AddAll(*answers);
}

// Types 8, 9 and 12 depend on the question's flags and the others are accepted; an open
// qualitative question, for instance, refuses type 8.
bool TStubQuestionItem::SupportsFieldViewType(uint8_t type) const {
    if (type == 9)
        return Numeric;
    if (type == 12)
        return Date;
    if (type == 8)
        return Qualitative && !Open;
    return true;
}

TDrawingItem* TStubQuestionItem::GetSource(int position) const {
    // The sign is checked before the cast, which would turn -1 into a huge index.
    return position >= 0 && position < SourceCount() ? Sources[static_cast<size_t>(position)] : nullptr;
}

TStubAnswerItem& TStubQuestionItem::AddAnswer(std::string className, int32_t id, std::string_view name) {
    auto answer = std::make_unique<TStubAnswerItem>(std::move(className), id, name);
    // The reference is taken before release() empties the pointer.
    TStubAnswerItem& result = *answer;
    AddChild(answer.release());
    return result;
}

void TStubQuestionItem::AddAttributeTo(TDrawingItem& item, std::unique_ptr<TAttribute> attribute) {
    item.Attributes().AddAttribute(std::move(attribute));
}

TStubItemTables::TStubItemTables() = default;

TStubItemTables::~TStubItemTables() = default;

TStubQuestionItem& TStubItemTables::Add(std::unique_ptr<TStubQuestionItem> question) {
    TStubQuestionItem& result = *question;
    // The table gets the plain pointer and fQuestions the ownership; moving the unique_ptr leaves
    // the question at the same address, so the entry and the returned reference stay valid.
    Questions.Add(IntToStr(question->ID), question.get());
    fQuestions.push_back(std::move(question));
    return result;
}

TStubQuestionItem& TStubItemTables::AddQuestion(std::string className, int32_t id, std::string_view name) {
    return Add(std::make_unique<TStubQuestionItem>(std::move(className), id, name));
}

void TStubItemTables::IndexAnswers() {
    // Clearing first lets this be called again after more answers are added.
    Answers.Clear();
    for (const auto& question : fQuestions) {
        for (int i = 0; i < question->ChildCount(); ++i) {
            if (auto* answer = dynamic_cast<TStubAnswerItem*>(question->GetChild(i)))
                Answers.Add(IntToStr(answer->ID), answer);
        }
    }
}

} // namespace oxbrow
