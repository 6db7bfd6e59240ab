/*
 * Builds small item trees that stand for pages in tests of the survey logic. Each added item
 * becomes a child of the page's top container, and questions, buttons and image containers are
 * also noted in lists from which the Collect methods answer. The tree owns the items and the lists
 * only point at them, so a listed item must stay in the tree as long as the page is queried.
 */
#include "tests/support/FakeLogicPages.h"

#include "Commun/AnsiCoder.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"

namespace oxbrow {

namespace {

void CloneChildren(const TDrawingItem& source, TDrawingItem& target) {
    for (int i = 0; i < source.ChildCount(); ++i) {
        std::unique_ptr<TDrawingItem> child = source.GetChild(i)->Clone();
        // The pointer is released only after AddChild returns, so a child is still freed if adding
        // it raises. The other methods that add children keep the same order.
        target.AddChild(child.get());
        child.release();
    }
}

std::unique_ptr<TDrawingItem> MakeFakePage(int32_t, bool navigation) {
    return std::make_unique<TFakeLogicPageItem>(navigation);
}

} // namespace

std::unique_ptr<TDrawingItem> TFakeLogicItem::Clone() const {
    auto copy = std::make_unique<TFakeLogicItem>(fClassName);
    Assign(*copy);
    CloneChildren(*this, *copy);
    return copy;
}

TFakeLogicPageItem::TFakeLogicPageItem(bool navigation) : Navigation(navigation) {
    // Top() takes child 0 without a check, so this container must stay the page's first child.
    auto top = std::make_unique<TFakeLogicItem>("TTopContainerItem");
    AddChild(top.get());
    top.release();
}

std::unique_ptr<TDrawingItem> TFakeLogicPageItem::Clone() const {
    auto copy = std::make_unique<TFakeLogicPageItem>(Navigation);
    // The constructor has already added an empty top container. Without this call the copied one
    // would become child 1, and Top() would give the empty one.
    copy->ClearChildren();
    Assign(*copy);
    CloneChildren(*this, *copy);
    copy->ProgressItem = ProgressItem;
    copy->UploadQuestion = UploadQuestion;
    copy->DownloadDocument = DownloadDocument;
    copy->DocumentLanguage = DocumentLanguage;
    return copy;
}

void TFakeLogicPageItem::CollectQuestions(TObjectCollection& target) const {
    for (const auto& [key, question] : fQuestions) {
        target.Add(key, question);
    }
}

void TFakeLogicPageItem::CollectActionItems(TObjectCollection& target, int32_t actionCode) const {
    // A code without buttons gives an empty range, so nothing is added. Buttons that share a code
    // come out in the order they were added.
    const auto [first, last] = fActions.equal_range(actionCode);
    for (auto it = first; it != last; ++it) {
        target.Add("", it->second);
    }
}

void TFakeLogicPageItem::CollectMultipleImageContainers(TObjectCollection& target) const {
    for (TDrawingItem* container : fImageContainers) {
        target.Add("", container);
    }
}

void TFakeLogicPageItem::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetString("N", Name);
    properties.SaveToWriter(writer);
}

void TFakeLogicPageItem::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    Name = properties.GetString("N", "");
}

TDrawingItem& TFakeLogicPageItem::AddItem(const std::string& className) {
    auto item = std::make_unique<TFakeLogicItem>(className);
    Top().AddChild(item.get());
    return *item.release();
}

TDrawingItem& TFakeLogicPageItem::AddQuestion(int32_t questionID) {
    TDrawingItem& question = AddItem("TQuestionItem");
    question.D = questionID;
    fQuestions.emplace_back(IntToStr(questionID), &question);
    return question;
}

TDrawingItem& TFakeLogicPageItem::AddButton(int32_t actionCode) {
    TDrawingItem& button = AddItem("TFakeButton");
    fActions.emplace(actionCode, &button);
    return button;
}

TFakeImageContainer& TFakeLogicPageItem::AddImageContainer() {
    // Built here and not through AddItem, which makes plain items that lack the image view.
    auto container = std::make_unique<TFakeImageContainer>();
    Top().AddChild(container.get());
    fImageContainers.push_back(container.get());
    return *container.release();
}

std::unique_ptr<TDrawingItem> TFakeImageContainer::Clone() const {
    auto copy = std::make_unique<TFakeImageContainer>();
    Assign(*copy);
    copy->AllImages = AllImages;
    copy->ConditionsValid = ConditionsValid;
    return copy;
}

std::unique_ptr<TAttribute> TFakeConditionAttribute::Clone() const {
    auto copy = std::make_unique<TFakeConditionAttribute>();
    copy->Active = Active;
    std::unique_ptr<TFilter> filter = Filter.Clone();
    // The copy's Filter is a member with its own token list, so the cloned tokens are moved over
    // one by one. Taking index 0 each time keeps their order and shortens the source until the
    // loop ends.
    while (filter->Tokens().Count() > 0) {
        // The key is read in its own statement because the extraction removes the entry, and the
        // order in which call arguments are evaluated is not fixed.
        std::string key = filter->Tokens().KeyAt(0);
        copy->Filter.Tokens().Add(std::move(key), filter->Tokens().ExtractAt(0));
    }
    return copy;
}

TFakeLogicPageMakerScope::TFakeLogicPageMakerScope() : fPrevious(SetLogicPageItemMaker(MakeFakePage)) {}

TFakeLogicPageMakerScope::~TFakeLogicPageMakerScope() {
    SetLogicPageItemMaker(fPrevious);
}

} // namespace oxbrow
