// The survey window's live page replies: "/RMF" (the refresh script) and "/FCQ" (the options of
// the next levels of a cascading drop-down question).
#include <memory>

#include "Client/windows/LiveReplies.h"
#include "Client/windows/LocalHTMLEngine.h"
#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "items/PageItem.h"
#include "respondents/RespondentStatus.h"
#include "styling/CascadingOptionsJson.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"
#include "survey/SurveyLanguages.h"

namespace oxbrow {

namespace {

// Every line break removed: the page evaluates or parses the reply as one line.
std::string OneLine(std::string text) {
    text = StringReplaceAll(text, "\r\n", "");
    text = StringReplaceAll(text, "\n", "");
    return StringReplaceAll(text, "\r", "");
}

} // namespace

void TLocalHTMLEngine::LiveReply(const TServerRequest& request, TServerResponse& response, bool filter) {
    if (fState.Survey == nullptr || fState.Status == nullptr)
        throw Exception("No survey is open");
    response.CacheControl = "no-cache";
    TRespondentStatus& status = *fState.Status;
    status.Memoize = false;
    fState.RequestCopy = status.Clone();
    struct TCopyRelease {
        std::unique_ptr<TRespondentStatus>& copy;
        ~TCopyRelease() { copy.reset(); }
    } release{fState.RequestCopy};
    TRespondentStatus& copy = *fState.RequestCopy;
    TPageItem& page = RequestedPage(request);
    TStringList fields = ReadPostedFieldValues(request.FormParams);
    TSurvey& survey = *fState.Survey;
    TAnswerTables tables{*fState.Questions, *fState.Answers, fState.Campaign, fState.LogicRoot, nullptr};
    TSurveyLanguage* language = GetRespondentLanguage(survey.Languages(), &copy, tables);
    tables.Options = language != nullptr ? language->Options() : nullptr;
    std::string languageKey = GetRespondentLanguageKey(survey.Languages(), &copy, tables);

    std::string reply;
    if (filter) {
        int32_t senderID = StrToInt(request.Param("IDQuestionSender"));
        auto* sender = dynamic_cast<TDrawingItem*>(fState.Questions->FindByKey(std::to_string(senderID)));
        if (sender == nullptr)
            throw Exception("IDNotFound");
        std::unique_ptr<TCascadingQuestionResultDTO> result = FilterCascadingQuestion(copy, fields, *sender, tables);
        SetJsonWriterOption(true);
        try {
            reply = ObjectToJsonText(result.get());
        } catch (...) {
            SetJsonWriterOption(false);
            throw;
        }
        SetJsonWriterOption(false);
    } else {
        reply = BuildRefreshFieldsReply(page, copy, fields, &survey, languageKey, fState.BaseAddress, tables) +
                BuildMultipleImagesScript(page, copy, "<#Transparent>", fState.BaseAddress, tables);
    }
    response.Content = OneLine(ProduceContent(WrapLongLines(reply), 1));
}

} // namespace oxbrow
