// A survey page with two questions for the tests of a campaign's respondent list: "Colour" (10, a
// single choice with "Red", 101) and "Age" (12, an open numeric question with its box 121), and a
// data view that lists each status's "First Name Surname", Colour and "Age > Numeric value".
#pragma once

#include <memory>
#include <string_view>

#include "items/AnswerItems.h"
#include "items/ItemFactory.h"
#include "items/PageItem.h"
#include "items/QuestionItem.h"
#include "respondents/AnswerIntake.h"
#include "respondents/Campaign.h"
#include "respondents/DataView.h"
#include "respondents/FieldView.h"
#include "respondents/RespondentStatus.h"
#include "survey/Survey.h"
#include "survey/SurveyLogic.h"

namespace oxbrow {

namespace listquestions {

// A new item of the stored class without the children its constructor adds, appended to the parent.
inline TDrawingItem& Append(TDrawingItem& parent, std::string_view className, std::string_view name) {
    std::unique_ptr<TDrawingItem> item = CreateDrawingItem(className);
    item->ClearChildren();
    item->SetName(name);
    TDrawingItem& added = *item;
    parent.AddChild(item.release());
    return added;
}

} // namespace listquestions

inline void AddCampaignListQuestions(TSurvey& survey) {
    using listquestions::Append;
    auto page = std::make_unique<TSurveyLogicPage>(TPageItem::CreateForFormat(0, false));
    page->ID = 10;
    TDrawingItem& top = *page->PageItem()->GetChild(0);
    auto& colour = dynamic_cast<TQuestionItem&>(Append(top, "TSingleChoiceQuestionItem", "Colour"));
    colour.SetQuestionId(10);
    dynamic_cast<TAnswerItem&>(Append(colour, "TOptionButtonItem", "Red")).SetAnswerId(101);
    auto& age = dynamic_cast<TQuestionItem&>(Append(top, "TOpenNumericQuestionItem", "Age"));
    age.SetQuestionId(12);
    dynamic_cast<TAnswerItem&>(Append(age, "TTextBoxItem", "")).SetAnswerId(121);
    survey.LogicTree().ThenList().Add("10", page.release());
}

inline void ShowCampaignListColumns(TCampaign& campaign) {
    TDataView& view = campaign.DataView();
    view.Displayed.Clear();
    view.Displayed.Add("0", new TFieldView(fvtRespondent, 106, 0, 0));
    view.Displayed.Add("1", new TFieldView(fvtQuestion, 0, 10, 0));
    view.Displayed.Add("2", new TFieldView(fvtNumericValue, 0, 12, 0));
}

// The status chose "Red" and gave its age; it belongs to the campaign, as a status from the server does.
inline void AnswerCampaignListQuestions(TRespondentStatus& status, int32_t campaignID, std::string_view age) {
    status.CampaignID = campaignID;
    SetAnswer(status, 10, 101);
    SetOpenAnswer(status, 12, 121, age);
}

} // namespace oxbrow
