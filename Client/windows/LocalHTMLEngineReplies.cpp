// The survey window's live page replies: "/RMF" (the refresh script) and "/FCQ" (the options of
// the next levels of a cascading drop-down question); and "/P", the printable document.
#include <cstdio>
#include <memory>

#include "Client/windows/LiveReplies.h"
#include "Client/windows/LocalHTMLEngine.h"
#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "Commun/BytesAndFiles.h"
#include "Commun/CodePage.h"
#include "items/PageItem.h"
#include "respondents/StatusExpressionContext.h"
#include "styling/CssStyleEngine.h"
#include "styling/HtmlScriptsUtil.h"
#include "survey/SurveyLogic.h"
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

// Drops the request's copy of the status when the reply is built, however it ends.
struct TRequestCopyRelease {
    std::unique_ptr<TRespondentStatus>& Copy;
    ~TRequestCopyRelease() { Copy.reset(); }
};

} // namespace

void TLocalHTMLEngine::LiveReply(const TServerRequest& request, TServerResponse& response, bool filter) {
    if (fState.Survey == nullptr || fState.Status == nullptr)
        throw Exception("No survey is open");
    response.CacheControl = "no-cache";
    TRespondentStatus& status = *fState.Status;
    status.Memoize = false;
    fState.RequestCopy = status.Clone();
    const TRequestCopyRelease release{fState.RequestCopy};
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
    // The reply is one line: its long lines are not wrapped, since a blank that became a line break
    // would be lost with the breaks (and the words of a long answer joined).
    response.Content = OneLine(ProduceContent(reply, 1, false));
}

void TLocalHTMLEngine::PrintDocument(const TServerRequest& request, TServerResponse& response) {
    if (fState.Survey == nullptr || fState.Status == nullptr)
        throw Exception("No survey is open");
    response.CacheControl = "no-cache";
    const std::string& query = request.QueryText;
    auto p = query.find("P=");
    auto d = p == std::string::npos ? std::string::npos : query.find("&D", p);
    if (d == std::string::npos)
        throw EConvertError("'" + query + "' is not a valid page address");
    const int32_t last = StrToInt(query.substr(p + 2, d - p - 2));

    TSurvey& survey = *fState.Survey;
    TRespondentStatus& status = *fState.Status;
    fState.RequestCopy = status.Clone();
    const TRequestCopyRelease release{fState.RequestCopy};
    TRespondentStatus& copy = *fState.RequestCopy;
    TAnswerTables tables{*fState.Questions, *fState.Answers, fState.Campaign, fState.LogicRoot, nullptr};
    fState.LanguageKey = GetRespondentLanguageKey(survey.Languages(), &copy, tables);
    auto& languages = survey.Languages();
    const std::string language = fState.LanguageKey;
    const std::string fallback = languages.GetDefaultLanguageKey();

    auto templates = survey.LogicTree().GetPages(false, false);
    TObjectCollection path(0);
    TRespondentStatusContext context(fState.Campaign, &copy, *fState.Questions, *fState.Answers);
    fState.LogicRoot->CollectVisiblePages(path, context);

    auto shared = std::make_unique<TCSSStyleEngine>();
    std::string script = "<script type=\"text/javascript\">\r\nfunction initDnd() {\r\n";
    std::string pages, localTag, ratingTag, select2Tags;
    int number = 0;
    for (int i = 0; i < path.Count(); ++i) {
        std::string id = path.KeyAt(i);
        // The page the respondent was shown in the place of a rotated one.
        auto& shownFrom = copy.RotationTemplatePages;
        if (!copy.RotationShownPages.empty())
            for (size_t at = 0; at < shownFrom.size() && at < copy.RotationShownPages.size(); ++at)
                if (shownFrom[at] == id) {
                    id = copy.RotationShownPages[at];
                    break;
                }
        const int32_t pageID = StrToIntDef(id, 0);
        if (pageID < 1)
            continue;
        auto* source = dynamic_cast<TDrawingItem*>(templates->FindByKey(std::to_string(pageID)));
        std::unique_ptr<TDrawingItem> clone = source != nullptr ? source->Clone() : nullptr;
        auto* page = dynamic_cast<TPageItem*>(clone.get());
        if (page == nullptr)
            continue;
        TSurvey::LinkItemImages(survey.Images(), *page);
        page->SwapStyleEngine(std::move(shared));
        page->PrepareTree(nullptr, language, fallback, false, false);
        std::string html;
        page->GetHtml(false, survey.Title, survey.Responsive, false, 1, 0, 0, html);
        shared = page->SwapStyleEngine(std::make_unique<TCSSStyleEngine>());
        ++number;
        pages += StringReplaceAll(MixedAnsiToUtf8(html), "<#CurrentPageForPrinting>", std::to_string(number));
        const bool isLast = pageID == last || i == path.Count() - 1;
        if (!isLast)
            pages += "<div class=\"pb\">&nbsp;</div>";
        script += GetDnDCallTags(*page);
        if (localTag.empty())
            localTag = page->GetLocalScriptTag(true);
        if (ratingTag.empty())
            page->GetRatingScriptTag(true, false, ratingTag);
        if (select2Tags.empty())
            select2Tags = TPageItem::GetSelect2Tags(false);
        if (pageID == last)
            break;
    }
    std::string jquery;
    if (!ratingTag.empty() || !select2Tags.empty())
        TPageItem::GetJQueryScriptTag(false, !localTag.empty(), jquery);
    pages = ProduceContent(pages, 2);
    script = ProduceContent(script, 1) + "};</script>\r\n";

    const char* const crlf = "\r\n";
    // The page scripts come before jQuery, as on the pages themselves; where they are loaded,
    // jQuery's tag gives "$" back to them, and the rating and select2 scripts call jQuery by its
    // name.
    std::string document =
        std::string("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                    "\"http://www.w3.org/TR/html4/loose.dtd\">") +
        crlf + "<html>" + crlf + "<head>" + crlf + "<title>" + MarkedToUTF8(survey.Title) + "</title>" + crlf +
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">" + crlf +
        "<style type=\"text/css\">" + crlf + "div.pb {page-break-after: always;}" + crlf +
        shared->GetStyleSheet(true, false) + crlf + "</style>" + crlf + localTag + crlf + jquery + crlf + ratingTag +
        crlf + select2Tags + crlf + BuildManageOverlapsScript(false, 0) + crlf + "<script type=\"text/javascript\">" +
        crlf + GetShowHideElementsScript() + GetShowHideElementsContentScript() + GetIDFromDropAreaScript() +
        "  var dndeffects=[];" + crlf + "</script>" + crlf + "</head>" + crlf +
        "<body onLoad=\"document.getElementById('waitArea').style.display='none'; "
        "document.getElementById('printedPage').style.display='block'; initDnd(); manageOverlaps();\">" +
        crlf + "<div id=\"waitArea\" style=\"width:100%; height:500px;\"><center><img src=\"<#Timer>\"></center></div>" +
        crlf + "<div id=\"printedPage\" style=\"text-align:center; display:none;\">" + crlf + pages + crlf + "</div>" +
        crlf + script + "</body>" + crlf + "</html>" + crlf;
    const std::string printFile = fState.TempFolder + "print.htm";
    WriteTextFile(document, printFile);
    response.Content = ProduceContent(ReadTextFile(printFile), 1);
    // The printable pages hold the respondent's answers: the file goes once they are served, so
    // that nothing is left behind when their window closes (another print writes it afresh).
    std::remove(printFile.c_str());
}

} // namespace oxbrow
