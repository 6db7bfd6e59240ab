// oxbrow-survey-run: one respondent status of the local store answered in a browser, without the
// survey window. The program loads the store, opens the status on the local survey server and
// prints the address to show: the server's entry address, which gives the browser that opens it
// the key every later request must carry, as the survey window's browser gets it. Every served
// step is saved as the window's auto-save saves it (the campaign's change log, committed), so a
// run that is stopped at any moment resumes where the respondent was. A valid finish saves and ends the program. With --dump it prints the stored
// status and the campaign's change log as JSON instead.
//
//   oxbrow-survey-run --data <folder> --temp <folder> --account <id> --survey <id> --campaign <id>
//                     --status <id> --key <installation key> [--port <first port>]
//                     [--upload-limit <KB>] [--body-span <ms>] [--min-body-rate <bytes/s>]
//                     [--scripts <file>] [--dump]
//
// --body-span and --min-body-rate set how the local survey server judges a slow request body
// (TLocalServerLimits::BodyTimeout and MinBodyRate).
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "Client/windows/LocalHTMLEngine.h"
#include "Commun/BytesAndFiles.h"
#include "Commun/CodePage.h"
#include "Commun/Digests.h"
#include "Commun/ObjectCollection.h"
#include "Commun/Random.h"
#include "respondents/AnswerIntake.h"
#include "respondents/AnswerValues.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/LogRespondentStatus.h"
#include "respondents/RespondentStatus.h"
#include "respondents/UploadedFile.h"
#include "session/LocalStore.h"
#include "session/UserAccountBackup.h"
#include "survey/Survey.h"

using namespace oxbrow;

namespace {

constexpr const char* Usage =
    "usage: oxbrow-survey-run --data <folder> --temp <folder> --account <id> --survey <id> --campaign <id>\n"
    "                         --status <id> --key <installation key> [--port <first port>]\n"
    "                         [--upload-limit <KB>] [--body-span <ms>] [--min-body-rate <bytes/s>]\n"
    "                         [--scripts <file>] [--dump]\n";

std::string WithSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

std::string Json(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// The answers of a status: {"question": {"answer": "open text", ...}, ...}, texts in UTF-8.
std::string AnswersJson(TRespondentStatus& status) {
    auto values = BuildQuestionValues(status);
    std::string out = "{";
    for (int q = 0; q < values->Count(); ++q) {
        auto* value = dynamic_cast<TQuestionValue*>(values->ObjectAt(q));
        out += (q > 0 ? "," : "") + Json(values->KeyAt(q)) + ":{";
        for (int a = 0; value != nullptr && a < value->Values().Count(); ++a) {
            auto* answer = dynamic_cast<TAnswerValue*>(value->Values().ObjectAt(a));
            out += (a > 0 ? "," : "") + Json(value->Values().KeyAt(a)) + ":" +
                   Json(answer != nullptr ? MarkedToUTF8(answer->T) : std::string());
        }
        out += "}";
    }
    return out + "}";
}

std::string StatusJson(TRespondentStatus& status) {
    std::string out = "{\"C\":" + std::to_string(status.CurrentPage) + ",\"H\":" +
                      (status.HasAnswered ? "true" : "false") + ",\"AQ\":[";
    for (size_t i = 0; i < status.AnsweredQuestions.size(); ++i)
        out += (i > 0 ? "," : "") + status.AnsweredQuestions[i];
    out += "],\"answers\":" + AnswersJson(status) + ",\"files\":{";
    if (TUploadedFileCollec* files = status.UploadedFiles()) {
        for (int i = 0; i < files->Count(); ++i) {
            TUploadedFile& file = files->FileAt(i);
            std::string digest;
            if (!file.Content.empty()) {
                TBytes bytes = DecompressBytes(file.Content);
                digest = MD5HexOfText(std::string(bytes.begin(), bytes.end()));
            }
            out += (i > 0 ? "," : "") + Json(files->KeyAt(i)) + ":{\"name\":" + Json(MarkedToUTF8(file.Name)) +
                   ",\"md5\":" + Json(digest) + "}";
        }
    }
    return out + "}}";
}

struct TOpened {
    std::unique_ptr<TUserAccountBackup> Store;
    TSurvey* Survey = nullptr;
    TCampaign* Campaign = nullptr;
    std::shared_ptr<TRespondentStatus> Status;
};

TOpened OpenStore(const std::map<std::string, std::string>& options) {
    const std::string data = WithSeparator(options.at("data"));
    std::filesystem::create_directories(data + "archive");
    RecoverInterruptedCommit(data, data + "archive/");
    int32_t account = std::stoi(options.at("account"));
    TOpened opened;
    opened.Store = TUserAccountBackup::CreateForLogin(data, account, account);
    bool resynchronise = false;
    opened.Store->LoadFromFiles("", resynchronise, options.at("key"));
    auto* backup = dynamic_cast<TSurveyBackup*>(opened.Store->SurveyBackups.FindByKey(options.at("survey")));
    if (backup == nullptr)
        throw Exception("Survey " + options.at("survey") + " is not in the store");
    opened.Survey = &backup->Survey();
    opened.Campaign = dynamic_cast<TCampaign*>(opened.Survey->Campaigns().FindByKey(options.at("campaign")));
    if (opened.Campaign == nullptr || opened.Campaign->RespondentStatuses() == nullptr)
        throw Exception("Campaign " + options.at("campaign") + " is not in the survey");
    opened.Status = opened.Campaign->RespondentStatuses()->FindStatus(options.at("status"));
    if (opened.Status == nullptr)
        throw Exception("Respondent status " + options.at("status") + " is not in the campaign");
    return opened;
}

int Dump(const std::map<std::string, std::string>& options) {
    TOpened opened = OpenStore(options);
    std::string out = "{\"status\":" + StatusJson(*opened.Status) + ",\"log\":[";
    TObjectCollection& log = opened.Campaign->PendingLog();
    for (int i = 0; i < log.Count(); ++i) {
        auto* entry = dynamic_cast<TLogRespondentStatus*>(log.ObjectAt(i));
        if (entry == nullptr)
            continue;
        out += (i > 0 ? "," : "") + std::string("{\"key\":") + Json(log.KeyAt(i)) + ",\"id\":" +
               std::to_string(entry->LogID) + ",\"status\":" + std::to_string(entry->StatusID) +
               ",\"campaign\":" + std::to_string(entry->CampaignID) + ",\"mode\":" + std::to_string(entry->Mode) +
               ",\"C\":" + (entry->Status != nullptr ? std::to_string(entry->Status->CurrentPage) : "null") + "}";
    }
    std::cout << out << "]}" << std::endl;
    return 0;
}

int Run(const std::map<std::string, std::string>& options) {
    // The signals that end the run are taken by this thread alone, from before the server's
    // threads start.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    TOpened opened = OpenStore(options);
    Randomize();
    const std::string key = options.at("key");
    const std::string data = WithSeparator(options.at("data"));
    TUserAccountBackup& store = *opened.Store;
    auto save = [&store, &key, &data] {
        store.SaveLogFiles(key);
        CommitNewFiles(data);
    };

    TLocalServerLimits limits;
    if (options.count("body-span"))
        limits.BodyTimeout = std::chrono::milliseconds(std::stoi(options.at("body-span")));
    if (options.count("min-body-rate"))
        limits.MinBodyRate = static_cast<size_t>(std::stoul(options.at("min-body-rate")));
    TLocalHTMLEngine engine(limits);
    std::string scripts = options.count("scripts") ? options.at("scripts") : std::string();
    if (scripts.empty()) {
        std::error_code error;
        auto program = std::filesystem::read_symlink("/proc/self/exe", error);
        scripts = (program.parent_path() / "ProtoScripta.js").string();
    }
    engine.SetScriptResourceFile(scripts);
    // Both run under the server's lock, inside the request that served the step.
    engine.WindowPort().RefreshStatusList = save;
    engine.WindowPort().CloseWindow = [&save] {
        save();
        kill(getpid(), SIGUSR1);
    };
    std::string temp = WithSeparator(options.at("temp"));
    std::filesystem::create_directories(temp);
    engine.StartServer(temp, "", options.count("port") ? std::stoi(options.at("port")) : 8089);
    int32_t limit = options.count("upload-limit") ? std::stoi(options.at("upload-limit")) : -1;
    std::string address = engine.OpenSurvey(std::stoi(options.at("account")), *opened.Survey, *opened.Campaign,
                                            *opened.Status, true, false, limit);
    std::string rotation;
    {
        std::lock_guard<std::mutex> guard(engine.Server().Lock());
        for (const auto& page : opened.Status->RotationShownPages)
            rotation += (rotation.empty() ? "" : " ") + page;
    }
    std::cout << "URL " << address << "\nROTATION " << rotation << std::endl;

    int received = 0;
    sigwait(&signals, &received);
    engine.StopServer();
    if (received == SIGUSR1)
        std::cout << "FINISHED" << std::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> options;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--dump") {
            options["dump"] = "1";
        } else if (argument.rfind("--", 0) == 0 && i + 1 < argc) {
            options[argument.substr(2)] = argv[++i];
        } else {
            std::cerr << "oxbrow-survey-run: unknown argument '" << argument << "'\n" << Usage;
            return 2;
        }
    }
    for (const char* required : {"data", "account", "survey", "campaign", "status", "key"}) {
        if (!options.count(required) || (!options.count("dump") && !options.count("temp"))) {
            std::cerr << Usage;
            return 2;
        }
    }
    try {
        return options.count("dump") ? Dump(options) : Run(options);
    } catch (const std::exception& e) {
        std::cerr << "oxbrow-survey-run: " << e.what() << std::endl;
        return 1;
    }
}
