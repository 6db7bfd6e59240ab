/*
 * Builds page items and the buttons, links, pictures, conditions and rotations that hang on them.
 * The Add functions append to a parent, usually the container TopOf gives, and set one value on an
 * attribute the new item already has. The Put functions go through PutTestAttribute instead, so a
 * second call on the same item replaces the first setting.
 */
#include "tests/support/TestPages.h"

#include <string>

#include "Commun/Documents.h"
#include "items/ImageContainers.h"
#include "items/LinkButtons.h"
#include "items/PageBlocks.h"
#include "styling/ImageAttributes.h"
#include "styling/LogicAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/ValidationAttributes.h"
#include "survey/Expressions.h"
#include "survey/Filter.h"
#include "survey/Survey.h"
#include "survey/SurveyLogic.h"
#include "items/ItemSupport.h"
#include "tests/support/TestItemTables.h"
#include "tests/support/TestQuestions.h"

namespace oxbrow {

namespace {

// Hands the item to the parent and gives back a reference of its own type, taken before release()
// empties the pointer.
template <class T> T& Append(TDrawingItem& parent, std::unique_ptr<T> item) {
    T& result = *item;
    parent.AddChild(item.release());
    return result;
}

} // namespace

std::unique_ptr<TPageItem> NewTestPage(bool navigation) {
    return TPageItem::CreateForFormat(0, navigation);
}

TDrawingItem& TopOf(const TDrawingItem& page) {
    // The page must have its top container as first child, as pages from NewTestPage do.
    return *page.GetChild(0);
}

TQuestionItem& AddPageQuestion(TDrawingItem& parent, int32_t id, std::string_view className) {
    return Append(parent, NewTestQuestion(id, className));
}

TDrawingItem& AddPageButton(TDrawingItem& parent, int32_t actionCode) {
    TDrawingItem& button = AddTestItem(parent, "TButtonItem", 0, "");
    // AddTestItem clears children but not attributes, so the action attribute from the button's
    // constructor is still there to be set.
    FindAttr<TActionAttribute>(button, "TActionAttribute")->A = static_cast<uint8_t>(actionCode);
    return button;
}

TDrawingItem& AddPageLink(TDrawingItem& parent, int32_t targetPageID) {
    TDrawingItem& link = AddTestItem(parent, "TGotoItem", 0, "");
    FindAttr<TGotoPageAttribute>(link, "TGotoPageAttribute")->GTP = targetPageID;
    return link;
}

TMultipleImageContainerItem& AddImageArea(TDrawingItem& parent, int32_t imageID) {
    auto& area = Append(parent, std::make_unique<TMultipleImageContainerItem>(true));
    // The image id belongs to the picture inside the area, its first child, and not to the area
    // itself.
    FindAttr<TImageAttribute>(*area.GetChild(0), "TImageAttribute")->ImageId = imageID;
    return area;
}

TDrawingItem& AddDocumentLink(TDrawingItem& parent, std::string_view languageCode, TDocumentContainer& document) {
    TDrawingItem& link = AddTestItem(parent, "TDownloadDocumentItem", 0, "");
    FindAttr<TDocumentAttribute>(link, "TDocumentAttribute")->Document().Documents().Add(std::string(languageCode),
                                                                                        &document);
    return link;
}

TQuestionConditionAttribute& PutCondition(TDrawingItem& item, TExpression* token, bool active) {
    auto& condition = PutTestAttribute(item, std::make_unique<TQuestionConditionAttribute>());
    condition.A = active;
    // The filter takes the raw token over, so the caller must not delete it or put it in a second
    // condition.
    condition.GetFilter().Tokens().Add("a", token);
    return condition;
}

TRandomRotateChildAttribute& PutRotation(TDrawingItem& item, const TStringList& ids, bool active) {
    auto& rotation = PutTestAttribute(item, std::make_unique<TRandomRotateChildAttribute>());
    rotation.A = active;
    rotation.S = ids;
    return rotation;
}

void PutAnswerAction(TDrawingItem& question, int32_t action, bool active) {
    auto& attribute = PutTestAttribute(question, std::make_unique<TAnswerValidatesPageAttribute>());
    attribute.A = active;
    attribute.B = static_cast<uint8_t>(action);
}

std::unique_ptr<TExpression> ChosenAnswerToken(int32_t questionID, int32_t answerID) {
    auto expression = std::make_unique<TAnswerBoolExpression>();
    expression->SetQuestionID(questionID);
    expression->SetAnswerID(answerID);
    expression->Value = true;
    return expression;
}

TDrawingItem& AddSurveyPageItem(TSurvey& survey, std::string_view className) {
    auto page = std::make_unique<TSurveyLogicPage>();
    // The id follows from the number of nodes already in the list: the first page gets 10, and
    // with two nodes present the next gets 12.
    page->ID = 10 + survey.LogicTree().ThenList().Count();
    TDrawingItem& item = AddTestItem(TopOf(*page->PageItem()), std::string(className), 0, "");
    // The key is made before the Add call because release() there would leave page null.
    const std::string key = std::to_string(page->ID);
    survey.LogicTree().ThenList().Add(key, page.release());
    return item;
}

} // namespace oxbrow
