/*
 * Answers each navigation question from scratch: the page lookups first collect the respondent's
 * path as template ids, then work on positions in it. An incoming shown id is unmapped to its
 * template id, its position is found, and the template id at the neighbouring position is mapped
 * back to a shown id. Progress ignores the path and counts flagged pages over the whole tree,
 * while seen questions turn the path into shown pages and read their questions through an index.
 * The rotation map in the status is the state these steps share, and the lookups that take a
 * changeable status may fill it.
 */
#include "survey/Navigation.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "Commun/DateTime.h"
#include "Commun/ObjectCollection.h"
#include "Commun/Random.h"
#include "Commun/RunTimeText.h"
#include "items/DrawingItem.h"
#include "respondents/RespondentStatus.h"
#include "respondents/RotationMap.h"
#include "styling/AttributeList.h"
#include "survey/ExpressionContext.h"
#include "survey/Filter.h"
#include "survey/LogicPageViews.h"
#include "survey/RandomRotatePages.h"
#include "survey/SurveyLogic.h"

namespace oxbrow {

namespace {

// The milliseconds since midnight of a date-time value (its fraction is the time of day, also
// before 1899-12-30).
uint32_t MillisecondOfDay(TDateTime value) {
    // The absolute value makes the fraction count forwards for negative dates too: -1.25 gives
    // 1.25 days, and the remainder after whole days is 21600000, or 06:00. Rounding comes before
    // the remainder, so a value that rounds up to a full day wraps to 0.
    const int64_t milliseconds = std::llround(std::fabs(value) * MSecsPerDay);
    return static_cast<uint32_t>(milliseconds % MSecsPerDay);
}

// The respondent's path: the template ids of the pages the respondent goes through, in order.
class TVisiblePath {
public:
    // The path is a snapshot: answers changed after construction do not alter it, so each public
    // call builds its own.
    TVisiblePath(TSurveyLogicBranch& root, const TExpressionContext& context) : fPath(0) {
        root.CollectVisiblePages(fPath, context);
    }

    int Count() const { return fPath.Count(); }
    // The position of the template id, or -1.
    int PositionOf(int32_t templateID) const { return fPath.IndexOf(IntToStr(templateID)); }
    int32_t TemplateAt(int position) const { return StrToInt(fPath.KeyAt(position)); }
    const std::string& KeyAt(int position) const { return fPath.KeyAt(position); }

private:
    TObjectCollection fPath;
};

// The shown id at a position of the path, or -1 outside it.
int32_t ShownAt(TSurveyLogicBranch& root, const TVisiblePath& path, int position, TRespondentStatus& status) {
    // Callers pass neighbouring positions unchecked and rely on this test: in a path of three
    // pages, the successor of the last has position 3 and gives -1.
    if (position < 0 || position >= path.Count()) {
        return -1;
    }
    return MapPageID(status, path.TemplateAt(position), root.RotationGroups());
}

int32_t PreviousOnPath(TSurveyLogicBranch& root, const TVisiblePath& path, int32_t pageID,
                       TRespondentStatus& status) {
    // Position 0 (nothing before it) and -1 (not on the path) both end here. With templates 11,
    // 12, 13 shown as 13, 11, 12, shown page 11 unmaps to 12, the template before it is 11, and
    // the result is 13.
    const int position = path.PositionOf(UnmapPageID(status, pageID));
    return position <= 0 ? -1 : ShownAt(root, path, position - 1, status);
}

// The shown id of a template id as text: its counterpart in SI when it is in OI, else itself.
std::string ShownText(const TRespondentStatus& status, const std::string& templateText) {
    // Unlike ShownAt, this only reads the map and never builds one, so a const status is enough;
    // with an empty map each id stands for itself.
    const TStringList& templates = status.RotationTemplatePages;
    const TStringList& shown = status.RotationShownPages;
    const auto found = std::find(templates.begin(), templates.end(), templateText);
    const auto position = static_cast<size_t>(found - templates.begin());
    return found == templates.end() || position >= shown.size() ? templateText : shown[position];
}

// Whether the question shows for the respondent: no active display condition, or one that holds.
bool PassesDisplayCondition(TModelObject* question, const TExpressionContext& context) {
    auto* item = dynamic_cast<TDrawingItem*>(question);
    if (item == nullptr) {
        return true;
    }
    auto* condition = dynamic_cast<IQuestionConditionView*>(
        item->Attributes().FindAttribute("TQuestionConditionAttribute"));
    if (condition == nullptr || !condition->IsActive()) {
        return true;
    }
    TFilter& filter = condition->GetFilter();
    // The filter is parsed again at each check, before it is evaluated.
    filter.Parse();
    return filter.Evaluate(context);
}

} // namespace

void ShuffleRandomRotatePages(TRandomRotatePages& group) {
    // Converted before the generator is seeded, so a first id that is no integer leaves the seed
    // untouched as well as the group. The other ids are never converted.
    const int32_t days = group.TemplateIDs.empty() ? 0 : StrToInt(group.TemplateIDs.front());
    SetRandSeed(MillisecondOfDay(Now() + days));
    TStringList pool = group.TemplateIDs;
    TStringList shuffled;
    shuffled.reserve(pool.size());
    for (size_t n = 0; n < group.TemplateIDs.size(); ++n) {
        const auto index = static_cast<size_t>(Random(static_cast<int32_t>(pool.size())));
        shuffled.push_back(pool[index]);
        // Removes the first entry equal to the drawn text, not necessarily the drawn index; equal
        // texts are interchangeable in the result. One entry leaves per pass, so the pool is never
        // empty at a draw.
        pool.erase(std::find(pool.begin(), pool.end(), shuffled.back()));
    }
    group.ShuffledIDs = std::move(shuffled);
}

int32_t GetFirstPageID(TSurveyLogicBranch& root, TRespondentStatus& status,
                       const TExpressionContext& context) {
    const TVisiblePath path(root, context);
    return ShownAt(root, path, 0, status);
}

int32_t GetNextPageID(TSurveyLogicBranch& root, int32_t pageID, TRespondentStatus& status,
                      const TExpressionContext& context) {
    const TVisiblePath path(root, context);
    // A page that is not on the path has position -1, so the first page follows it.
    const int position = path.PositionOf(UnmapPageID(status, pageID));
    return ShownAt(root, path, position + 1, status);
}

int32_t GetPreviousPageID(TSurveyLogicBranch& root, int32_t pageID, TRespondentStatus& status,
                          const TExpressionContext& context) {
    const TVisiblePath path(root, context);
    return PreviousOnPath(root, path, pageID, status);
}

int GetPagePosition(TSurveyLogicBranch& root, int32_t pageID, TRespondentStatus& status,
                    const TExpressionContext& context) {
    const TVisiblePath path(root, context);
    // Looked up before the walk, because this may build the rotation map that unmapping pageID
    // then depends on.
    const int32_t first = ShownAt(root, path, 0, status);
    // A sound map reaches the first page in fewer steps than the path has pages; a map whose
    // lists do not match could otherwise walk in circles.
    const int maxSteps = path.Count() + 1;
    int position = 1;
    // Stepping back from 12 on the path 10, 11, 12 visits 11 and 10 and ends with 3. A negative id
    // takes no step and gives 1.
    for (int32_t id = pageID; id != first && id >= 0 && position <= maxSteps; ++position) {
        id = PreviousOnPath(root, path, id, status);
    }
    return position;
}

void GetProgressPercent(TSurveyLogicBranch& root, const TRespondentStatus& status, int32_t pageID,
                        int& percent) {
    TObjectCollection nodes(0);
    root.CollectNodes(nodes, false);
    const std::string idText = IntToStr(pageID);
    // The flag is read from the node with this very id, whereas the position below is the place
    // where that page is shown; under rotation these can be different nodes.
    const auto* node = dynamic_cast<const TSurveyLogic*>(nodes.FindByKey(idText));
    if (node == nullptr || !node->ProgressFlag) {
        return;
    }
    int position = -1;
    for (int i = 0; i < nodes.Count() && position < 0; ++i) {
        if (ShownText(status, nodes.KeyAt(i)) == idText) {
            position = i;
        }
    }
    // Counts the flags of the tree's own nodes in front of that place. If no place shows the page,
    // position stays -1 and the count is 0.
    int before = 0;
    for (int i = 0; i < position; ++i) {
        const auto* earlier = dynamic_cast<const TSurveyLogic*>(nodes.ObjectAt(i));
        if (earlier != nullptr && earlier->ProgressFlag) {
            ++before;
        }
    }
    int total = 0;
    // Dividing by one less than the total lets the last flagged page reach 100: with four, one
    // page before gives 100 / 3 = 33. A total of 1 would divide by zero, hence the separate case.
    root.CountProgressPages(total);
    // c / (t - 1) * 100 cut to a whole number, in integers: in binary floating point some quotients
    // fall just below their whole value (29 / 50 * 100 gives 57.99...).
    percent = total <= 1 ? 0 : static_cast<int>(int64_t{before} * 100 / (total - 1));
}

// Both collections must outlive the index, and changes made to them after a first read do not
// reach the stored lists.
TSeenQuestionIndex::TSeenQuestionIndex(const TObjectCollection& pageNodes, const TObjectCollection& questions)
    : fPageNodes(pageNodes), fQuestions(questions) {}

const TStringList* TSeenQuestionIndex::PageQuestionIDs(const std::string& pageID) const {
    auto found = fPageQuestions.find(pageID);
    if (found == fPageQuestions.end()) {
        // An id without a question page is stored as an empty optional, so that it is not searched
        // again; a page without questions gives an empty list instead of nullptr.
        std::optional<TStringList> ids;
        if (const auto* page = dynamic_cast<const TSurveyLogicPage*>(fPageNodes.FindByKey(pageID))) {
            ids.emplace();
            page->GetQuestionIDs(*ids);
        }
        found = fPageQuestions.emplace(pageID, std::move(ids)).first;
    }
    // Map entries are never erased and do not move on insertion, so the pointer stays valid as
    // long as the index.
    return found->second ? &*found->second : nullptr;
}

const TStringList& TSeenQuestionIndex::UnrenderedQuestionIDs() const {
    if (!fUnrendered) {
        fUnrendered.emplace();
        for (int i = 0; i < fQuestions.Count(); ++i) {
            const auto* item = dynamic_cast<const TDrawingItem*>(fQuestions.ObjectAt(i));
            if (item != nullptr && !item->IsRendered()) {
                fUnrendered->push_back(fQuestions.KeyAt(i));
            }
        }
    }
    return *fUnrendered;
}

void GetSeenQuestionIDs(TSurveyLogicBranch& root, const TRespondentStatus& status,
                        const TExpressionContext& context, const TObjectCollection& pageNodes,
                        bool stopAtCurrentPage, TStringList& output) {
    // This index lasts for one call; for many respondents, pass a shared one to the other overload
    // to keep the gathered lists.
    const TSeenQuestionIndex index(pageNodes, context.Questions());
    GetSeenQuestionIDs(root, status, context, index, stopAtCurrentPage, output);
}

void GetSeenQuestionIDs(TSurveyLogicBranch& root, const TRespondentStatus& status,
                        const TExpressionContext& context, const TSeenQuestionIndex& index,
                        bool stopAtCurrentPage, TStringList& output) {
    const TVisiblePath path(root, context);
    const std::string currentPage = IntToStr(status.CurrentPage);
    TStringList seenPages;
    for (int i = 0; i < path.Count(); ++i) {
        std::string shown = ShownText(status, path.KeyAt(i));
        // Tested before the page is added, so the current page itself is left out: with 12 current
        // on the path 10, 11, 12, only 10 and 11 count. Both sides are shown ids.
        if (!status.HasAnswered && shown == currentPage && stopAtCurrentPage) {
            break;
        }
        if (status.AnswerDate.empty()) {
            break;
        }
        seenPages.push_back(std::move(shown));
    }

    const TObjectCollection& questions = context.Questions();
    for (const std::string& pageID : seenPages) {
        const TStringList* questionIDs = index.PageQuestionIDs(pageID);
        if (questionIDs == nullptr) {
            continue;
        }
        for (const std::string& questionID : *questionIDs) {
            // Ids a page lists but the table lacks are dropped here, before ObjectAt needs a valid
            // position.
            const int position = questions.IndexOf(questionID);
            if (position >= 0 && PassesDisplayCondition(questions.ObjectAt(position), context)) {
                output.push_back(questionID);
            }
        }
    }

    // Added whatever the path or the answer date, and without checking display conditions.
    const TStringList& unrendered = index.UnrenderedQuestionIDs();
    output.insert(output.end(), unrendered.begin(), unrendered.end());
}

std::unique_ptr<TObjectCollection> GetPagesOutsideRotations(const TSurveyLogicBranch& branch) {
    auto pages = std::make_unique<TObjectCollection>(0);
    const TObjectCollection& list = branch.ThenList();
    const TRandomRotatePagesCollec& groups = branch.RotationGroups();
    for (int i = 0; i < list.Count(); ++i) {
        // The cast passes over sub-branches and navigation pages, and pages inside a sub-branch
        // are not searched.
        const auto* page = dynamic_cast<const TSurveyLogicPage*>(list.ObjectAt(i));
        if (page == nullptr) {
            continue;
        }
        std::string idText = IntToStr(page->ID);
        bool rotated = false;
        for (int g = 0; g < groups.Count() && !rotated; ++g) {
            const TRandomRotatePages* group = groups.GroupAt(g);
            rotated = group != nullptr && std::find(group->TemplateIDs.begin(), group->TemplateIDs.end(),
                                                    idText) != group->TemplateIDs.end();
        }
        if (!rotated) {
            // Only the key is stored, so the branch's page nodes are not shared with the result.
            pages->Add(std::move(idText), nullptr);
        }
    }
    return pages;
}

} // namespace oxbrow
