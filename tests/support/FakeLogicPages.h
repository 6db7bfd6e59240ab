#pragma once
// A stand-in for the page items that the survey logic holds and checks, for tests: a page item
// whose answers to the logic's questions are set by hand, plain items of any class name, the
// attributes the checks read, and a multiple-image container.
//
// The fake page's tag form is one property list {N}; its clone copies the name, the flags and the
// children, not the item lists.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "items/DrawingItem.h"
#include "styling/AttributeList.h"
#include "survey/Filter.h"
#include "survey/LogicPageViews.h"

namespace oxbrow {

// An item of the class name given ("TQuestionItem", "TProgressBarItem", ...); IsItemOfClass
// recognises it by its own name.
class TFakeLogicItem : public TDrawingItem {
public:
    explicit TFakeLogicItem(std::string className = "TFakeLogicItem") : fClassName(std::move(className)) {}
    std::string ClassName() const override { return fClassName; }
    std::unique_ptr<TDrawingItem> Clone() const override;

private:
    std::string fClassName;
};

class TFakeLogicPageItem : public TDrawingItem, public ILogicPageItem {
public:
    // With one empty top container.
    explicit TFakeLogicPageItem(bool navigation = false);
    std::string ClassName() const override { return "TFakeLogicPageItem"; }
    std::unique_ptr<TDrawingItem> Clone() const override;

    bool HasProgressItem() const override { return ProgressItem; }
    void CollectQuestions(TObjectCollection& target) const override;
    void CollectActionItems(TObjectCollection& target, int32_t actionCode) const override;
    void CollectMultipleImageContainers(TObjectCollection& target) const override;
    bool HasUploadQuestion() const override { return UploadQuestion; }
    bool HasDownloadDocument() const override { return DownloadDocument; }
    bool HasDocumentsInLanguage(std::string_view languageCode) const override {
        return DownloadDocument && DocumentLanguage == languageCode;
    }

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    TDrawingItem& Top() const { return *GetChild(0); }
    // Adds an item to the top container and gives it.
    TDrawingItem& AddItem(const std::string& className);
    // Adds a question (class TQuestionItem) to the top container and lists it under its id.
    TDrawingItem& AddQuestion(int32_t questionID);
    // Adds a button to the top container and lists it under its action code.
    TDrawingItem& AddButton(int32_t actionCode);
    // Adds a multiple-image container to the top container and lists it.
    class TFakeImageContainer& AddImageContainer();

    bool Navigation;
    bool ProgressItem = false;
    bool UploadQuestion = false;
    bool DownloadDocument = false;
    std::string DocumentLanguage; // the one language its documents have

private:
    std::vector<std::pair<std::string, TDrawingItem*>> fQuestions;
    std::multimap<int32_t, TDrawingItem*> fActions;
    std::vector<TDrawingItem*> fImageContainers;
};

class TFakeImageContainer : public TDrawingItem, public IMultipleImageContainerView {
public:
    std::string ClassName() const override { return "TMultipleImageContainerItem"; }
    std::unique_ptr<TDrawingItem> Clone() const override;
    bool HasAllImages() const override { return AllImages; }
    bool AreImageConditionsValid(const TObjectCollection&) override { return ConditionsValid; }

    bool AllImages = true;
    bool ConditionsValid = true;
};

// The attributes the checks read; none of them is stored.
class TFakeLogicAttribute : public TAttribute {
public:
    void SaveToWriter(TAnsiEncodeWriter&) const override {}
    void LoadFromReader(TAnsiDecodeReader&) override {}
    void WriteBinary(TP_UTF8Writer&) const override {}
    void ReadBinary(TP_UTF8Reader&) override {}
};

class TFakeRotateAttribute : public TFakeLogicAttribute, public IRandomRotateChildView {
public:
    std::string ClassName() const override { return "TRandomRotateChildAttribute"; }
    std::unique_ptr<TAttribute> Clone() const override {
        return std::make_unique<TFakeRotateAttribute>(*this);
    }
    bool IsActive() const override { return Active; }
    bool CanRotateAnswers(const TDrawingItem&) const override { return SameSizes; }
    bool CanRotateQuestions(const TDrawingItem&) override { return SameSizes; }

    bool Active = true;
    bool SameSizes = true;
};

class TFakeAnswerActionAttribute : public TFakeLogicAttribute, public IAnswerValidatesPageView {
public:
    std::string ClassName() const override { return "TAnswerValidatesPageAttribute"; }
    std::unique_ptr<TAttribute> Clone() const override {
        return std::make_unique<TFakeAnswerActionAttribute>(*this);
    }
    bool IsActive() const override { return Active; }
    int32_t GetAction() const override { return Action; }

    bool Active = true;
    int32_t Action = 1;
};

class TFakeConditionAttribute : public TFakeLogicAttribute, public IQuestionConditionView {
public:
    std::string ClassName() const override { return "TQuestionConditionAttribute"; }
    std::unique_ptr<TAttribute> Clone() const override;
    bool IsActive() const override { return Active; }
    TFilter& GetFilter() override { return Filter; }

    bool Active = true;
    TFilter Filter;
};

class TFakeGotoAttribute : public TFakeLogicAttribute, public IGotoPageView {
public:
    explicit TFakeGotoAttribute(int32_t target = -1) : Target(target) {}
    std::string ClassName() const override { return "TGotoPageAttribute"; }
    std::unique_ptr<TAttribute> Clone() const override { return std::make_unique<TFakeGotoAttribute>(*this); }
    int32_t GetTargetPageID() const override { return Target; }

    int32_t Target;
};

// Adds an attribute to the item and gives it.
template <class T, class... Args> T& AddFakeAttribute(TDrawingItem& item, Args&&... args) {
    auto attribute = std::make_unique<T>(std::forward<Args>(args)...);
    T& result = *attribute;
    item.Attributes().AddAttribute(std::move(attribute));
    return result;
}

// Installs the maker of fake pages (TFakeLogicPageItem) for its lifetime.
class TFakeLogicPageMakerScope {
public:
    TFakeLogicPageMakerScope();
    ~TFakeLogicPageMakerScope();
    TFakeLogicPageMakerScope(const TFakeLogicPageMakerScope&) = delete;
    TFakeLogicPageMakerScope& operator=(const TFakeLogicPageMakerScope&) = delete;

private:
    TLogicPageItemMaker fPrevious;
};

} // namespace oxbrow
