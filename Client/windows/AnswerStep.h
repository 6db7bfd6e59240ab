#pragma once
// The answer step's pieces: reading the posted page (the navigation button, the answer fields and
// the uploaded files), writing the answers into a respondent status, checking them, and choosing the
// page to show next. Posted fields are name=value lines; a control's name is its class name, "X",
// the question id, "_" and the answer id.
#include <cstdint>
#include <string>
#include <string_view>

#include "Commun/StringList.h"

namespace oxbrow {

class TCampaign;
class TDrawingItem;
class TLinguisticOptions;
class TObjectCollection;
class TRespondentStatus;
class TSurveyLanguage;
class TSurveyLanguages;
class TSurveyLogicBranch;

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

// The posted value of a name=value line: everything after the first "=", at most 5000 characters.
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
// anchor and message. A maximum upload size of -1 (kilobytes) sets no limit.
bool ValidatePostedAnswers(const TStringList& posted, const TAnswerTables& tables, int32_t maxUploadSize,
                           TRespondentStatus& realStatus, TRespondentStatus& requestCopy, int32_t& messageID,
                           std::string& anchor, std::string& message);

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
