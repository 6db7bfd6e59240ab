#pragma once
// The findings of the survey logic's check (TSurveyLogic::Validate): branches without a usable
// condition or without pages, navigation buttons that cannot work on the first or last pages,
// display conditions and jump links that refer to missing questions or pages, invalid random
// rotations, items the account may not use, and navigation pages holding forbidden items. Each
// finding has a code from 1 to 30, whose text is the interface language's resource text, and is
// blocking or not by its code.
#include <cstdint>
#include <string>

#include "Commun/ModelObject.h"
#include "Commun/StringList.h"

namespace oxbrow {

class TDrawingItem;
class TObjectCollection;
class TSurveyLogic;

enum TSurveyLogicErrorCode : uint8_t {
    sleConditionUndefined = 1,
    sleConditionInvalid = 2,
    sleNoPreviousButton = 3,
    sleNoNextButton = 4,
    slePreviousOnFirstPage = 5,
    sleNextOnLastPage = 6,
    sleNoCloseButton = 7,
    sleCloseNotAtEnd = 8,
    sleInvalidQuestionCondition = 9,
    sleNoCloseInRotation = 10, // not raised by the checks
    sleQuestionRotationSizes = 11,
    sleAnswerRotationSizes = 12,
    slePreviousInRotation = 13, // not raised by the checks
    sleProhibitedButton = 14,
    sleProhibitedProgressBar = 15,
    sleProhibitedQuestion = 16,
    sleRanksExceedItems = 17, // not raised by the checks
    sleLinkTargetInvalid = 18,
    sleLinkTargetItself = 19,
    sleLinkTargetNone = 20,
    sleImageConditionInvalid = 21,
    sleImageMissing = 22,
    sleBranchWithoutPage = 23,
    sleUploadForbidden = 24,
    sleDocumentForbidden = 25,
    sleDocumentMissing = 26,
    sleNextPageMissing = 27,
    sleEndBeforeLastPage = 28,
    sleNextPageWithSeveralQuestions = 29,
    sleEndWithSeveralQuestions = 30,
};

// Whether a finding of the code blocks (false for a code outside 1 .. 30).
bool IsBlockingSurveyLogicError(int code);
// The resource text of the code, beginning with " : "; empty for a code outside 1 .. 30.
std::string SurveyLogicErrorText(int code);

// One finding, owned by the list it is put in.
class TSurveyLogicError : public TModelObject {
public:
    TSurveyLogicError(uint8_t code, bool blocking, TSurveyLogic* node, TDrawingItem* item);
    std::string ClassName() const override;

    // The code's resource text.
    std::string GetText() const;

    uint8_t Code;
    bool Blocking;
    TSurveyLogic* Node; // the node the finding concerns, not owned
    TDrawingItem* Item; // the item concerned, or nullptr; not owned
    int32_t Extra = 0;
};

// What a whole check shares, from the root down.
struct TSurveyLogicCheck {
    // The survey's question items keyed by the decimal text of their id.
    const TObjectCollection& Questions;
    // Receives the findings (TSurveyLogicError), each under the empty key; should own them.
    TObjectCollection& Errors;
    // Pages that can come last / first add their id (decimal text).
    TStringList& LastPages;
    TStringList& FirstPages;
    // The pages a link may go to, keyed by page id text.
    const TObjectCollection& AllowedJumpTargets;
    // What the user account may not use.
    bool UploadsForbidden = false;
    bool DocumentsForbidden = false;
    // The language every link-to-document item must have a document in.
    std::string DocumentLanguage;
};

} // namespace oxbrow
