/*
 * Checks a survey's logic tree and gathers what it finds as entries in the error list of one
 * shared check object. Validation starts at a branch, which passes position flags down to the
 * nodes of its two lists and takes back whether a question page was found; question pages and
 * navigation pages then test their own items. Findings go through one helper that looks up whether
 * the code blocks, and a blocking finding turns a node's result false without stopping the
 * remaining checks. The list of questions, the allowed jump targets and the account limits are
 * read from the check object, so they must be filled in before the walk begins.
 */
#include "survey/SurveyLogicErrors.h"

#include <array>
#include <memory>

#include "Commun/ObjectCollection.h"
#include "Commun/ResourceTexts.h"
#include "Commun/RunTimeText.h"
#include "items/DrawingItem.h"
#include "styling/AttributeList.h"
#include "survey/Filter.h"
#include "survey/LogicPageViews.h"
#include "survey/SurveyLogic.h"

namespace oxbrow {

namespace {

// Whether each code 1 .. 30 blocks (entry n-1 for code n); the codes the checks never raise do not.
// clang-format off
constexpr std::array<bool, 30> BlockingCodes{
    true,  true,  false, false, true,  true,  false, false, true,  false, // 1 .. 10
    true,  true,  false, true,  true,  true,  false, true,  false, true,  // 11 .. 20
    true,  false, false, true,  true,  true,  true,  false, false, false, // 21 .. 30
};
// clang-format on

// Appends a finding of the code; gives whether it blocks.
bool AddFinding(TSurveyLogicCheck& check, TSurveyLogicErrorCode code, TSurveyLogic* node,
                TDrawingItem* item) {
    const bool blocking = IsBlockingSurveyLogicError(code);
    auto error = std::make_unique<TSurveyLogicError>(code, blocking, node, item);
    // The unique_ptr keeps the finding until Add has returned, so an exception there still frees
    // it. After the release the error list holds the pointer.
    check.Errors.Add("", error.get());
    error.release();
    return blocking;
}

// Gives nullptr both when the item has no attribute of that class name and when the attribute does
// not implement the view, so callers need a single null test.
template <class View> View* FindView(TDrawingItem& item, const char* className) {
    return dynamic_cast<View*>(item.Attributes().FindAttribute(className));
}

TDrawingItem* ItemAt(const TObjectCollection& items, int position) {
    return dynamic_cast<TDrawingItem*>(items.ObjectAt(position));
}

// The items of the page whose action attribute has the code. A print button prints whatever
// action it was stored with (new ones carry the next-page action): it is a print button only.
void CollectActions(const ILogicPageItem* page, TObjectCollection& target, int32_t actionCode) {
    // A light node or one without a page item arrives here as nullptr and leaves the target empty.
    if (page == nullptr) {
        return;
    }
    const auto isPrintButton = [](TModelObject* object) {
        const auto* item = dynamic_cast<const TDrawingItem*>(object);
        return item != nullptr && item->ClassName() == "TPrintButtonItem";
    };
    // Asked for the next-page action, only that code is searched and print buttons found under it
    // are dropped. Asked for print, all four codes are searched: under the first three only print
    // buttons are kept, under lacPrint everything is. A print button stored with the next-page
    // action is thus reported as print and never as next.
    for (const int32_t code : {lacPreviousPage, lacNextPage, lacClose, lacPrint}) {
        if (code != actionCode && actionCode != lacPrint) {
            continue;
        }
        TObjectCollection found(0);
        page->CollectActionItems(found, code);
        for (int i = 0; i < found.Count(); ++i) {
            // The print action's own items, and print buttons whatever their action; no print
            // button under another action.
            if (code == lacPrint || (actionCode == lacPrint) == isPrintButton(found.ObjectAt(i))) {
                target.Add("", found.ObjectAt(i));
            }
        }
    }
}

} // namespace

// Codes count from 1 and the table from 0. The range test comes first, so 0 or 31 gives false
// without touching the table.
bool IsBlockingSurveyLogicError(int code) {
    return code >= 1 && code <= static_cast<int>(BlockingCodes.size()) &&
           BlockingCodes[static_cast<size_t>(code - 1)];
}

// Uses the same one-based codes; a code outside the text table gives an empty string.
std::string SurveyLogicErrorText(int code) {
    const auto& texts = ResourceTexts().SurveyLogicErrors;
    if (code < 1 || code > static_cast<int>(texts.size())) {
        return {};
    }
    return texts[static_cast<size_t>(code - 1)];
}

TSurveyLogicError::TSurveyLogicError(uint8_t code, bool blocking, TSurveyLogic* node, TDrawingItem* item)
    : Code(code), Blocking(blocking), Node(node), Item(item) {}

std::string TSurveyLogicError::ClassName() const {
    return "TSurveyLogicError";
}

std::string TSurveyLogicError::GetText() const {
    return SurveyLogicErrorText(Code);
}

// ---------------------------------------------------------------------------------- branch

bool TSurveyLogicBranch::Validate(TSurveyLogicCheck& check, bool inFirstPosition, bool inLastPosition,
                                  bool& containsPage) {
    bool result = true;
    // An empty condition is reported as undefined and skips the validity test, so a branch gets at
    // most one finding about its condition.
    if (fCondition->Tokens().Count() == 0) {
        result = !AddFinding(check, sleConditionUndefined, this, nullptr);
    } else if (!fCondition->IsValidFor(check.Questions)) {
        result = !AddFinding(check, sleConditionInvalid, this, nullptr);
    }
    bool listContainsPage[2] = {false, false};
    const TObjectCollection* lists[2] = {fThenList.get(), fElseList.get()};
    for (int l = 0; l < 2; ++l) {
        const TObjectCollection& list = *lists[l];
        for (int i = 0; i < list.Count(); ++i) {
            TSurveyLogic* node = LogicNodeAt(list, i);
            if (node == nullptr) {
                continue;
            }
            // Either list may be the one a respondent follows, so both get a first and a last
            // position. With both flags set, a list of three nodes has node 0 first and node 2
            // last, and a single node is both. A nested branch hands the flags on to its own lists
            // in the same way.
            const bool first = inFirstPosition && i == 0;
            const bool last = inLastPosition && i == list.Count() - 1;
            // The child is validated whatever the result is so far, so one pass collects the
            // findings of the whole subtree.
            if (!node->Validate(check, first, last, listContainsPage[l])) {
                result = false;
            }
        }
    }
    // One list with a question page is enough. Navigation pages do not count, as they leave the
    // flag untouched.
    if (!listContainsPage[0] && !listContainsPage[1]) {
        AddFinding(check, sleBranchWithoutPage, this, nullptr);
    }
    // Only ever raised: a branch without a page leaves what earlier nodes of its list found.
    if (listContainsPage[0] || listContainsPage[1]) {
        containsPage = true;
    }
    return result;
}

// ---------------------------------------------------------------------------------- question page

bool TSurveyLogicPage::Validate(TSurveyLogicCheck& check, bool inFirstPosition, bool inLastPosition,
                                bool& containsPage) {
    bool result = true;
    // The result can only go from true to false here; a finding that does not block is recorded
    // and leaves it alone.
    const auto add = [&](TSurveyLogicErrorCode code, TDrawingItem* item) {
        if (AddFinding(check, code, this, item)) {
            result = false;
        }
    };
    // Without a page item both pointers are null: the button and question lists stay empty, and
    // the later steps that need the item test for null.
    TDrawingItem* pageItem = Light ? nullptr : PageItem();
    const ILogicPageItem* page = dynamic_cast<const ILogicPageItem*>(pageItem);

    // 1. Buttons and questions.
    TObjectCollection previousButtons(0);
    TObjectCollection nextButtons(0);
    TObjectCollection closeButtons(0);
    TObjectCollection questions(0);
    CollectActions(page, previousButtons, lacPreviousPage);
    CollectActions(page, nextButtons, lacNextPage);
    CollectActions(page, closeButtons, lacClose);
    if (page != nullptr) {
        page->CollectQuestions(questions, false);
    }

    // 2. Rotation of answers and actions of answers, question by question.
    bool goesToNextPage = false;
    // Both flags are read again after the loop: an answer that moves on stands in for a next
    // button, and one that ends the survey stands in for a close button.
    bool endsSurvey = false;
    for (int i = 0; i < questions.Count(); ++i) {
        TDrawingItem* question = ItemAt(questions, i);
        if (question == nullptr) {
            continue;
        }
        const auto* rotation = FindView<IRandomRotateChildView>(*question, "TRandomRotateChildAttribute");
        // The finding names the page item, not the question whose answers cannot be rotated.
        if (rotation != nullptr && rotation->IsActive() && !rotation->CanRotateAnswers(*question)) {
            add(sleAnswerRotationSizes, pageItem);
        }
        const auto* action = FindView<IAnswerValidatesPageView>(*question, "TAnswerValidatesPageAttribute");
        if (action == nullptr || !action->IsActive()) {
            continue;
        }
        // Only actions 1 and 2 matter here. Action 1 needs a page after this one and action 2
        // needs none, so each is reported, with its question, in the opposite position.
        if (action->GetAction() == 1) {
            goesToNextPage = true;
            if (inLastPosition) {
                add(sleNextPageMissing, question);
            }
        } else if (action->GetAction() == 2) {
            endsSurvey = true;
            if (!inLastPosition) {
                add(sleEndBeforeLastPage, question);
            }
        }
    }

    // 3. Answer actions on a page of several questions.
    if (goesToNextPage && questions.Count() > 1) {
        // Raised once per page, without an item, however many of its questions carry the action.
        add(sleNextPageWithSeveralQuestions, nullptr);
    }
    if (endsSurvey && questions.Count() > 1) {
        add(sleEndWithSeveralQuestions, nullptr);
    }

    // 4 to 7. Buttons against the page's position.
    if (inFirstPosition) {
        for (int i = 0; i < previousButtons.Count(); ++i) {
            add(slePreviousOnFirstPage, ItemAt(previousButtons, i));
        }
        // Several pages can be recorded: if the root's then-list starts with page 5 and its
        // else-list with page 9, both "5" and "9" are added.
        check.FirstPages.push_back(IntToStr(ID));
    }
    // The first and last tests are independent, so a lone page goes through both. If it has just a
    // next button and no answer action, it gets sleNextOnLastPage and sleNoCloseButton, but no
    // complaint about a missing previous button.
    if (inLastPosition) {
        for (int i = 0; i < nextButtons.Count(); ++i) {
            add(sleNextOnLastPage, ItemAt(nextButtons, i));
        }
        check.LastPages.push_back(IntToStr(ID));
        if (closeButtons.Count() == 0 && !endsSurvey) {
            add(sleNoCloseButton, nullptr);
        }
    }
    if (!inFirstPosition && previousButtons.Count() == 0) {
        add(sleNoPreviousButton, nullptr);
    }
    if (!inLastPosition) {
        if (nextButtons.Count() == 0 && !goesToNextPage) {
            add(sleNoNextButton, nullptr);
        }
        for (int i = 0; i < closeButtons.Count(); ++i) {
            add(sleCloseNotAtEnd, ItemAt(closeButtons, i));
        }
    }

    // 8. A question page.
    containsPage = true;

    // 9 to 11. The items directly in the top container.
    TDrawingItem* container = Light ? nullptr : TopContainer();
    // A container implies a page item, because it is that item's first child; the dereference of
    // pageItem below relies on this.
    if (container != nullptr) {
        for (int i = 0; i < container->ChildCount(); ++i) {
            TDrawingItem* item = container->GetChild(i);
            auto* condition = FindView<IQuestionConditionView>(*item, "TQuestionConditionAttribute");
            if (condition != nullptr && condition->IsActive() &&
                !condition->GetFilter().IsValidFor(check.Questions)) {
                add(sleInvalidQuestionCondition, item);
            }
        }
        // The same attribute class serves two purposes: on a question it rotates answers, on the
        // top container it rotates the questions, hence the other test.
        auto* rotation = FindView<IRandomRotateChildView>(*container, "TRandomRotateChildAttribute");
        if (rotation != nullptr && rotation->IsActive() && !rotation->CanRotateQuestions(*pageItem)) {
            add(sleQuestionRotationSizes, pageItem);
        }
        for (int i = 0; i < container->ChildCount(); ++i) {
            TDrawingItem* item = container->GetChild(i);
            const auto* link = FindView<IGotoPageView>(*item, "TGotoPageAttribute");
            if (link == nullptr) {
                continue;
            }
            const int32_t target = link->GetTargetPageID();
            // The order decides which finding is raised. On page 7, target -1 means no target, 7
            // is the page itself even if it is an allowed target, and 12 is looked up by its
            // decimal text "12".
            if (target == -1) {
                add(sleLinkTargetNone, item);
            } else if (target == ID) {
                add(sleLinkTargetItself, item);
            } else if (!check.AllowedJumpTargets.ContainsKey(IntToStr(target))) {
                add(sleLinkTargetInvalid, item);
            }
        }
    }

    // 12. Multiple images.
    if (page != nullptr) {
        TObjectCollection containers(0);
        page->CollectMultipleImageContainers(containers);
        for (int i = 0; i < containers.Count(); ++i) {
            TDrawingItem* item = ItemAt(containers, i);
            auto* images = dynamic_cast<IMultipleImageContainerView*>(item);
            if (images == nullptr) {
                continue;
            }
            // The two image tests are separate, so one container can get both findings.
            if (!images->HasAllImages()) {
                add(sleImageMissing, item);
            }
            if (!images->AreImageConditionsValid(check.Questions)) {
                add(sleImageConditionInvalid, item);
            }
        }
    }

    // 13, 14. What the account may use.
    if (page != nullptr) {
        if (check.UploadsForbidden && page->HasUploadQuestion()) {
            add(sleUploadForbidden, pageItem);
        }
        // A forbidden document and one missing in the check's language are independent findings,
        // and a page can get both.
        if (page->HasDownloadDocument()) {
            if (check.DocumentsForbidden) {
                add(sleDocumentForbidden, pageItem);
            }
            if (!page->HasDocumentsInLanguage(check.DocumentLanguage)) {
                add(sleDocumentMissing, pageItem);
            }
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------- navigation page

bool TSurveyLogicNavigationPage::Validate(TSurveyLogicCheck& check, bool, bool, bool&) {
    bool result = true;
    TDrawingItem* pageItem = Light ? nullptr : PageItem();
    const ILogicPageItem* page = dynamic_cast<const ILogicPageItem*>(pageItem);

    bool hasButton = false;
    for (const int32_t code : {lacPreviousPage, lacNextPage, lacClose, lacPrint}) {
        TObjectCollection buttons(0);
        CollectActions(page, buttons, code);
        // Any button of the four actions sets the flag, so the page gets one finding however many
        // buttons it holds.
        hasButton = hasButton || buttons.Count() > 0;
    }
    if (hasButton && AddFinding(check, sleProhibitedButton, this, pageItem)) {
        result = false;
    }

    // The flag is refreshed from the page item before it is read, as the stored value may be out
    // of date. Validation therefore changes the node.
    UpdateProgressFlag();
    if (ProgressFlag && AddFinding(check, sleProhibitedProgressBar, this, pageItem)) {
        result = false;
    }

    const TDrawingItem* container = Light ? nullptr : TopContainer();
    bool hasQuestion = false;
    // Looks only at direct children of the top container; a missing container ends the loop at
    // once.
    for (int i = 0; container != nullptr && i < container->ChildCount(); ++i) {
        hasQuestion = hasQuestion || IsItemOfClass(container->GetChild(i), "TQuestionItem");
    }
    if (hasQuestion && AddFinding(check, sleProhibitedQuestion, this, pageItem)) {
        result = false;
    }
    return result;
}

} // namespace oxbrow
