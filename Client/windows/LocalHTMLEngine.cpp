/*
 * Shows a survey in a browser through a web server inside the client. PreparePages renders the
 * pages into a temporary folder with their tags still in place; a request to "/HE" goes through
 * AnswerStep, which checks and stores the posted answers, picks the next page, logs and saves, and
 * ServePage then has PageTag and SharedPageTag fill the tags in for the respondent. These methods
 * share the run state fState, which StartServer, OpenSurvey and ForgetStatus change under the
 * server's lock. StartServer comes first, since it sets the folder and address OpenSurvey needs.
 */
#include "Client/windows/LocalHTMLEngine.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <span>
#include <utility>

#include "Client/windows/AnswerStep.h"
#include "Client/windows/WidgetScripts.h"
#include "Commun/BytesAndFiles.h"
#include "Commun/CodePage.h"
#include "Commun/DateTime.h"
#include "Commun/Digests.h"
#include "Commun/Documents.h"
#include "Commun/Exception.h"
#include "Commun/GlobalConst.h"
#include "Commun/LinguisticOptions.h"
#include "Commun/LogUtil.h"
#include "Commun/ObjectCollection.h"
#include "Commun/ResourceTexts.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "Commun/ThreadTexts.h"
#include "items/DrawingItem.h"
#include "items/ItemFactoryViews.h"
#include "items/ItemSupport.h"
#include "items/PageItem.h"
#include "respondents/AnswerIntake.h"
#include "respondents/AnswerIntakeViews.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/LogRespondentStatus.h"
#include "respondents/RespondentStatus.h"
#include "respondents/RotationMap.h"
#include "respondents/StatusExpressionContext.h"
#include "styling/CssStyleEngine.h"
#include "styling/AttributeList.h"
#include "styling/ImageAttributes.h"
#include "styling/ImageResources.h"
#include "styling/LogicAttributes.h"
#include "styling/ValidationAttributes.h"
#include "survey/EmailAlerts.h"
#include "survey/EmailAlertStatus.h"
#include "respondents/AnswerValues.h"
#include "survey/Filter.h"
#include "survey/LogicPageViews.h"
#include "survey/MultilingualRepository.h"
#include "survey/Navigation.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"
#include "survey/SurveyLanguages.h"
#include "survey/SurveyLogic.h"

namespace oxbrow {

namespace {

// A transparent 1 x 1 GIF: the answer of "/t.gif" and, until the window's own animation is
// carried, the timer picture.
const uint8_t TransparentGif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00,
                                  0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00,
                                  0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02,
                                  0x44, 0x01, 0x00, 0x3B};

// The length is given because the picture contains zero bytes; built from the pointer alone, the
// text would end at the first of them.
std::string GifText() { return std::string(reinterpret_cast<const char*>(TransparentGif), sizeof TransparentGif); }

const char* const CRLF = "\r\n";

// The default text form of a date and time ("dd/mm/yyyy hh:nn:ss").
std::string NowText() {
    TDateTime now = Now();
    // The compact form has the year at 0, the month at 4, the day at 6, the hour at 8 and the
    // minute at 10, so "202311142213" gives "14/11/2023 22:13".
    std::string compact = DateTimeToCompact(now);
    // The part of the day after the whole number, in seconds: 12:00:07 is 43207 seconds, and 43207
    // % 60 is 7. The 0.5 keeps a fraction that lies a hair below a whole second from being cut to
    // the one before.
    int seconds = static_cast<int>((now - static_cast<int64_t>(now)) * 86400.0 + 0.5) % 60;
    char text[32];
    std::snprintf(text, sizeof text, "%s/%s/%s %s:%s:%02d", compact.substr(6, 2).c_str(), compact.substr(4, 2).c_str(),
                  compact.substr(0, 4).c_str(), compact.substr(8, 2).c_str(), compact.substr(10, 2).c_str(), seconds);
    return text;
}

// The tables are keyed by the id in decimal text. A null table and an object of another type both
// give null, so callers have a single test to make.
TDrawingItem* FindItem(const TObjectCollection* table, int32_t id) {
    return table != nullptr ? dynamic_cast<TDrawingItem*>(table->FindByKey(std::to_string(id))) : nullptr;
}

// Gives null both when the item has no condition attribute and when its A is false, so callers
// treat the two alike.
TQuestionConditionAttribute* EnabledCondition(const TDrawingItem& item) {
    auto* condition =
        dynamic_cast<TQuestionConditionAttribute*>(item.Attributes().FindAttribute("TQuestionConditionAttribute"));
    return condition != nullptr && condition->A ? condition : nullptr;
}

} // namespace

// The handler holds this object's address, so the engine must stay where it is as long as its
// server lives. Nothing is served before StartServer.
TLocalHTMLEngine::TLocalHTMLEngine(TLocalServerLimits limits)
    : fServer(std::make_unique<TLocalServer>(
          [this](TServerRequest& request, TServerResponse& response) { HandleRequest(request, response); },
          limits)) {}

TLocalHTMLEngine::~TLocalHTMLEngine() {
    // The server's threads go first: no request may outlive the run state.
    fServer->Stop();
}

void TLocalHTMLEngine::StartServer(std::string tempFolder, std::string_view localURL, int port) {
    {
        std::lock_guard<std::mutex> guard(fServer->Lock());
        // The server may be started again with another folder; the survey of the former run and
        // the pages written for it no longer count, so the next OpenSurvey prepares them anew.
        ForgetSurvey();
        fState.PagesPrepared = false;
        // File names are appended to the folder as it stands, so it must end with a separator.
        fState.TempFolder = std::move(tempFolder);
    }
    fServer->Start(localURL, port);
    // The lock is taken again only after Start, because the base address is read from the started
    // server. Every address made for a page begins with it.
    std::lock_guard<std::mutex> guard(fServer->Lock());
    fState.BaseAddress = fServer->BaseAddress();
}

void TLocalHTMLEngine::StopServer() { fServer->Stop(); }

// AnswerStep reads the page number back from between "P=" and "&D", so the two must change
// together. Page 12 gives "HE?P=12&D=" followed by the time, which makes the address differ from
// one second to the next.
std::string TLocalHTMLEngine::PageURL(int32_t pageID) const {
    return fState.BaseAddress + "HE?P=" + std::to_string(pageID) + "&D=" + NowText();
}

// Needs StartServer first. The survey, campaign and status are kept by address, not copied: the
// caller must keep them alive until ForgetStatus, or until another opening replaces them. The
// address returned leads to the page where the respondent goes on.
std::string TLocalHTMLEngine::OpenSurvey(int32_t accountID, TSurvey& survey, TCampaign& campaign,
                                         TRespondentStatus& status, bool rebuildPages, bool showOtherAnswers,
                                         int32_t maxUploadSize) {
    std::lock_guard<std::mutex> guard(fServer->Lock());
    // Rendering all the pages is the costly part, so it is skipped while the survey's id and
    // version are those prepared last and the caller does not insist. A survey changed without a
    // new version therefore needs rebuildPages.
    if (rebuildPages || !fState.PagesPrepared || fState.PreparedSurveyID != survey.ID ||
        fState.PreparedSurveyVersion != survey.Version) {
        PreparePages(survey);
        fState.Repository = survey.BuildMultilingualRepository(nullptr);
    } else {
        // The same survey, possibly read again into another object: the page copies show its
        // pictures.
        LinkPageImages(&survey.Images());
    }
    fState.AccountID = accountID;
    fState.Survey = &survey;
    fState.Campaign = &campaign;
    fState.Status = &status;
    fState.MaxUploadSize = maxUploadSize;
    fState.ShowOtherAnswers = showOtherAnswers;
    fState.Answers = survey.GetAllAnswerItems(false);
    fState.Questions = survey.GetQuestionItems(TSurvey::AllQuestionSources(false));
    fState.LogicRoot = &survey.LogicTree();
    // Built from the questions and the logic tree set just above, so it has to be made anew
    // whenever they are.
    fState.StepIndex = std::make_unique<TAnswerStepIndex>(*fState.Questions, *fState.LogicRoot);
    BuildRotationMap(status, survey.LogicTree().RotationGroups());
    status.AnswerStartDate = DateTimeToCompact(Now());
    // A respondent who has not started or has already finished begins at the first page; otherwise
    // the survey resumes at the page the status stands at.
    int32_t page = status.CurrentPage == PageNotStarted || status.CurrentPage == PageSurveyFinished
                       ? fState.FirstPageID
                       : status.CurrentPage;
    // Begins a new record of the pages shown: a post from a page of an earlier opening is refused
    // by AnswerStep, unless the status stands at that page.
    fState.ServedPages = {page};
    return fServer->EntryAddress(PageURL(page));
}

// To be called before the survey, campaign or status is destroyed. The prepared pages stay, so
// opening the same version of the survey again is quick; until then "/HE" answers with an error.
void TLocalHTMLEngine::ForgetStatus() {
    std::lock_guard<std::mutex> guard(fServer->Lock());
    ForgetSurvey();
}

// The caller must hold the server's lock; taking it here would block, since a std::mutex cannot be
// locked twice by one thread. The page copies outlive the survey, so their links to its pictures
// are cut as well.
void TLocalHTMLEngine::ForgetSurvey() {
    fState.Status = nullptr;
    fState.Campaign = nullptr;
    fState.Survey = nullptr;
    fState.LogicRoot = nullptr;
    fState.StepIndex.reset();
    fState.Questions.reset();
    fState.Answers.reset();
    fState.RequestCopy.reset();
    fState.PageQuestions.reset();
    fState.ServedPages.clear();
    LinkPageImages(nullptr);
}

void TLocalHTMLEngine::LinkPageImages(const TObjectCollection* images) {
    if (fState.Pages == nullptr)
        return;
    // Null means that the pages are to lose their pictures: linking against an empty table finds
    // none.
    const TObjectCollection none(0);
    for (int i = 0; i < fState.Pages->Count(); ++i)
        if (auto* page = dynamic_cast<TDrawingItem*>(fState.Pages->ObjectAt(i)))
            TSurvey::LinkItemImages(images != nullptr ? *images : none, *page);
}

// Throws away what the folder holds and writes the pages, pictures and helper images of this
// survey. It fills the state that RenderPage and the file requests read, so OpenSurvey runs it
// before anything is served.
void TLocalHTMLEngine::PreparePages(TSurvey& survey) {
    namespace fs = std::filesystem;
    fState.HasPrintButton = false;
    fState.HasDocumentDownload = false;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fState.TempFolder, error))
        if (entry.is_regular_file())
            fs::remove(entry.path());
    // The cached texts belong to the files just deleted.
    fPageFiles.clear();
    // Stays false until the last step, so when an exception breaks off the work the next
    // OpenSurvey starts over instead of serving half a survey.
    fState.PagesPrepared = false;
    // The items' sizes for every language, and the pages' progress flags.
    survey.UpdateItemLayouts(nullptr, false);
    fState.Pages = std::make_unique<TObjectCollection>(1);
    // RenderPage takes the title, languages and layout from fState, so the survey must be set
    // before the loop.
    fState.Survey = &survey;
    auto pages = survey.LogicTree().GetPages(false, false);
    fState.FirstPageID = -1;
    for (int i = 0; i < pages->Count(); ++i) {
        auto* page = dynamic_cast<TDrawingItem*>(pages->ObjectAt(i));
        if (page == nullptr)
            continue;
        // The first page found in the order of the logic tree is where a new respondent starts; -1
        // remains when there is none.
        if (fState.FirstPageID == -1)
            fState.FirstPageID = StrToInt(pages->KeyAt(i));
        // The engine works on copies, so the prepared pages remain usable when the survey is read
        // again into another object; only the picture links have to be renewed then.
        std::unique_ptr<TDrawingItem> copy = page->Clone();
        TSurvey::LinkItemImages(survey.Images(), *copy);
        auto* pageItem = dynamic_cast<TPageItem*>(copy.get());
        if (auto* view = dynamic_cast<const ILogicPageItem*>(copy.get())) {
            // A print button prints whatever action it was stored with; any other button prints
            // through the print action.
            TObjectCollection printButtons;
            view->CollectActionItems(printButtons, lacPrint);
            fState.HasPrintButton = fState.HasPrintButton || printButtons.Count() > 0 ||
                                    (pageItem != nullptr && pageItem->HasPrintButton());
            fState.HasDocumentDownload = fState.HasDocumentDownload || view->HasDownloadDocument();
        }
        // A page with random rotation gets no file, because its order must be drawn anew.
        // ServePage finds no file for it and renders it at each request with rotation on.
        if (pageItem == nullptr || !pageItem->HasRandomRotation())
            WriteTextFile(RenderPage(*copy, false), fState.TempFolder + pages->KeyAt(i) + ".htm");
        // The collection takes over the copy; release() keeps the unique_ptr from deleting it as
        // well.
        fState.Pages->Add(pages->KeyAt(i), copy.release());
    }
    for (int i = 0; i < survey.Images().Count(); ++i) {
        auto* image = dynamic_cast<TImageContainer*>(survey.Images().ObjectAt(i));
        // The file is named by the picture's key and extension, "17.png" for key 17; ServePicture
        // puts the name together in the same way. A picture without bytes gets no file and is
        // answered as not found.
        if (image != nullptr && !image->Bytes.empty())
            image->SaveToFile(fState.TempFolder + survey.Images().KeyAt(i) + image->GetFileExt());
    }
    WriteTextFile(GifText(), fState.TempFolder + "timer.gif");
    // The checked and unchecked radio buttons and check boxes of printed pages.
    if (fState.HasPrintButton) {
        for (auto [file, resource] : {std::pair{"cr.png", "STATE_CR_PNG"}, std::pair{"ur.png", "STATE_UR_PNG"},
                                      std::pair{"ccb.png", "STATE_CCB_PNG"}, std::pair{"ucb.png", "STATE_UCB_PNG"}}) {
            std::span<const uint8_t> bytes = FindPictureResource(resource);
            WriteTextFile(std::string(bytes.begin(), bytes.end()), fState.TempFolder + file);
        }
    }
    // Set last, together with the id and version that OpenSurvey compares to decide whether the
    // pages can be reused.
    fState.PagesPrepared = true;
    fState.PreparedSurveyID = survey.ID;
    fState.PreparedSurveyVersion = survey.Version;
}

// The result still contains the page tags, which ProduceContent fills in when the page is served.
// Rotation reaches only a TPageItem; another drawing item is rendered through its own GetHtml.
// Both ways end in UTF-8.
std::string TLocalHTMLEngine::RenderPage(TDrawingItem& page, bool rotate) {
    TSurvey& survey = *fState.Survey;
    if (auto* pageItem = dynamic_cast<TPageItem*>(&page)) {
        TPageRenderRequest request;
        request.Language = fState.LanguageKey;
        request.FallbackLanguage = survey.Languages().GetDefaultLanguageKey();
        request.Title = survey.Title;
        request.Responsive = survey.Responsive;
        request.Rotate = rotate;
        return MixedAnsiToUtf8(RenderPageForRespondent(*pageItem, request));
    }
    std::string html;
    page.GetHtml(false, survey.Title, survey.Responsive, false, 0, 0, 0, html);
    return MixedAnsiToUtf8(html);
}

// The path is appended to the temporary folder as it is; callers pass names from fixed lists or
// ones built from a numeric id. With a null content type the response's own type is left for the
// caller to set.
void TLocalHTMLEngine::ServeFile(const std::string& relativePath, const char* contentType, TServerResponse& response) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(fState.TempFolder + relativePath, error))
        throw ENotFound("No file " + relativePath);
    TBytes bytes = LoadFileToBytes(fState.TempFolder + relativePath, true);
    response.Content.assign(bytes.begin(), bytes.end());
    if (contentType != nullptr)
        response.ContentType = contentType;
}

void TLocalHTMLEngine::ServePicture(const TServerRequest& request, TServerResponse& response) {
    std::string id = request.Param("ID");
    response.CacheControl = "no-cache";
    for (const char* own : {"cr.png", "ur.png", "ccb.png", "ucb.png", "timer.gif"}) {
        if (id == own) {
            ServeFile(id, "image/gif", response);
            return;
        }
    }
    auto* image = fState.Survey != nullptr ? dynamic_cast<TImageContainer*>(fState.Survey->Images().FindByKey(id)) : nullptr;
    // The id must be that of one of the survey's pictures and consist of digits alone before it
    // becomes part of a file name.
    if (image == nullptr || id.find_first_not_of("0123456789") != std::string::npos)
        throw ENotFound("Picture not found: " + id);
    // No type is given here; the picture's own is set right after, since the survey's pictures
    // have various formats.
    ServeFile(id + image->GetFileExt(), nullptr, response);
    response.ContentType = image->MimeType;
}

void TLocalHTMLEngine::HandleRequest(TServerRequest& request, TServerResponse& response) {
    // What was noted about the browser of the request before must not decide how this one's
    // conditions are shown; NoteBrowser sets both again where a page is known.
    fState.OldBrowser = false;
    fState.PageQuestions.reset();
    fUserAgent = request.UserAgent;
    const std::string& path = request.Document;
    static const struct {
        const char* path;
        const char* file;
        const char* type;
    } files[] = {
        {"/jquery.js", "StarsQuestions/js/jquery.js", "text/javascript"},
        {"/jquery.raty.js", "StarsQuestions/js/jquery.raty.js", "text/javascript"},
        {"/select2.min.js", "select2/js/select2.min.js", "text/javascript"},
        {"/select2.min.css", "select2/css/select2.min.css", "text/css"},
        {"/select2-fix-disable.js", "select2/js/select2-fix-disable.js", "text/javascript"},
        {"/iconvel.eot", "fonts/iconvel/iconvel.eot", "application/vnd.ms-fontobject"},
        {"/iconvel.svg", "fonts/iconvel/iconvel.svg", "image/svg+xml"},
        {"/iconvel.ttf", "fonts/iconvel/iconvel.ttf", "application/font-ttf"},
        {"/iconvel.woff", "fonts/iconvel/iconvel.woff", "application/x-font-woff"},
    };
    // These files keep their own folders on disk but are asked for by plain names; a match ends
    // the request here.
    for (const auto& file : files) {
        if (path == file.path) {
            ServeFile(file.file, file.type, response);
            return;
        }
    }
    // The entry address and every posted form arrive here. A survey and a status are needed, so
    // after ForgetStatus the request fails instead of working on objects that are gone.
    if (path == "/HE") {
        if (fState.Survey == nullptr || fState.Status == nullptr)
            throw Exception("No survey is open");
        response.CacheControl = "no-cache";
        AnswerStep(request, response);
    } else if (path == "/IM") {
        ServePicture(request, response);
    } else if (path == "/t.gif") {
        response.Content = GifText();
        response.ContentType = "image/gif";
    } else if (path == "/ProtoScripta.js") {
        std::error_code error;
        if (fScriptResourceFile.empty() || !std::filesystem::is_regular_file(fScriptResourceFile, error))
            throw ENotFound("The page scripts resource is missing");
        TBytes bytes = LoadFileToBytes(fScriptResourceFile, true);
        response.Content.assign(bytes.begin(), bytes.end());
        response.ContentType = "text/javascript";
    } else if (path == "/W") {
        std::string title = fState.Survey != nullptr ? MarkedToUTF8(fState.Survey->Title) : std::string();
        std::string page = std::string("<html>") + CRLF + "<head>" + CRLF + "<title>" + title + "</title>" + CRLF +
                           "<meta http-equiv=\"Refresh\" content=\"0;URL=<#PrintUrl>\">" + CRLF + "</head>" + CRLF +
                           "<body>" + CRLF + "<center><br><br><br><br><br><img src=\"<#Timer>\" /></center>" + CRLF +
                           "</body>" + CRLF + "</html>" + CRLF;
        WriteTextFile(page, fState.TempFolder + "w.htm");
        // One pass is enough: <#PrintUrl> and <#Timer> become plain addresses with no further
        // tags. The refresh in the page then takes the browser to "/P".
        response.Content = ProduceContent(ReadTextFile(fState.TempFolder + "w.htm"), 1);
        response.CacheControl = "no-cache";
    } else if (path == "/KBUP") {
        if (fPort.ShowTouchKeyboard)
            fPort.ShowTouchKeyboard();
    } else if (path == "/KBDW") {
        // The on-screen keyboard closes by itself.
    } else if (path == "/P") {
        PrintDocument(request, response);
    } else if (path == "/RMF" || path == "/FCQ") {
        // Both addresses share one reply; the flag tells the request for a cascading question,
        // "/FCQ", from the refresh of the fields.
        LiveReply(request, response, path == "/FCQ");
    } else if (path == "/HS") {
        response.CacheControl = "no-cache";
        response.Content = ProduceContent(HeaderScript(request), 1);
    } else if (path == "/SFCSS") {
        // Always the desktop sheet: the window lays its browser out for the desktop.
        response.CacheControl = "no-cache";
        response.ContentType = "text/css";
        response.Content = ProduceContent(RequestedPage(request).StyleEngine().GetStyleSheet(false, false), 1);
    }
}

TPageItem& TLocalHTMLEngine::RequestedPage(const TServerRequest& request) {
    if (fState.Survey == nullptr)
        throw Exception("No survey is open");
    std::string id = request.Param("IDPage");
    // The id is turned into a number and back so that "07" finds the page kept under "7". The page
    // returned is the engine's own copy, not the survey's item.
    auto* page = fState.Pages != nullptr ? dynamic_cast<TPageItem*>(fState.Pages->FindByKey(std::to_string(StrToInt(id))))
                                         : nullptr;
    if (page == nullptr)
        throw ENotFound("Page not found: " + id);
    return *page;
}

std::string TLocalHTMLEngine::HeaderScript(const TServerRequest& request) {
    TPageItem& page = RequestedPage(request);
    // Must come before the scripts are put together: HandleRequest has just cleared OldBrowser,
    // and the refresh script is built according to it.
    NoteBrowser(request.UserAgent, &page);
    std::string language, fallback;
    if (fState.Survey != nullptr) {
        auto& languages = fState.Survey->Languages();
        fallback = languages.GetDefaultLanguageKey();
        language = fState.LanguageKey;
    }
    return GetXMLHttpRequestScript() + page.GetCascadingDropdownsScript() + page.GetPageScript() +
           page.GetRefreshFieldsScript(fState.OldBrowser, fState.Questions.get(), language, fallback) +
           page.GetHintScript();
}

// Takes one posted form. The answers first go into a copy of the status and are checked there;
// only valid ones are stored in the status itself. Then the button decides between document, print
// and page change, the step is logged and saved, and a page is served. The order matters: log and
// save must follow the new page, and the page served reads the messages left by the check.
void TLocalHTMLEngine::AnswerStep(TServerRequest& request, TServerResponse& response) {
    TRespondentStatus& status = *fState.Status;
    TSurvey& survey = *fState.Survey;
    // The page between "P=" and "&D".
    const std::string& query = request.QueryText;
    // For "P=12&D=14/11/2023" p is 0 and d is 4, so the two characters from position 2, "12", are
    // the page. An address without both marks ends in an EConvertError.
    auto p = query.find("P=");
    auto d = p == std::string::npos ? std::string::npos : query.find("&D", p);
    if (d == std::string::npos)
        throw EConvertError("'" + query + "' is not a valid page address");
    int32_t currentPage = StrToInt(query.substr(p + 2, d - p - 2));
    // A step comes only from a page the respondent has reached: one shown since the opening, or the
    // one the status stands at.
    if (!fState.ServedPages.contains(currentPage) && !(currentPage > 0 && currentPage == status.CurrentPage))
        throw Exception("Page " + std::to_string(currentPage) + " was never shown to the respondent");

    // Filled in with the page or document the button names; it stays -1 when the button names
    // none.
    int32_t target = -1;
    uint8_t kind = ReadNavigationButton(request.Params, target);
    status.Memoize = false;
    status.UserAgent = request.UserAgent;
    // While this copy exists, TagStatus reads the tags' values from it. A page sent back for an
    // error therefore shows what the respondent just typed, although the status did not take it.
    fState.RequestCopy = status.Clone();
    // Drops the copy on every way out, returns and exceptions alike. Left behind, it would feed a
    // later request's tags with the answers of this one.
    struct TCopyRelease {
        std::unique_ptr<TRespondentStatus>& copy;
        ~TCopyRelease() { copy.reset(); }
    } release{fState.RequestCopy};

    // The options are still null because the respondent's language is found with the help of these
    // tables; they are filled in as soon as it is known.
    TAnswerTables tables{*fState.Questions, *fState.Answers, fState.Campaign, fState.LogicRoot, nullptr,
                         fState.StepIndex.get()};
    TSurveyLanguage* language = GetRespondentLanguage(survey.Languages(), fState.RequestCopy.get(), tables);
    tables.Options = language != nullptr ? language->Options() : nullptr;

    TStringList posted = StorePostedAnswers(*fState.RequestCopy, request.Params, *request.Uploads, tables);
    // The messages are read only later, when the error tags are filled in, so those of the step
    // before must go even if this check finds nothing.
    fState.ValidationMessage.clear();
    fState.ValidationAnchor.clear();
    fState.ValidationMessageID = 0;
    fState.ValidationOwnMessage.clear();
    fState.SaveFailure.clear();
    fState.AnswersValid = ValidatePostedAnswers(posted, tables, fState.MaxUploadSize, status, *fState.RequestCopy,
                                                fState.ValidationMessageID, fState.ValidationAnchor,
                                                fState.ValidationMessage, &fState.ValidationOwnMessage);
    // Stored a second time, now into the status itself. Until the check has passed, the status
    // keeps its former answers.
    if (fState.AnswersValid)
        StorePostedAnswers(status, request.Params, *request.Uploads, tables);
    // "Previous" leads back even with invalid answers, so no error is shown for it. A failed save
    // can still switch the display on later.
    fState.ShowError = !fState.AnswersValid && kind != nkPrevious;

    // Here target is the document's id. With invalid answers nothing is logged or saved, but the
    // document is still sent.
    if (kind == nkDocument) {
        if (fState.AnswersValid) {
            // The answers posted with a document's download are the status's now: logged and
            // kept as those of any step, before the document goes.
            LogStep(status);
            if (!KeepChanges()) {
                // The reason for the failed save can only be told on a page, so the posted page
                // takes the place of the document.
                response.Content = ServePage(currentPage, request.UserAgent);
                return;
            }
            if (fPort.RefreshStatusList)
                fPort.RefreshStatusList();
        }
        std::string key = GetRespondentLanguageKey(survey.Languages(), &status, tables);
        TDocumentContainer* document =
            fState.Repository != nullptr
                ? fState.Repository->GetDocument(target, key, survey.Languages().GetDefaultLanguageKey())
                : nullptr;
        if (document == nullptr) {
            // The respondent reads it in the browser: in the interface's language.
            response.Content = MarkedToUTF8(InterfaceText("Document not available"));
            response.ContentType = "text/plain";
            return;
        }
        TBytes content = document->GetContent();
        response.Content.assign(content.begin(), content.end());
        response.ContentType = document->MimeType();
        // The name goes into a quoted header parameter: no line breaks, no quotes.
        std::string name;
        for (char c : MarkedToUTF8(document->Name()))
            if (c != '\r' && c != '\n' && c != '"')
                name += c;
        response.ExtraHeaders.emplace_back("Content-Disposition", "attachment; filename=\"" + name + "\"");
        return;
    }

    int32_t next;
    // Valid and without a button is how the entry address arrives: the respondent resumes where
    // the status stands.
    if (fState.AnswersValid && kind == nkNone) {
        if (status.CurrentPage != PageNotStarted && status.CurrentPage != PageSurveyFinished) {
            if (fState.Pages != nullptr && fState.Pages->ContainsKey(std::to_string(status.CurrentPage)))
                next = status.CurrentPage;
            else {
                // The page the status stands at is not among the prepared ones, so the logic tree
                // names the first page that suits this respondent's answers.
                TRespondentStatusContext context(fState.Campaign, &status, *fState.Questions, *fState.Answers);
                next = GetFirstPageID(*fState.LogicRoot, status, context);
            }
        } else {
            next = ChooseNextPage(currentPage, kind, status, target, tables);
        }
    } else if (fState.AnswersValid || kind == nkPrevious) {
        next = ChooseNextPage(currentPage, kind, status, target, tables);
    } else if ((kind == nkNone || kind == nkFinish) && currentPage == -1) {
        next = fState.FirstPageID;
    } else {
        // Invalid answers with a button that leads on: the respondent sees the same page again,
        // with the error that ShowError switches on.
        next = currentPage;
    }
    // "Next" on the last page of the path and "previous" on the first have no page to go to: the
    // respondent stays where he is (the path would otherwise end on a page that does not exist,
    // and the status would forget where he was).
    if (next < 0 && (kind == nkNext || kind == nkPrevious))
        next = currentPage;

    if (kind == nkPrint) {
        status.Memoize = false;
        // Set before the page below is filled in, because <#PrintUrl> takes its page number from
        // the status. Printing does not move the respondent on.
        status.CurrentPage = currentPage;
        // The answers posted with the print button are kept as those of any step.
        LogStep(status);
        if (!KeepChanges()) {
            response.Content = ServePage(currentPage, request.UserAgent);
            return;
        }
        if (fPort.RefreshStatusList)
            fPort.RefreshStatusList();
        std::string page = std::string("<html><head><title>Chargement</title>") +
                           "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></head>" + CRLF +
                           "<body bgcolor=\"#FFFFFF\"><br><br><br><br><br><br><br><center>" +
                           "<img src=\"<#BaseURL><#Timer>\" width=\"144\" height=\"140\"></center>" + CRLF +
                           "<script type=\"text/javascript\"><!--" + CRLF + "window.location.replace(\"<#PrintUrl>\");" +
                           CRLF + "//--></script></body></html>" + CRLF;
        WriteTextFile(page, fState.TempFolder + "w.htm");
        // The reply is a short waiting page whose script replaces itself with the print address,
        // so going back does not return to it.
        response.Content = ProduceContent(ReadTextFile(fState.TempFolder + "w.htm"), 1);
        return;
    }

    // Comes before the language, the alerts and the log entry, all of which are worked out from
    // the status as it stands after the step.
    status.CurrentPage = next;
    // Looked up at each step because the answers just stored can change the respondent's language;
    // the page served below then already uses it.
    fState.LanguageKey = GetRespondentLanguageKey(survey.Languages(), &status, tables);
    // Alerts belong to a completed step: neither invalid answers nor a step without a page to go
    // to can trigger one.
    if (fState.AnswersValid && next >= 0) {
        auto& alerts = survey.EmailAlerts();
        for (int i = 0; i < alerts.Count(); ++i) {
            auto* alert = dynamic_cast<TEmailAlert*>(alerts.ObjectAt(i));
            TRespondentStatusContext context(fState.Campaign, &status, *fState.Questions, *fState.Answers);
            if (alert == nullptr || !alert->IsTriggered(next, context))
                continue;
            std::string key = std::to_string(alert->ID);
            int32_t counter = 0;
            auto state = alert->CreateStatus(true, counter);
            // An alert triggered again, say after going back, replaces its former state, so the
            // status holds a single entry for each alert id.
            int position = status.EmailAlerts().IndexOf(key);
            if (position >= 0)
                status.EmailAlerts().Delete(position);
            status.EmailAlerts().Add(key, state.release());
        }
    }
    LogStep(status);
    const bool finished = fState.AnswersValid && kind == nkFinish;
    // Set after LogStep but before the save. The log entry shares the live status, so the finish
    // is saved with it.
    if (finished)
        status.HasAnswered = true;
    // Without a posted page (-1) there is none to return to, so the step goes on and the page
    // served next tells the reason.
    if (!KeepChanges() && currentPage >= 0) {
        // The respondent stays on the page he posted, with what he posted and the reason: the
        // status keeps the step in memory and the next save takes it.
        status.CurrentPage = currentPage;
        response.Content = ServePage(currentPage, request.UserAgent);
        return;
    }

    if (finished) {
        // No page is served. Beside the contact's other answers (never for a web form, which
        // shows none) the interviewer goes on with them; otherwise the window closes.
        if (fState.ShowOtherAnswers && fState.Campaign->Settings.Type != ctWebForm) {
            if (fPort.ShowOtherAnswers)
                fPort.ShowOtherAnswers();
        } else if (fPort.CloseWindow) {
            fPort.CloseWindow();
        }
        return;
    }

    response.Content = ServePage(next, request.UserAgent);
}

// Gives the finished HTML of a page, from its file or, for a page without one, freshly rendered. A
// page that has neither file nor item ends in an exception.
std::string TLocalHTMLEngine::ServePage(int32_t pageID, const std::string& userAgent) {
    // This becomes the form's action through <#formAction>, so it must be set before the tags are
    // filled in.
    fState.PageAddress = PageURL(pageID);
    // Recorded as shown, so that AnswerStep accepts the form posted from it.
    fState.ServedPages.insert(pageID);
    std::string rendered;
    auto* page =
        fState.Pages != nullptr ? dynamic_cast<TDrawingItem*>(fState.Pages->FindByKey(std::to_string(pageID))) : nullptr;
    const std::string* document = PageFileText(fState.TempFolder + std::to_string(pageID) + ".htm");
    if (document == nullptr) {
        if (page == nullptr)
            throw Exception("Page not found: " + std::to_string(pageID));
        rendered = RenderPage(*page, true);
        document = &rendered;
    }
    // Before the tags too: whether a condition is decided here or left to the page depends on the
    // browser and on the page's questions.
    NoteBrowser(userAgent, page);
    if (fPort.RefreshStatusList)
        fPort.RefreshStatusList();
    // A tag can produce another one: BackgroundHidden writes <#Transparent>, which only the second
    // pass turns into the address of the picture. The third leaves room for one level more.
    return ProduceContent(*document, 3);
}

void TLocalHTMLEngine::LogStep(TRespondentStatus& status) {
    // The entry carries the live status, so that what this step changes after it (the answer date,
    // the finish) is what the log saves and sends; a copy only for a status the campaign does not hold.
    std::shared_ptr<TRespondentStatus> live =
        fState.Campaign->RespondentStatuses() != nullptr ? fState.Campaign->RespondentStatuses()->FindStatus(status.GetIDText())
                                                         : nullptr;
    // Covers both cases at once: the campaign knows no status of this id, or it holds another
    // object under it.
    if (live.get() != &status)
        live = std::shared_ptr<TRespondentStatus>(status.Clone());
    fState.Campaign->AddLogEntry(status.GetIDText(),
                                 TLogRespondentStatus::CreateEntry(-1, status.GetID(), fState.Campaign->Settings.ID, 1, live));
    status.AnswerDate = DateTimeToCompact(Now());
}

// True also when there is nothing to save with or no campaign. On false the reason has been
// written to the log file and put into SaveFailure for the error tags; the changes stay in the
// status, and the caller decides which page to serve.
bool TLocalHTMLEngine::KeepChanges() {
    if (!fPort.KeepChanges || fState.Campaign == nullptr)
        return true;
    try {
        fPort.KeepChanges(*fState.Campaign);
        return true;
    } catch (const std::exception& error) {
        RootLog(TLogLevel::Error, std::string("Survey window: the answers could not be saved: ") + error.what());
        fState.SaveFailure = MarkedToUTF8(
            InterfaceText("The answers could not be saved: a local file could not be written. They are kept in "
                          "memory and the next step saves them."));
        fState.ShowError = true;
        return false;
    }
}

// Keeps the text of each page file in memory and reads it again only when the file has changed.
// Null means that there is no such file, which ServePage takes as the sign to render the page
// itself. The pointer leads into the cache, so it is to be used before PreparePages clears it.
const std::string* TLocalHTMLEngine::PageFileText(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        fPageFiles.erase(path);
        return nullptr;
    }
    TPageFile& file = fPageFiles[path];
    // Device and inode catch a file replaced by another; size and the time to the nanosecond catch
    // one rewritten in place. All must agree for the cached text to be used.
    if (file.Device == info.st_dev && file.Inode == info.st_ino && file.Size == info.st_size &&
        file.ModifiedSeconds == info.st_mtim.tv_sec && file.ModifiedNanoseconds == info.st_mtim.tv_nsec)
        return &file.Text;
    file.Text = ReadTextFile(path);
    // Kept only when the whole file as it was found came in; otherwise it is read again next time.
    bool whole = static_cast<int64_t>(file.Text.size()) == info.st_size;
    // These values were taken before the file was read, so a change made during the reading shows
    // up as a difference next time.
    file.Device = info.st_dev;
    file.Inode = info.st_ino;
    // A file's size is never -1, so after an incomplete read the comparison fails and the file is
    // read again.
    file.Size = whole ? info.st_size : -1;
    file.ModifiedSeconds = info.st_mtim.tv_sec;
    file.ModifiedNanoseconds = info.st_mtim.tv_nsec;
    return &file.Text;
}

// Each pass fills in the tags of the result before it. The number is fixed and does not depend on
// tags being left, so a text that produces its own tag again cannot run for ever; tags nested
// deeper than the passes stay in the result.
std::string TLocalHTMLEngine::ProduceContent(std::string_view text, int passes, bool wrap) {
    std::string result(text);
    for (int pass = 0; pass < passes; ++pass)
        result = ExpandPageTags(result, [this](const TPageTag& tag) { return PageTag(tag); }, wrap);
    return result;
}

void TLocalHTMLEngine::NoteBrowser(const std::string& userAgent, const TDrawingItem* page) {
    fState.OldBrowser = IsOldBrowser(userAgent);
    fState.PageQuestions.reset();
    // The page's questions are gathered for an old browser only, since ConditionDependsOnPage asks
    // for them in no other case.
    if (fState.OldBrowser && page != nullptr) {
        fState.PageQuestions = std::make_unique<TObjectCollection>(0);
        TPageItem::CollectQuestions(*page, *fState.PageQuestions, false);
    }
}

// In an old browser a condition on a question of the same page is not decided here, as the answer
// may still change while the page is open. conditionState reports it as state 3, and most tags
// then write nothing.
bool TLocalHTMLEngine::ConditionDependsOnPage(const TQuestionConditionAttribute& condition) const {
    return fState.OldBrowser && condition.ReferencesAnyQuestion(fState.PageQuestions.get());
}

// During an answer step the values come from the copy with the posted answers; at other times, as
// for a script request, from the status itself.
TRespondentStatus& TLocalHTMLEngine::TagStatus() const {
    if (fState.RequestCopy != nullptr)
        return *fState.RequestCopy;
    if (fState.Status == nullptr)
        throw Exception("No respondent status is open");
    return *fState.Status;
}

// Null without a survey and for a language key the survey does not have; callers must test it and
// fall back.
const TLinguisticOptions* TLocalHTMLEngine::RespondentOptions() const {
    if (fState.Survey == nullptr)
        return nullptr;
    TSurveyLanguage* language = fState.Survey->Languages().FindLanguage(fState.LanguageKey);
    return language != nullptr ? language->Options() : nullptr;
}

// Answers the tags that stand for the engine's own addresses and widgets and passes the rest to
// SharedPageTag. The text returned may contain tags again, to be filled in by the next pass.
std::string TLocalHTMLEngine::PageTag(const TPageTag& tag) {
    std::string_view name = tag.Name;
    // The number of the page the status has moved to, so the addresses written into a page belong
    // to the page being served and not to the one posted.
    std::string page = fState.Status != nullptr ? std::to_string(fState.Status->CurrentPage) : "-1";
    static const struct {
        const char* tag;
        const char* address;
        bool withPage;
    } addresses[] = {
        {"HeaderScript", "HS?IDPage=", true},
        {"WaitPrintUrl", "W?D=", false},
        {"Transparent", "t.gif", false},
        {"Timer", "IM?ID=timer.gif", false},
        {"RefreshMergeFieldsURL", "RMF?IDPage=", true},
        {"KBUPURL", "KBUP", false},
        {"ScriptLocalURL", "ProtoScripta.js", false},
        {"ScriptStar1", "jquery.js", false},
        {"ScriptStar2", "jquery.raty.js", false},
        {"Select2JS", "select2.min.js", false},
        {"Select2CSS", "select2.min.css", false},
        {"Select2FixDisableJS", "select2-fix-disable.js", false},
        {"iconvel1", "iconvel.eot", false},
        {"iconvel2", "iconvel.svg", false},
        {"iconvel3", "iconvel.ttf", false},
        {"iconvel4", "iconvel.woff", false},
    };
    for (const auto& address : addresses) {
        if (name == address.tag) {
            std::string result = fState.BaseAddress + address.address + (address.withPage ? page : "");
            // This address ends in "D=", which the time completes.
            if (name == "WaitPrintUrl")
                result += NowText();
            return result;
        }
    }
    if (name == "Image")
        return fState.BaseAddress + "IM?ID=" + tag.Param("ID");
    if (name == "PrintUrl")
        return fState.BaseAddress + "P?P=" + page + "&D=" + NowText();
    // Ends with an open parameter: the id of the question that changed has to be appended before
    // the address is used.
    if (name == "FilterCascadingQuestionURL")
        return fState.BaseAddress + "FCQ?IDPage=" + page + "&IDQuestionSender=";
    if (name == "MobileCSSURL" || name == "DesktopCSSURL")
        return fState.BaseAddress + "SFCSS?IDPage=" + page + (name == "MobileCSSURL" ? "&Mobile=1" : "&Mobile=0");
    if (std::string widget; WidgetTag(tag, widget))
        return widget;
    if (name == "TagDocumentChangeTarget")
        return fState.HasPrintButton ? "<#PrintUndo> " : "";
    if (name == "DateFormatJS") {
        const TLinguisticOptions* options = RespondentOptions();
        // Day first for this one format only; any other, or no options at all, gives month first.
        return options != nullptr && options->InputDateFormat() == "jj/mm/aaaa" ? "dmy" : "mdy";
    }
    // The copy was made before the step chose its next page. The tags below take the current page
    // from it, so it has to catch up with the status.
    if (fState.RequestCopy != nullptr && fState.Status != nullptr)
        fState.RequestCopy->CurrentPage = fState.Status->CurrentPage;
    return SharedPageTag(tag);
}

std::string TLocalHTMLEngine::SharedPageTag(const TPageTag& tag) {
    std::string_view name = tag.Name;
    // Throws when no status is open, so none of the tags below can be filled in without a
    // respondent.
    TRespondentStatus& status = TagStatus();
    TSurvey* survey = fState.Survey;
    // The respondent's options and the language codes are looked up when a tag needs them (most
    // tags of a page do not).
    std::optional<const TLinguisticOptions*> respondentOptions;
    auto options = [&] {
        // The optional tells "not looked up yet" from "looked up, and there are none", so a null
        // result is not searched for again.
        if (!respondentOptions)
            respondentOptions = RespondentOptions();
        return *respondentOptions;
    };
    // The repository's texts and documents are kept by language key: the default language's and
    // the respondent's.
    std::optional<std::pair<std::string, std::string>> keys;
    auto languageKeys = [&]() -> const std::pair<std::string, std::string>& {
        if (!keys) {
            keys.emplace();
            if (survey != nullptr) {
                keys->first = survey->Languages().GetDefaultLanguageKey();
                keys->second = fState.LanguageKey;
            }
        }
        return *keys;
    };
    auto conditionState = [&](int32_t questionID, bool useCascading, int& state) -> TQuestionConditionAttribute* {
        // state: 0 no enabled condition, 1 holds, 2 does not hold, 3 left to the page (old browser)
        state = 0;
        TDrawingItem* question = FindItem(fState.Questions.get(), questionID);
        if (question == nullptr)
            return nullptr;
        TAnswerTables tables{*fState.Questions, *fState.Answers, fState.Campaign, fState.LogicRoot, options()};
        // A level of a cascading question has no say of its own here when asked with useCascading:
        // the condition is that of the cascading question it belongs to.
        const TDrawingItem* owner = question;
        if (useCascading)
            if (auto* level = dynamic_cast<const ICascadingComboQuestionView*>(question);
                level != nullptr && level->GetCascadingQuestion() != nullptr)
                owner = level->GetCascadingQuestion();
        TQuestionConditionAttribute* condition = EnabledCondition(*owner);
        if (condition == nullptr)
            return nullptr;
        if (ConditionDependsOnPage(*condition))
            state = 3;
        else
            state = QuestionConditionHolds(*question, status, tables, useCascading) ? 1 : 2;
        return condition;
    };

    // Without the answer the tag leaves nothing behind, since the mere presence of the attribute
    // would tick the box.
    if (name == "checked")
        return IsAnswerSelected(status, tag.IntParam("ID")) ? " checked=\"checked\"" : "";
    if (name == "CSSClass")
        return IsAnswerSelected(status, tag.IntParam("IDAnswer")) ? tag.Param("SelectedClass")
                                                                 : tag.Param("UnSelectedClass");
    if (name == "selected") {
        if (!tag.Has("IDQuestion"))
            return "";
        int32_t questionID = tag.IntParam("IDQuestion");
        std::string result;
        auto value = GetQuestionValue(status, questionID, false);
        if (value == nullptr)
            return "";
        // The loop does not stop at the first hit: if several values are known answers, the last
        // one is given. Values that are not answer items are passed over.
        for (int i = 0; i < value->Values().Count(); ++i)
            if (fState.Answers != nullptr && fState.Answers->ContainsKey(value->Values().KeyAt(i)))
                result = value->Values().KeyAt(i);
        return result;
    }
    if (name == "text" || name == "printtext") {
        const int32_t answerID = tag.IntParam("ID");
        std::string text = GetOpenAnswer(status, answerID);
        if (text.empty())
            return "";
        // A date answer is stored as a compact date: shown in the box's own format, or the
        // respondent's language's input format.
        const TDrawingItem* answer = FindItem(fState.Answers.get(), answerID);
        const auto* input =
            answer != nullptr ? FindAttr<const TInputTextAttribute>(*answer, "TInputTextAttribute") : nullptr;
        if (input != nullptr && input->I == TInputTextAttribute::InputDate) {
            std::string format = input->F.empty() && options() != nullptr ? options()->InputDateFormat() : input->F;
            // A text that gives no date (0) is shown as it was stored, and so is a date when there
            // is no format to write it in.
            TDateTime date = CompactToDateTime(MarkedToUTF8(text));
            if (date != 0 && !format.empty())
                text = WideToUtf8(DateToString(format, date));
        }
        // "&" too: the text goes back into a value attribute, and an "&copy" typed by the
        // respondent must come back as typed, not as the character it names.
        text = TextToHtmlEntities(StringReplaceAll(ReplaceNbsp(MarkedToUTF8(text), " "), "&", "&amp;"));
        // "\r\n" must go first: "a\r\nb" becomes "a<br>b", whereas replacing "\n" first would
        // leave the "\r" standing.
        if (name == "printtext")
            text = StringReplaceAll(StringReplaceAll(text, "\r\n", "<br>"), "\n", "<br>");
        return text;
    }
    if (name == "listValue") {
        // The page's digest is that of the option's text as its browser posts it; an answer that
        // came otherwise is taken the same way.
        std::string text = StringReplaceAll(TextToHtmlEntities(MarkedToUTF8(GetOpenAnswer(status, tag.IntParam("ID")))),
                                            "&#160;", "&nbsp;");
        return MD5HexOfText(PostedOptionValue(text)) == tag.Param("Value") ? " selected" : "";
    }
    if (name == "QuestionDisable" || name == "QuestionReadOnly" || name == "TextColor" || name == "CondClass" ||
        name == "BackgroundHidden") {
        int state = 0;
        // Only QuestionDisable looks at the cascading question above a level; the other four tags
        // judge the question by its own condition.
        TQuestionConditionAttribute* condition =
            conditionState(tag.IntParam("IDQuestion"), name == "QuestionDisable", state);
        // Handled before the test for null because this tag has a text for a question without a
        // condition too: states 0 and 1 both give the enabled class.
        if (name == "CondClass") {
            if (state == 3)
                return "";
            if (state == 2)
                return " " + tag.Param("ClName");
            return " " + tag.Param("ClEnabledName");
        }
        if (condition == nullptr)
            return "";
        // A colour is always needed, so this stands before the exit for state 3; a condition left
        // to the page starts with the enabled colour.
        if (name == "TextColor")
            return state == 2 ? tag.Param("DisableColor") : tag.Param("EnableColor");
        if (state == 3)
            return "";
        if (name == "QuestionDisable") {
            if (state == 1)
                return "";
            // From here on the condition does not hold. An input box is disabled, while the text
            // printed in its place is hidden only if the condition's V is set.
            if (tag.Param("PrintedInputText") != "Y")
                return " disabled";
            return condition->V ? " style=\"display: none;\"" : "";
        }
        if (name == "QuestionReadOnly")
            return state == 1 ? "false" : "true";
        if (!condition->V || state == 1)
            return "";
        // The address is left as a tag for the next pass to fill in, so the text around it needs
        // at least two.
        return " style=\"background-image: url(<#Transparent>);\"";
    }
    if (name == "MLText" || name == "CalendarMLText") {
        if (fState.Repository == nullptr)
            return "";
        const auto& [defaultKey, languageKey] = languageKeys();
        // The formatted text, the HTML that the items prepared (styles, links, entities), not
        // the raw lines.
        const TStringList& lines =
            fState.Repository->GetText(tag.IntParam("IDML"), languageKey, true, defaultKey);
        // The lines of a normal text keep their breaks, while the date picker's are joined without
        // any, because a line break would end the quoted string they stand in.
        std::string text = Trim(JoinList(MarkedListToUTF8List(lines), name == "MLText" ? CRLF : ""));
        // The date picker's names stand inside its script's quoted strings.
        if (name == "CalendarMLText")
            return EscapeJavaScript(text);
        if (tag.Param("ReplaceSpaceChar") == "Yes")
            text = NormalizeNbsp(text);
        // The order counts: spaces and markup are dealt with first, so that the escaping for a
        // script or for JSON works on the final text.
        if (tag.Param("StripHTMLTags") == "Yes")
            text = StripHtmlTags(text);
        if (tag.Param("ForJS") == "Yes")
            text = EscapeJavaScript(text);
        if (tag.Param("ForJSON") == "Yes")
            text = EscapeJSONString(text);
        return text;
    }
    if (name == "LANG") {
        std::string code = survey != nullptr ? survey->Languages().GetLanguageCode(fState.LanguageKey) : std::string();
        // Without a code the whole attribute is left out instead of being written empty.
        return code.empty() ? "" : " lang=\"" + code + "\"";
    }
    if (name == "Charset")
        return "utf-8";
    if (name == "formAction")
        return fState.PageAddress;
    // Where there is no survey or campaign its id is given as 0, so these tags do not need either
    // to be open.
    if (name == "IDUserAccount" || name == "IDSurvey" || name == "IDCampaign" || name == "IDRespondentStatus" ||
        name == "IDPage")
        return ReplaceIDTags(name, fState.AccountID, survey != nullptr ? survey->ID : 0, false, status.CurrentPage,
                             status.GetID(), fState.Campaign != nullptr ? fState.Campaign->Settings.ID : 0);
    if (name == "CurrentPage" || name == "ProgressBar" || name == "InvProgressBar") {
        TRespondentStatusContext context(fState.Campaign, &status, *fState.Questions, *fState.Answers);
        if (name == "CurrentPage")
            return std::to_string(GetPagePosition(*fState.LogicRoot, status.CurrentPage, status, context));
        int percent = 0;
        GetProgressPercent(*fState.LogicRoot, status, status.CurrentPage, percent);
        // The inverse bar is what remains: at 30 percent it gives 70. The two always add up to
        // 100.
        return std::to_string(name == "ProgressBar" ? percent : 100 - percent);
    }
    if (name == "AltButton") {
        std::string action = tag.Param("Action");
        if (action.empty())
            return "";
        // Actions 0 to 5 take the texts 166 to 171, so action 3 gives 169. Another number, or an
        // action that is no number, keeps the plain "button".
        int32_t number = StrToIntDef(action, -1);
        std::string text = "button";
        if (number >= 0 && number <= 5) {
            // Must stand before the text is fetched, which depends on the thread's language;
            // English is used when the respondent has no options.
            TThreadLanguageSwitch useLanguage(options() != nullptr ? options()->LanguageCode("en") : std::string("en"));
            text = ThreadTextA(166 + number);
        }
        return " alt=\"" + text + "\" ";
    }
    if (name == "HTML_REP_URL")
        return fState.TempFolder;
    if (name == "ComboBoxQuestion") {
        TDrawingItem* question = FindItem(fState.Questions.get(), tag.IntParam("IDQuestion"));
        if (question == nullptr)
            return "";
        return ComboBoxQuestionScript(*question, tag.IntParam("IDAnswerItemComboBox"), status,
                                      StrToIntDef(tag.Param("IsInCascadingDropdownsQuestion"), 0) != 0,
                                      StrToIntDef(tag.Param("OnChangeEvent"), 0) != 0);
    }
    // With the campaign's B set nothing is written. Otherwise the script sends the browser forward
    // again when the respondent comes back to a page with the back button.
    if (name == "TagForbideBackButton") {
        if (fState.Campaign != nullptr && fState.Campaign->Settings.B)
            return "";
        return std::string("<script type=\"text/javascript\">") + CRLF + "<!--" + CRLF + "window.history.forward(1);" +
               CRLF + "//-->" + CRLF + "</script>";
    }
    // A missing id, class or element counts as enabled. The class names are compared one by one,
    // so looking for "off" does not find "offset".
    if (name == "ScriptEvalCondition")
        return std::string("<script type=\"text/javascript\">") + CRLF +
               "function LinkEnabled(txtID, condClass) {" + CRLF +
               "  if (txtID == '' || condClass == '') return true;" + CRLF +
               "  var el = document.getElementById(txtID);" + CRLF + "  if (el == null) return true;" + CRLF +
               "  var names = el.className.split(' ');" + CRLF +
               "  for (var i = 0; i < names.length; i++) { if (names[i] == condClass) return false; }" + CRLF +
               "  return true;" + CRLF + "}" + CRLF + "</script>";
    // The number travels in a form field and the form is submitted, so the answers on the page are
    // posted with the jump. Returning false keeps a link from following its own address as well.
    if (name == "GotoScript")
        return std::string("<script type=\"text/javascript\">") + CRLF + "function GotoPage(pagenum) {" + CRLF +
               "  document.forms[0].TGotoItemX4.value = pagenum;" + CRLF + "  document.forms[0].submit();" + CRLF +
               "  return false;" + CRLF + "}" + CRLF + "</script>";
    // When the page has no button of that name, a hidden field with the name is added before the
    // submit, so the post carries the same name as a real click. The two IfEnabled functions do
    // nothing when the answer's element is missing or disabled.
    if (name == "TagNavigationScript")
        return std::string("<script type=\"text/javascript\">") + CRLF + "function SimulateButtonClick(buttonName) {" +
               CRLF + "  var buttons = document.getElementsByName(buttonName);" + CRLF +
               "  if (buttons.length > 0) { buttons[0].click(); return true; }" + CRLF +
               "  var input = document.createElement('input');" + CRLF + "  input.type = 'hidden';" + CRLF +
               "  input.name = buttonName;" + CRLF + "  input.value = buttonName;" + CRLF +
               "  document.forms[0].appendChild(input);" + CRLF + "  document.forms[0].submit();" + CRLF +
               "  return true;" + CRLF + "}" + CRLF + "function NextPageIfEnabled(IDAnswer) {" + CRLF +
               "  var el = document.getElementById(IDAnswer);" + CRLF +
               "  if (el != null && !el.disabled) SimulateButtonClick('TButtonItemX1.x');" + CRLF + "}" + CRLF +
               "function CloseSurveyIfEnabled(IDAnswer) {" + CRLF + "  var el = document.getElementById(IDAnswer);" +
               CRLF + "  if (el != null && !el.disabled) SimulateButtonClick('TButtonItemX2.x');" + CRLF + "}" + CRLF +
               "</script>";
    // The field is emptied again after the submit; otherwise the next button pressed on the same
    // page would also post a document's id.
    if (name == "DownloadDocumentScript")
        return std::string("<script type=\"text/javascript\">") + CRLF + "function DownloadDocument(iddoc) {" + CRLF +
               "  document.forms[0].TDownloadDocumentItemX5.value = iddoc;" + CRLF + "  document.forms[0].submit();" +
               CRLF + "  document.forms[0].TDownloadDocumentItemX5.value = '';" + CRLF + "  return false;" + CRLF + "}" +
               CRLF + "</script>";
    if (name == "PrintScript") {
        if (!fState.HasDocumentDownload && !fState.HasPrintButton)
            return "";
        // The print post goes to a window of its own; once it has gone, the form posts into the
        // survey's window again, so that the page's other buttons still lead on.
        return std::string("<script type=\"text/javascript\">") + CRLF +
               "function ChangeTarget() { document.forms[0].target = '_blank'; window.setTimeout(InitTarget, 0); }" +
               CRLF +
               "function InitTarget() { document.forms[0].target = ''; }" + CRLF + "</script>";
    }
    if (name == "PrintUndo")
        return fState.HasDocumentDownload || fState.HasPrintButton ? "lonclick=\"InitTarget()\" " : "";
    if (name == "JSPrintUndo")
        return fState.HasPrintButton ? "InitTarget();" : "";
    if (name == "DisplayError" || name == "DisplayErrorV5") {
        if (!fState.ShowError)
            return "";
        // Each stored text is converted on its own, then they are joined: the question's message
        // and the check's own one may each be marked or in the code page.
        std::string message = MarkedToUTF8(fState.ValidationMessage);
        // Id 0 is no text: items without a text of their own carry it.
        if (fState.Repository != nullptr && fState.ValidationMessageID > 0 &&
            fState.Repository->HasText(fState.ValidationMessageID)) {
            const auto& [defaultKey, languageKey] = languageKeys();
            // The author's text in the respondent's language replaces the message of the check.
            // Only its first line is used, and a text without lines leaves the message blank for
            // the fallback below.
            const TStringList& lines =
                fState.Repository->GetText(fState.ValidationMessageID, languageKey, false, defaultKey);
            message = lines.empty() ? std::string() : MarkedToUTF8(lines.front());
        }
        if (name == "DisplayErrorV5") {
            if (options() != nullptr)
                message =
                    StringReplaceAll(message, "#DateFormat#", MarkedToUTF8(options()->InputDateFormat()));
            // A repository text "Allowed: #Ext#" with "pdf, doc" from the check becomes "Allowed:"
            // with "pdf, doc" on the next line. These placeholders are filled in for
            // DisplayErrorV5 only.
            message = StringReplaceAll(message, "#Size#", std::to_string(fState.MaxUploadSize));
            // A line break, which the escaping below writes as the script's "\n".
            message = StringReplaceAll(message, "#Ext#", "\n" + MarkedToUTF8(fState.ValidationMessage));
        }
        // A check whose author left its message blank is said in the program's own words.
        if (IsBlank(message))
            message = fState.ValidationOwnMessage;
        // A failed save is told along with an invalid answer, on a line of its own, and stands
        // alone when the answers were fine.
        if (!fState.SaveFailure.empty())
            message = IsBlank(message) ? fState.SaveFailure : message + "\n" + fState.SaveFailure;
        if (IsBlank(message))
            return "";
        // The alert runs as soon as the browser reaches the script. MM_goToURL takes its arguments
        // in pairs, the window and then the address, hence the steps of two.
        std::string body =
            std::string(CRLF) + CRLF + "function MM_goToURL() {" + CRLF +
            "  if (typeof RefreshFields == 'function') RefreshFields();" + CRLF +
            "  for (var i = 0; i < (MM_goToURL.arguments.length - 1); i += 2)" + CRLF +
            "    eval(MM_goToURL.arguments[i] + \".location='\" + MM_goToURL.arguments[i + 1] + \"'\");" +
            CRLF + "}" + CRLF + "alert('" + EscapeJavaScript(message) + "');" + CRLF + CRLF;
        // This form comes without script marks, so it has to be placed inside a script already
        // open; the other brings its own.
        if (name == "DisplayErrorV5")
            return body;
        return "<script type=\"text/javascript\">" + body + "</script>";
    }
    // A tag nobody knows vanishes from the page instead of showing up as raw text.
    return "";
}

} // namespace oxbrow
