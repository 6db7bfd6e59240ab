// The analysis items of a survey: the values that computed result answers are made of.
#include <string>

#include "Commun/GlobalConst.h"
#include "Commun/RunTimeText.h"
#include "Commun/ThreadTexts.h"
#include "respondents/Campaign.h"
#include "respondents/RespondentStatus.h"
#include "survey/Survey.h"
#include "survey/SurveyLogic.h"

namespace oxbrow {

namespace {

// A stored date as shown: "-" when the text is empty after trimming.
std::string ShownDate(const std::string& compact) {
    return Trim(compact).empty() ? std::string("-") : CompactToDisplay(compact);
}

std::string WithoutLineBreaks(std::string text) {
    std::erase_if(text, [](char c) { return c == '\n' || c == '\r'; });
    return text;
}

} // namespace

std::string TSurvey::GetDerivedDataValue(int kind, const TCampaign& campaign, const TRespondentStatus& status) const {
    std::string value;
    switch (kind) {
    case 1:
        if (status.InvitationScheduled) {
            value = ShownDate(status.InvitationDate.empty() ? status.ScheduledDate : status.InvitationDate);
        } else {
            value = status.Invited ? ShownDate(status.InvitationDate) : std::string("-");
        }
        break;
    case 3:
        value = ShownDate(status.AnswerDate);
        break;
    case 7:
        value = ShownDate(status.AnswerStartDate);
        break;
    case 8:
        value = ShownDate(status.OpenDate);
        break;
    case 12:
        value = IntToStr(campaign.Settings.ID) + "_" + status.GetIDText();
        break;
    case 13:
        value = ShownDate(status.LastFollowUpDate);
        break;
    case 15:
        if (status.CurrentPage == 0) {
            value = ThreadTextA(64);
        } else if (status.CurrentPage != -1) {
            fLogicTree->GetPageName(status.CurrentPage, value);
        }
        break;
    case 18:
        value = status.UserAgent;
        break;
    case 25:
        value = status.OSName;
        break;
    case 26:
        value = status.BrowserName;
        break;
    case 28:
        value = status.BounceDescription;
        break;
    case 29:
        value = status.BounceReason;
        break;
    case 19:
        value = ShownDate(status.OptedOutDate);
        break;
    case 20:
        value = ShownDate(status.EmailInvalidDate);
        break;
    case 21:
        value = ShownDate(status.InsertionDate);
        break;
    case 22:
        value = ShownDate(status.ExpiryDate);
        break;
    case 23:
        value = ShownDate(status.RemovalDate);
        break;
    case 31:
        value = ShownDate(status.MobileInvalidDate);
        break;
    default:
        // A kind without a value of its own gives the empty value (never the previous
        // respondent's).
        break;
    }
    return WithoutLineBreaks(std::move(value));
}

} // namespace oxbrow
