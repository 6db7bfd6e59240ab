#pragma once
// How a respondent moves through a survey: the first, next and previous page, the position and
// progress shown on a page, the questions seen so far and the pages that may be a jump target.
// All are computed on demand on the survey's root branch from the logic tree, the respondent's
// answers and the respondent's rotation map; nothing of the path is stored.
//
// The path is the list of template page ids that CollectVisiblePages gives for the respondent
// (navigation pages are never on it). The logic works in template ids along the tree; page ids
// handed in and out are shown ids, mapped through the rotation map of the status (OI, SI) and the
// rotation groups of the root. -1 means no page. Errors of the conditions' evaluation propagate.
//
// Shuffling a rotation group reseeds the process-wide pseudo-random generator (Commun/Random.h)
// from the clock (Commun/DateTime.h, Now), so it changes every later draw.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Commun/StringList.h"

namespace oxbrow {

class TExpressionContext;
class TObjectCollection;
class TRandomRotatePages;
class TRespondentStatus;
class TSurveyLogicBranch;

// Draws a new order of the group's pages into S: the generator is seeded with the millisecond of
// the day of (now + the first template id as a number of days), then each position takes a pool
// element at a draw below the pool's size. EConvertError when the first template id is not an
// integer (the group is then unchanged). An empty T gives an empty S.
void ShuffleRandomRotatePages(TRandomRotatePages& group);

// The status is the respondent's (its rotation map is built here when it is empty); the context
// carries the same respondent, its campaign and the survey's question and answer tables.

// The first page of the respondent's path, mapped; -1 when the path is empty.
int32_t GetFirstPageID(TSurveyLogicBranch& root, TRespondentStatus& status,
                       const TExpressionContext& context);
// The page after the given one on the path; -1 after the last page. A page that is not on the
// path is followed by the first page.
int32_t GetNextPageID(TSurveyLogicBranch& root, int32_t pageID, TRespondentStatus& status,
                      const TExpressionContext& context);
// The page before the given one; -1 before the first page and for a page that is not on the path.
int32_t GetPreviousPageID(TSurveyLogicBranch& root, int32_t pageID, TRespondentStatus& status,
                          const TExpressionContext& context);
// The 1-based position of the page on the path: the number of steps back to the first page, plus
// one. The first page gives 1, a page that is not on the path 2. A rotation map that sends the
// walk round in circles stops it after as many steps as the path has pages.
int GetPagePosition(TSurveyLogicBranch& root, int32_t pageID, TRespondentStatus& status,
                    const TExpressionContext& context);

// Sets the percentage of a page that shows a progress indicator from the progress pages before
// it over the whole tree (not the path); leaves it unchanged for a page without indicator and for
// an id that is no page of the tree.
void GetProgressPercent(TSurveyLogicBranch& root, const TRespondentStatus& status, int32_t pageID,
                        int& percent);

// Appends to the output the ids (decimal texts) of the questions the respondent has been shown:
// the questions of the pages on the path, in order, up to the current page when asked and the
// status is not completed, and nothing of the path when the status has no answer date; a question
// with an active display condition only when the condition holds. Then the ids of every question
// of the table that is not rendered on a page. The page nodes are the tree's question pages keyed
// by page id (GetPages without navigation pages, as nodes). The output may hold repeats; the
// caller makes it a set when it needs one.
void GetSeenQuestionIDs(TSurveyLogicBranch& root, const TRespondentStatus& status,
                        const TExpressionContext& context, const TObjectCollection& pageNodes,
                        bool stopAtCurrentPage, TStringList& output);

// The page nodes of a tree (as GetSeenQuestionIDs takes them) with what it reads of them and of a
// question table that no respondent changes: a page's question ids, gathered the first time they
// are asked for, and the ids of the table's questions that are not rendered on a page. Holds
// references to both collections.
class TSeenQuestionIndex {
public:
    TSeenQuestionIndex(const TObjectCollection& pageNodes, const TObjectCollection& questions);

    const TObjectCollection& Questions() const { return fQuestions; }
    // The ids of the questions of the question page with that id; nullptr for no question page.
    const TStringList* PageQuestionIDs(const std::string& pageID) const;
    // The keys of the table's questions that are not rendered, in table order.
    const TStringList& UnrenderedQuestionIDs() const;

private:
    const TObjectCollection& fPageNodes;
    const TObjectCollection& fQuestions;
    mutable std::map<std::string, std::optional<TStringList>, std::less<>> fPageQuestions;
    mutable std::optional<TStringList> fUnrendered;
};

// The same through an index of the page nodes and of the context's question table.
void GetSeenQuestionIDs(TSurveyLogicBranch& root, const TRespondentStatus& status,
                        const TExpressionContext& context, const TSeenQuestionIndex& index,
                        bool stopAtCurrentPage, TStringList& output);

// A new collection, owned by the caller and holding no objects, whose keys are the ids of the
// question pages directly in the branch's then-list that belong to none of its rotation groups.
std::unique_ptr<TObjectCollection> GetPagesOutsideRotations(const TSurveyLogicBranch& branch);

} // namespace oxbrow
