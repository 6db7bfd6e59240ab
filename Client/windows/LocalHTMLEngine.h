#pragma once
// The survey window's engine without its window: the local survey server it owns, the survey run
// state its request handlers share, the opening of a respondent status, the preparation of the
// survey's pages, the dispatch of every path, the answer step and the serve-time page tags.
//
// Every request runs under the server's one lock (TLocalServer::Lock). The main thread takes the
// same lock for its own work on the open survey and status (the auto-save, deleting the open
// status): ForgetStatus under the lock leaves no request with a survey or status that is about to
// be freed.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "Client/windows/LocalServer.h"
#include "Client/windows/PageTags.h"

namespace oxbrow {

class TAnswerStepIndex;
class TCampaign;
class TDrawingItem;
class TLinguisticOptions;
class TMultilingualRepository;
class TObjectCollection;
class TPageItem;
class TQuestionCollec;
class TQuestionConditionAttribute;
class TRespondentStatus;
class TSurvey;
class TSurveyLogicBranch;

// What a request may ask of the window, carried out by the window on its own thread.
struct TSurveyWindowPort {
    std::function<void()> CloseWindow;       // after a valid finish
    // After a valid finish beside the contact's other answers: the window stays open and shows
    // their refreshed list in place of the page.
    std::function<void()> ShowOtherAnswers;
    std::function<void()> RefreshStatusList; // after a served step
    // Under the server's lock, before the step's reply leaves: what the step changed in the
    // campaign (its log entry, the status and its uploaded files) is put on the disk. A failure
    // fails the request: the page never shows as accepted what is not kept.
    std::function<void(TCampaign&)> KeepChanges;
    std::function<void()> ShowTouchKeyboard; // "/KBUP"
};

// The run state the handlers share; read and changed only under the server's lock.
struct TSurveyRunState {
    std::string TempFolder; // with its trailing "/"
    std::string BaseAddress;
    int32_t AccountID = 0;
    TSurvey* Survey = nullptr;
    TCampaign* Campaign = nullptr;
    TRespondentStatus* Status = nullptr;
    std::unique_ptr<TQuestionCollec> Questions;
    std::unique_ptr<TObjectCollection> Answers;
    std::unique_ptr<TAnswerStepIndex> StepIndex; // of the two tables and the logic tree
    std::unique_ptr<TRespondentStatus> RequestCopy;
    TSurveyLogicBranch* LogicRoot = nullptr;
    std::unique_ptr<TObjectCollection> Pages; // owned page copies keyed by page id, in logic order
    std::string LanguageKey;
    std::unique_ptr<TMultilingualRepository> Repository;
    int32_t FirstPageID = -1;
    std::string PageAddress;
    // The pages handed to the browser since the status was opened (the opening's page, then every
    // page a step served): a step is taken only from one of them or from the status's current page.
    std::set<int32_t> ServedPages;
    std::string ValidationAnchor;
    std::string ValidationMessage;
    int32_t ValidationMessageID = 0;
    // UTF-8: the program's own words for the failing check, shown where the survey gives none.
    std::string ValidationOwnMessage;
    // UTF-8: the step could not be kept on the disk; shown with the page served again.
    std::string SaveFailure;
    bool AnswersValid = true;
    bool ShowError = false;
    bool HasPrintButton = false;
    bool HasDocumentDownload = false;
    bool ShowOtherAnswers = false;
    int32_t MaxUploadSize = -1; // kilobytes; -1 no limit
    bool OldBrowser = false;
    // The questions of the page served (not owned), collected for an old browser only: a
    // condition that reads one of them is left to the page itself.
    std::unique_ptr<TObjectCollection> PageQuestions;
    // The survey whose pages are prepared (files in the temporary folder, page copies, repository),
    // by id and version: a survey object freed and another made at the same address is never taken
    // for the one prepared.
    bool PagesPrepared = false;
    int32_t PreparedSurveyID = 0;
    int32_t PreparedSurveyVersion = 0;
};

class TLocalHTMLEngine {
public:
    // The server takes the limits given (TLocalServerLimits).
    explicit TLocalHTMLEngine(TLocalServerLimits limits = {});
    ~TLocalHTMLEngine();
    TLocalHTMLEngine(const TLocalHTMLEngine&) = delete;
    TLocalHTMLEngine& operator=(const TLocalHTMLEngine&) = delete;

    // Forgets the open survey, keeps the temporary folder (its path with a trailing "/") and
    // starts the server from the port upwards (TLocalServer::Start).
    void StartServer(std::string tempFolder, std::string_view localURL, int port);
    void StopServer();

    // Opens the status for the browser and gives the address to show: the first page when the
    // status's current page is -1 or 0, else that page, as the server's entry address (the one
    // that lets the browser in, TLocalServer::EntryAddress). Prepares the pages when asked or when the
    // survey is not the one last prepared; draws the status's page rotation again; the status's
    // begin date becomes now. Takes the lock.
    std::string OpenSurvey(int32_t accountID, TSurvey& survey, TCampaign& campaign, TRespondentStatus& status,
                           bool rebuildPages, bool showOtherAnswers, int32_t maxUploadSize);
    // Leaves no request with the status, the survey or its question and answer tables (before the
    // status is deleted or the window closes; a synchronisation or an account deletion may free the
    // survey afterwards). The prepared pages stay for the next opening of the same survey, their
    // pictures no longer linked. Takes the lock.
    void ForgetStatus();

    // Renders the pages of the survey's logic tree into the temporary folder (pages without random
    // rotation as "<id>.htm", UTF-8) and writes the survey's pictures. Deletes the files directly in
    // the folder first. Call under the lock (OpenSurvey does).
    void PreparePages(TSurvey& survey);

    // Base address + "HE?P=" + the page id + "&D=" + the current date and time.
    std::string PageURL(int32_t pageID) const;

    // The dispatch of one request (the server calls it under the lock).
    void HandleRequest(TServerRequest& request, TServerResponse& response);

    // One page tag, as the page producer asks for it during a request.
    std::string PageTag(const TPageTag& tag);
    // The tags of the text expanded the given number of times; with wrap, every replacement goes
    // through WrapLongLines.
    std::string ProduceContent(std::string_view text, int passes, bool wrap = true);

    TLocalServer& Server() { return *fServer; }
    TSurveyRunState& RunState() { return fState; }
    TSurveyWindowPort& WindowPort() { return fPort; }
    // The file served at "/ProtoScripta.js" (the page scripts resource).
    void SetScriptResourceFile(std::string path) { fScriptResourceFile = std::move(path); }

private:
    // ForgetStatus under the lock.
    void ForgetSurvey();
    // Links the pictures of the page copies to the survey's pictures (none for nullptr).
    void LinkPageImages(const TObjectCollection* images);
    void AnswerStep(TServerRequest& request, TServerResponse& response);
    // Files the status in the campaign's pending log (an update entry) and dates its answers.
    void LogStep(TRespondentStatus& status);
    // The window's KeepChanges for the run's campaign. False when the step could not be kept: the
    // failure is logged and the page served next says so (the changes stay in memory, for the next
    // save to take).
    bool KeepChanges();
    // The page's document (its file, else its copy rendered) with its tags expanded.
    std::string ServePage(int32_t pageID, const std::string& userAgent);
    // "/RMF" (filter false) and "/FCQ" (filter true): the live replies of the page named by
    // "IDPage" for the posted control values, read into a copy of the status.
    void LiveReply(const TServerRequest& request, TServerResponse& response, bool filter);
    // "/P": the pages of the respondent's path up to the one asked for, in print form, as one
    // document written to "print.htm" and served from it.
    void PrintDocument(const TServerRequest& request, TServerResponse& response);
    // The page's interactive document (UTF-8), its serve-time tags left in. The items write some
    // texts (the title, the author's scripts, option lists) in UTF-8 and others in the code page:
    // only the latter are converted.
    std::string RenderPage(TDrawingItem& page, bool rotate);
    // The text of a page rendered in advance into the temporary folder; null when the file does
    // not exist. Read once and kept while the file stays the same one.
    const std::string* PageFileText(const std::string& path);
    // The window's copy of the page named by the request's "IDPage".
    TPageItem& RequestedPage(const TServerRequest& request);
    // "/HS": the request function, then the page's cascading, page, refresh-fields and hint scripts.
    std::string HeaderScript(const TServerRequest& request);
    void ServeFile(const std::string& relativePath, const char* contentType, TServerResponse& response);
    void ServePicture(const TServerRequest& request, TServerResponse& response);
    std::string SharedPageTag(const TPageTag& tag);
    // The old-browser flag of the request's user agent and, for an old browser, the questions of
    // the page served.
    void NoteBrowser(const std::string& userAgent, const TDrawingItem* page);
    // The condition is left to the page: an old browser and a filter that reads a question of the
    // page served.
    bool ConditionDependsOnPage(const TQuestionConditionAttribute& condition) const;
    // The widget tags (LocalHTMLEngineTags.cpp): false for a tag that is none of them.
    bool WidgetTag(const TPageTag& tag, std::string& result);
    const TLinguisticOptions* RespondentOptions() const;
    TRespondentStatus& TagStatus() const;

    TSurveyRunState fState;
    TSurveyWindowPort fPort;
    std::string fScriptResourceFile;
    std::string fUserAgent;
    std::unique_ptr<TLocalServer> fServer;
    // Page files as last read, by path: the text and the identity of the file it came from.
    struct TPageFile {
        uint64_t Device = 0, Inode = 0;
        int64_t Size = -1, ModifiedSeconds = 0, ModifiedNanoseconds = 0;
        std::string Text;
    };
    std::map<std::string, TPageFile> fPageFiles;
};

} // namespace oxbrow
