#pragma once
// What the survey logic reads of the page items that its page nodes hold, and of a few item and
// attribute classes on those pages. The page item model implements these views: TPageItem
// implements ILogicPageItem and installs the maker of new page items; TMultipleImageContainerItem
// implements IMultipleImageContainerView; each attribute class named below implements its view.
// The logic finds an attribute under its class-name key in the item's attribute list and reads it
// through its view; an attribute under the key that does not implement the view counts as missing.
#include <cstdint>
#include <memory>
#include <string_view>

namespace oxbrow {

class TDrawingItem;
class TFilter;
class TObjectCollection;

// The action codes of buttons and links (TActionAttribute).
enum TLogicActionCode : int32_t {
    lacPreviousPage = 0,
    lacNextPage = 1,
    lacClose = 2,
    lacPrint = 3,
};

// A page item (TPageItem): its first child is its top container.
class ILogicPageItem {
public:
    // The top container, or a multi-column container in it, holds a progress bar or progress
    // percentage item.
    virtual bool HasProgressItem() const = 0;
    // Adds every question of the page, in tree order, keyed by the decimal text of its question id;
    // with ownAnswersOnly only the questions whose answers are their own.
    virtual void CollectQuestions(TObjectCollection& target, bool ownAnswersOnly) const = 0;
    // Adds every item of the page whose action attribute has the action code.
    virtual void CollectActionItems(TObjectCollection& target, int32_t actionCode) const = 0;
    // Adds every multiple-image container of the page.
    virtual void CollectMultipleImageContainers(TObjectCollection& target) const = 0;
    // The top container holds a file-upload question.
    virtual bool HasUploadQuestion() const = 0;
    // The top container, or a container in it, holds a link-to-document item.
    virtual bool HasDownloadDocument() const = 0;
    // Every link-to-document item of the page has its document in the language.
    virtual bool HasDocumentsInLanguage(std::string_view languageCode) const = 0;

protected:
    ~ILogicPageItem() = default;
};

// TMultipleImageContainerItem.
class IMultipleImageContainerView {
public:
    // The container holds at least one image and every image has an image id.
    virtual bool HasAllImages() const = 0;
    // No image's active display condition is invalid for the question table (TFilter.IsValidFor,
    // which parses the conditions).
    virtual bool AreImageConditionsValid(const TObjectCollection& questions) = 0;

protected:
    ~IMultipleImageContainerView() = default;
};

// TRandomRotateChildAttribute: random rotation of the children of a container or question.
class IRandomRotateChildView {
public:
    virtual bool IsActive() const = 0; // A
    // The answers (or a combo question's options) of the question may rotate: all the same size.
    virtual bool CanRotateAnswers(const TDrawingItem& question) const = 0;
    // For the attribute of a page's top container: drops from the attribute's list the entries that
    // are no longer children, then whether all listed items have the same size.
    virtual bool CanRotateQuestions(const TDrawingItem& pageItem) = 0;

protected:
    ~IRandomRotateChildView() = default;
};

// TAnswerValidatesPageAttribute: an answer of the question acts on the page.
class IAnswerValidatesPageView {
public:
    virtual bool IsActive() const = 0;     // A
    virtual int32_t GetAction() const = 0; // B: 1 go to the next page, 2 end the survey

protected:
    ~IAnswerValidatesPageView() = default;
};

// TQuestionConditionAttribute: the display condition of a question.
class IQuestionConditionView {
public:
    virtual bool IsActive() const = 0; // A
    virtual TFilter& GetFilter() = 0;

protected:
    ~IQuestionConditionView() = default;
};

// TGotoPageAttribute: the page a button or link goes to.
class IGotoPageView {
public:
    virtual int32_t GetTargetPageID() const = 0; // GTP, -1 for none

protected:
    ~IGotoPageView() = default;
};

// A new page item of the page format, holding one empty top container; the flag marks a
// navigation page (TPageItem.CreateForFormat).
using TLogicPageItemMaker = std::unique_ptr<TDrawingItem> (*)(int32_t pageFormat, bool navigation);

// Installs the maker of new page items and returns the one installed before (nullptr: none).
TLogicPageItemMaker SetLogicPageItemMaker(TLogicPageItemMaker maker);
// Whether a maker is installed.
bool HasLogicPageItemMaker();
// A new page item of the page format; Exception "No page item class is installed for the survey
// logic" while no maker is installed.
std::unique_ptr<TDrawingItem> CreateLogicPageItem(int32_t pageFormat, bool navigation);

} // namespace oxbrow
