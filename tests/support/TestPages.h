#pragma once
// Real page items for the tests of what reads pages through the survey logic's views: a page of
// the default format, and the questions, buttons, links, picture areas and document links that
// the logic's checks look for, with the attributes they read.
#include <cstdint>
#include <memory>
#include <string_view>

#include "Commun/StringList.h"
#include "items/PageItem.h"
#include "items/QuestionItem.h"

namespace oxbrow {

class TDocumentContainer;
class TExpression;
class TMultipleImageContainerItem;
class TQuestionConditionAttribute;
class TRandomRotateChildAttribute;
class TSurvey;

// A page of format 0 with its empty top container (a navigation page: page type 1).
std::unique_ptr<TPageItem> NewTestPage(bool navigation = false);
// The top container of a page item (its first child).
TDrawingItem& TopOf(const TDrawingItem& page);

// A question of the stored class without its constructor's children, appended to the parent.
TQuestionItem& AddPageQuestion(TDrawingItem& parent, int32_t id, std::string_view className = "TQuestionItem");
// A picture button whose action attribute has the code (0 previous, 1 next, 2 close, 3 print).
TDrawingItem& AddPageButton(TDrawingItem& parent, int32_t actionCode);
// A go-to link to the page id (-1: none).
TDrawingItem& AddPageLink(TDrawingItem& parent, int32_t targetPageID);
// A multiple-image area holding one picture of the image id (-1: no picture set).
TMultipleImageContainerItem& AddImageArea(TDrawingItem& parent, int32_t imageID);
// A document link whose document exists in the one language, as the container (owned by the
// caller, as the survey's document store owns them).
TDrawingItem& AddDocumentLink(TDrawingItem& parent, std::string_view languageCode, TDocumentContainer& document);

// The item's display condition, active or not, holding the one token (owned by the filter).
TQuestionConditionAttribute& PutCondition(TDrawingItem& item, TExpression* token, bool active = true);
// The item's random rotation over the listed ids.
TRandomRotateChildAttribute& PutRotation(TDrawingItem& item, const TStringList& ids, bool active = true);
// The question's answer action (1 next page, 2 end of the survey).
void PutAnswerAction(TDrawingItem& question, int32_t action, bool active = true);

// A condition token that holds when the respondent chose the answer of the question.
std::unique_ptr<TExpression> ChosenAnswerToken(int32_t questionID, int32_t answerID);

// A new page of the survey's logic tree (id 10, 11, ... in order of adding) whose top container holds
// a new item of the class; the item is returned.
TDrawingItem& AddSurveyPageItem(TSurvey& survey, std::string_view className);

} // namespace oxbrow
