#pragma once
// The answer step's pieces: reading the posted page (the navigation button, the answer fields and
// the uploaded files), writing the answers into a respondent status, checking them, and choosing the
// page to show next. Posted fields are name=value lines; a control's name is its class name, "X",
// the question id, "_" and the answer id.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Commun/StringList.h"

namespace oxbrow {

class TAnswerItem;
class TAnswerStepIndex;
class TCampaign;
class TDrawingItem;
class TLinguisticOptions;
class TObjectCollection;
class TRespondentStatus;
class TSeenQuestionIndex;
class TSurveyLanguage;
class TSurveyLanguages;
class TSurveyLogicBranch;
struct TAnswerCheckResult;

// Navigation kinds.
enum TNavigationKind : uint8_t {
    nkPrevious = 0,
    nkNext = 1,
    nkFinish = 2,
    nkPrint = 3,
    nkGoto = 4,
    nkDocument = 5,
    nkNone = 255,
};

// The posted value of a name=value line: everything after the first "=", at most 5000 characters
// (a text area's CR LF counting as one), never cut inside a character.
std::string ReadPostedValue(std::string_view line);

// The kind of the first navigation field with a value (previous, next, finish, print, document,
// go to), nkNone without one; the target is the document or page id (-1 when none).
uint8_t ReadNavigationButton(const TStringList& params, int32_t& target);

// The tables and the respondent's context that the step reads.
struct TAnswerTables {
    const TObjectCollection& Questions; // question items by decimal id
    const TObjectCollection& Answers;   // answer items by decimal id
    const TCampaign* Campaign;
    TSurveyLogicBranch* LogicRoot;
    const TLinguisticOptions* Options;
    // What the step reads of the two tables and the logic tree that no request changes, gathered
    // once for them; without it (or for other tables) the step gathers it on each call.
    const TAnswerStepIndex* Index = nullptr;
};

// A question of the table whose answer comes from a field of its own: a URL parameter (the hidden
// text's field), a rating (its container's field) or a single-choice picture question.
struct TOwnFieldQuestion {
    enum TKind : uint8_t { URLParameter, Rating, Picture };
    TDrawingItem* Question = nullptr;
    int32_t QuestionID = 0;
    TKind Kind = Picture;
    std::string Field;
    const TAnswerItem* Hidden = nullptr; // the URL parameter's hidden text
};

// The questions of the table that take an answer from a field of their own, in table order.
std::vector<TOwnFieldQuestion> CollectOwnFieldQuestions(const TObjectCollection& questions);

// Gathered once for a question table and a logic tree (the tables of an opened survey): the
// questions with fields of their own, and the tree's question pages with the ids of their
// questions. Read under the server's lock only.
class TAnswerStepIndex {
public:
    TAnswerStepIndex(const TObjectCollection& questions, TSurveyLogicBranch& logicRoot);
    ~TAnswerStepIndex();
    TAnswerStepIndex(const TAnswerStepIndex&) = delete;
    TAnswerStepIndex& operator=(const TAnswerStepIndex&) = delete;

    // Whether it was gathered for these tables.
    bool Serves(const TAnswerTables& tables) const;
    const std::vector<TOwnFieldQuestion>& OwnFieldQuestions() const { return fOwnFieldQuestions; }
    const TSeenQuestionIndex& SeenQuestions() const { return *fSeenQuestions; }

private:
    const TObjectCollection* fQuestions;
    const TSurveyLogicBranch* fLogicRoot;
    std::vector<TOwnFieldQuestion> fOwnFieldQuestions;
    std::unique_ptr<TObjectCollection> fPageNodes;
    std::unique_ptr<TSeenQuestionIndex> fSeenQuestions;
};

// Whether the question's enabled display condition (or its cascading question's when asked) holds
// for the status; true without one.
bool QuestionConditionHolds(const TDrawingItem& question, const TRespondentStatus& status, const TAnswerTables& tables,
                            bool useCascadingQuestion);
// Whether the question carries an enabled display condition.
bool HasEnabledCondition(const TDrawingItem& question);

// Writes the posted answers and files into the status (conditions settle on a copy first; a
// question hidden by its condition keeps its earlier answers) and gives the posted question ids in
// posting order. EConvertError for a choice field whose value is not an integer.
TStringList StorePostedAnswers(TRespondentStatus& status, const TStringList& params, const TObjectCollection& uploads,
                               const TAnswerTables& tables);

// Checks every posted question of the question table, in its order, against the request copy;
// copies valid uploads into the real status. The first invalid question gives the message id,
// anchor and message, and (when asked) the program's own words for its check (UTF-8), for a survey
// that gives no message. A maximum upload size of -1 (kilobytes) sets no limit.
bool ValidatePostedAnswers(const TStringList& posted, const TAnswerTables& tables, int32_t maxUploadSize,
                           TRespondentStatus& realStatus, TRespondentStatus& requestCopy, int32_t& messageID,
                           std::string& anchor, std::string& message, std::string* ownMessage = nullptr);

// The program's own words for a refused answer, in the interface language (UTF-8); empty for acNone.
std::string AnswerCheckText(const TAnswerCheckResult& check);

// The page to show next for the kind: the previous or next page of the respondent's path, the
// target of a go-to when it is a page outside every rotation group (else the current page), the
// first page for nkNone, 0 for any other kind.
int32_t ChooseNextPage(int32_t currentPage, uint8_t kind, TRespondentStatus& status, int32_t target,
                       const TAnswerTables& tables);

// The respondent's language: the first in list order whose condition holds (a language without
// condition always holds), else the default one; its key, or the default key.
TSurveyLanguage* GetRespondentLanguage(TSurveyLanguages& languages, const TRespondentStatus* status,
                                       const TAnswerTables& tables);
std::string GetRespondentLanguageKey(TSurveyLanguages& languages, const TRespondentStatus* status,
                                     const TAnswerTables& tables);

// Removes from the status's answered-question list every id neither posted nor shown to the
// respondent.
void PruneAnsweredQuestions(TRespondentStatus& status, const TStringList& posted, const TAnswerTables& tables);

} // namespace oxbrow
