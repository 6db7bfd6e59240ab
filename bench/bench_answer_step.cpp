// The answer step under load beside a static server, in one run: wrk posts the first page's
// answers of the survey-run fixture to the local survey server's "/HE" (no button: the answers are
// taken in, checked and stored, and the page is served again with its tags filled) for 10 s over 32
// connections; then nginx serves the same page, as the server wrote it, as a static file on another
// free loopback port under the same load. Counters: requests per second and 99th-percentile latency
// of both, the ratio of the two p99 latencies, and the requests wrk gave up on after 2 s (their
// latency is in no percentile). Needs wrk and nginx (Debian nginx-light).
//
// BM_SavedAnswerStepBesideNginx runs each step as oxbrow-survey-run serves it: the campaign's change
// log saved and committed in the local store inside the request, so that a step stopped at any
// moment resumes where the respondent was; it also reports the disk syncs of one step.
#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Client/windows/LocalHTMLEngine.h"
#include "Client/windows/PageTags.h"
#include "Commun/DiskSync.h"
#include "Commun/ObjectCollection.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/RespondentStatus.h"
#include "session/LocalStore.h"
#include "session/StoreFiles.h"
#include "survey/Survey.h"
#include "tests/support/RawHttp.h"
#include "tests/surveyrun/SurveyRunFixture.h"

namespace oxbrow {
namespace {

namespace fs = std::filesystem;

struct TLoadResult {
    double RequestsPerSecond = 0;
    double P99Ms = 0;
    long Failures = 0;
    long Timeouts = 0; // requests left unanswered for 2 s (a connection the server did not take up)
    std::string Error;
};

double ToMs(const std::string& text) {
    double value = std::atof(text.c_str());
    if (text.find("us") != std::string::npos)
        return value / 1000.0;
    if (text.find("ms") != std::string::npos)
        return value;
    return value * 1000.0; // seconds
}

// wrk for 10 s at 32 connections; its figures read from its report.
TLoadResult RunWrk(const std::string& url, const std::string& script) {
    std::string command = "wrk -t2 -c32 -d10s --latency " + (script.empty() ? "" : "-s " + script + " ") + "'" +
                          url + "' 2>&1";
    TLoadResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        result.Error = "wrk could not be started";
        return result;
    }
    std::string report;
    char line[512];
    while (fgets(line, sizeof line, pipe) != nullptr)
        report += line;
    if (pclose(pipe) != 0) {
        result.Error = "wrk failed: " + report;
        return result;
    }
    auto after = [&report](const std::string& label) -> std::string {
        auto at = report.find(label);
        if (at == std::string::npos)
            return {};
        at += label.size();
        while (at < report.size() && report[at] == ' ')
            ++at;
        return report.substr(at, report.find('\n', at) - at);
    };
    result.RequestsPerSecond = std::atof(after("Requests/sec:").c_str());
    result.P99Ms = ToMs(after("99%"));
    std::string failed = after("Non-2xx or 3xx responses:");
    result.Failures = failed.empty() ? 0 : std::atol(failed.c_str());
    std::string errors = after("Socket errors:");
    if (auto at = errors.find("timeout "); at != std::string::npos)
        result.Timeouts = std::atol(errors.c_str() + at + 8);
    if (result.RequestsPerSecond <= 0 || result.P99Ms <= 0)
        result.Error = "no figures in the wrk report: " + report;
    return result;
}

// Whether the static server answers the page yet.
bool Serves(int port) {
    try {
        return Exchange(port, RawRequest(port, "GET", "/page.html", {})).Status == 200;
    } catch (const std::exception&) {
        return false;
    }
}

// A multipart body of the first page's fields, without a navigation button.
std::string PageBody() {
    std::string body;
    for (const auto& [name, value] : {std::pair<std::string, std::string>{"TQuestionItemX1", "1"},
                                      {"TSingleChoiceAnswerItemX1_", "102"},
                                      {"TQuestionItemX2", "2"},
                                      {"TTextBoxItemX2_201", "Rex"},
                                      {"TQuestionItemX3", "3"},
                                      {"TTextBoxItemX3_301", "5"}})
        body += "--b0\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    return body + "--b0--\r\n";
}

std::string LuaString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out + "\"";
}

// A loopback port that nothing listens on now (the system's choice for a socket bound to port 0).
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

// The run's temporary folder, removed with everything in it when the run ends.
struct TRunFolder {
    TRunFolder() {
        char pattern[] = "/tmp/oxbrow-bench-XXXXXX";
        Root = mkdtemp(pattern);
    }
    ~TRunFolder() {
        std::error_code ignored;
        fs::remove_all(Root, ignored);
    }
    TRunFolder(const TRunFolder&) = delete;
    TRunFolder& operator=(const TRunFolder&) = delete;
    fs::path Root;
};

void AnswerStepBesideNginx(benchmark::State& state, bool saved) {
    TRunFolder folder;
    const fs::path& root = folder.Root;
    fs::create_directories(root / "pages");
    fs::create_directories(root / "www");
    fs::create_directories(root / "nginx");
    fs::create_directories(root / "bck");

    std::unique_ptr<TSurvey> survey = BuildSurveyRunSurvey();
    auto& campaign = dynamic_cast<TCampaign&>(*survey->Campaigns().FindByKey("3"));
    campaign.SetRespondentStatuses(new TCampaignStatuses(), true);
    auto status = std::make_shared<TRespondentStatus>(5);
    campaign.RespondentStatuses()->AddStatus(status->GetIDText(), status);

    // As oxbrow-survey-run saves each served step: the campaign's log file of account 7, survey 12,
    // then the commit (under the server's lock, inside the request).
    const std::string data = (root / "bck").string() + "/";
    std::atomic<uint64_t> saves{0};
    TLocalHTMLEngine engine;
    if (saved)
        engine.WindowPort().RefreshStatusList = [&] {
            SaveStatusLogFile(data, 7, 12, 3, campaign.PendingLog());
            CommitNewFiles(data);
            ++saves;
        };
    engine.StartServer((root / "pages").string() + "/", "", FreePort());
    engine.OpenSurvey(7, *survey, campaign, *status, true, false, -1);
    const int port = engine.Server().Port();
    const std::string body = PageBody();
    const uint64_t syncsBefore = DiskSyncCount();
    TRawHttpReply first = Exchange(port, RawRequest(port, "POST", "/HE?P=10&D=now", KeyLine(engine.Server()), body,
                                                     "multipart/form-data; boundary=b0"));
    const uint64_t stepSyncs = DiskSyncCount() - syncsBefore;
    if (first.Status != 200 || (saved && saves != 1)) {
        engine.StopServer();
        state.SkipWithError("the answer step failed");
        return;
    }
    std::ofstream(root / "www" / "page.html", std::ios::binary) << first.Body;
    std::ofstream(root / "post.lua") << "wrk.method = \"POST\"\nwrk.body = " << LuaString(body)
                                     << "\nwrk.headers[\"Content-Type\"] = \"multipart/form-data; boundary=b0\"\n"
                                     << "wrk.headers[\"Cookie\"] = " << LuaString(engine.Server().KeyCookie()) << "\n";

    // nginx: one process in the foreground, no log, the page as a static file.
    const int nginxPort = FreePort();
    std::ofstream(root / "nginx" / "nginx.conf")
        << "master_process off;\ndaemon off;\nworker_processes 1;\npid " << (root / "nginx" / "nginx.pid").string()
        << ";\nerror_log " << (root / "nginx" / "error.log").string()
        << ";\nevents { worker_connections 1024; }\nhttp {\n  access_log off;\n  default_type text/html;\n"
           "  client_body_temp_path " << (root / "nginx").string() << ";\n  server {\n    listen 127.0.0.1:"
        << nginxPort << ";\n    root " << (root / "www").string() << ";\n  }\n}\n";

    TLoadResult server, nginx;
    for (auto _ : state) {
        server = RunWrk("http://127.0.0.1:" + std::to_string(port) + "/HE?P=10&D=now", (root / "post.lua").string());
        pid_t child = fork();
        if (child == 0) {
            execlp("nginx", "nginx", "-p", (root / "nginx").c_str(), "-c", (root / "nginx" / "nginx.conf").c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 200 && !Serves(nginxPort); ++i)
            usleep(10000);
        nginx = RunWrk("http://127.0.0.1:" + std::to_string(nginxPort) + "/page.html", "");
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
    }
    engine.StopServer();
    if (!server.Error.empty() || !nginx.Error.empty()) {
        state.SkipWithError((server.Error + nginx.Error).c_str());
        return;
    }
    if (server.Failures > 0) {
        state.SkipWithError("the answer step answered with errors");
        return;
    }
    state.counters["step_rps"] = server.RequestsPerSecond;
    state.counters["step_p99_ms"] = server.P99Ms;
    state.counters["nginx_rps"] = nginx.RequestsPerSecond;
    state.counters["nginx_p99_ms"] = nginx.P99Ms;
    state.counters["p99_ratio"] = server.P99Ms / nginx.P99Ms;
    state.counters["step_timeouts"] = static_cast<double>(server.Timeouts);
    state.counters["nginx_timeouts"] = static_cast<double>(nginx.Timeouts);
    if (saved)
        state.counters["step_syncs"] = static_cast<double>(stepSyncs);
}

void BM_AnswerStepBesideNginx(benchmark::State& state) {
    AnswerStepBesideNginx(state, false);
}
BENCHMARK(BM_AnswerStepBesideNginx)->Iterations(1)->Unit(benchmark::kSecond);

void BM_SavedAnswerStepBesideNginx(benchmark::State& state) {
    AnswerStepBesideNginx(state, true);
}
BENCHMARK(BM_SavedAnswerStepBesideNginx)->Iterations(1)->Unit(benchmark::kSecond);

// One answer step handled in the process, without HTTP: the time a request holds the server's lock.
void BM_AnswerStepUnderLock(benchmark::State& state) {
    TRunFolder folder;
    const fs::path& root = folder.Root;
    std::unique_ptr<TSurvey> survey = BuildSurveyRunSurvey();
    auto& campaign = dynamic_cast<TCampaign&>(*survey->Campaigns().FindByKey("3"));
    campaign.SetRespondentStatuses(new TCampaignStatuses(), true);
    auto status = std::make_shared<TRespondentStatus>(5);
    campaign.RespondentStatuses()->AddStatus(status->GetIDText(), status);
    TLocalHTMLEngine engine;
    engine.StartServer(root.string() + "/", "", FreePort());
    engine.OpenSurvey(7, *survey, campaign, *status, true, false, -1);
    TObjectCollection uploads(1);
    TServerRequest request;
    request.Method = "POST";
    request.Document = "/HE";
    request.QueryText = "P=10&D=now";
    request.Params = {"P=10", "D=now", "TQuestionItemX1=1", "TSingleChoiceAnswerItemX1_=102", "TQuestionItemX2=2",
                      "TTextBoxItemX2_201=Rex", "TQuestionItemX3=3", "TTextBoxItemX3_301=5"};
    request.UserAgent = "wrk";
    request.Uploads = &uploads;
    size_t bytes = 0;
    for (auto _ : state) {
        TServerResponse response;
        std::lock_guard<std::mutex> guard(engine.Server().Lock());
        engine.HandleRequest(request, response);
        bytes += response.Content.size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    engine.StopServer();
}
BENCHMARK(BM_AnswerStepUnderLock)->Unit(benchmark::kMicrosecond);

// The page producer on texts that a reading in quadratic time would take minutes over: a line
// without a blank wrapped (1 to 16 MiB), and author HTML of "<#a " repeated, never closed (100 KB
// to 1.6 MB). Both should grow linearly (the reported complexity).
void BM_WrapLineWithoutBlanks(benchmark::State& state) {
    const std::string line(static_cast<size_t>(state.range(0)), 'x');
    for (auto _ : state) {
        std::string wrapped = WrapLongLines(line);
        benchmark::DoNotOptimize(wrapped.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WrapLineWithoutBlanks)->RangeMultiplier(4)->Range(1 << 20, 16 << 20)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void BM_ExpandUnclosedTags(benchmark::State& state) {
    std::string text;
    for (int64_t i = 0; i < state.range(0); ++i)
        text += "<#a ";
    for (auto _ : state) {
        std::string expanded = ExpandPageTags(text, [](const TPageTag&) { return std::string(); });
        benchmark::DoNotOptimize(expanded.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ExpandUnclosedTags)->RangeMultiplier(4)->Range(25000, 400000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace oxbrow
