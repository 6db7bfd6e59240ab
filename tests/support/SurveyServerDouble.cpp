/*
 * Starts a Python server script as a child process, learns its port from the first line it prints,
 * and talks to it over HTTP with libcurl. The constructor returns only after reading that line, so
 * the port is known before a test can send a request. Inject and Calls build on Control, which
 * posts JSON and gives back the raw answer. The destructor uses the stored process id to end the
 * child and reap it.
 */
#include "tests/support/SurveyServerDouble.h"

#include <curl/curl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace oxbrow::test {

namespace {

#ifndef OXBROW_SURVEY_SERVER
// This default is relative, so it is found only from the right working directory; a build can
// define another path.
#define OXBROW_SURVEY_SERVER "tests/server/survey_server.py"
#endif

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// libcurl may deliver an answer in several pieces, hence the append, and takes any return value
// other than the byte count as a failed transfer.
size_t Collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

} // namespace

TSurveyServerDouble::TSurveyServerDouble(const std::string& signingKey, const std::string& fixtures) {
    const std::string script = OXBROW_SURVEY_SERVER;
    const std::string folder = fixtures.empty() ? FolderOf(script) + "/fixtures" : fixtures;
    int out[2];
    if (pipe(out) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in this order in the child: the pipe's write end becomes standard output
    // before the original descriptors are closed.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::string keyVariable = "SURVEY_SERVER_KEY=" + signingKey;
    std::vector<char*> environment;
    // Inherited entries with these prefixes are dropped, so the key appears once and the caller's
    // Python settings, such as PYTHONPATH, do not reach the script.
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (std::string_view(*variable).rfind("SURVEY_SERVER_KEY=", 0) != 0 &&
            std::string_view(*variable).rfind("PYTHON", 0) != 0)
            environment.push_back(*variable);
    // The environment holds pointers into these local strings, which must therefore live until
    // posix_spawn has returned.
    environment.push_back(keyVariable.data());
    std::string noBytecode = "PYTHONDONTWRITEBYTECODE=1"; // nothing written into the source tree
    environment.push_back(noBytecode.data());
    environment.push_back(nullptr);
    std::string python = "/usr/bin/python3", fixturesArgument = "--fixtures=" + folder;
    std::string scriptArgument = script;
    char* argv[] = {python.data(), scriptArgument.data(), fixturesArgument.data(), nullptr};
    const int spawned = posix_spawn(&pid_, python.c_str(), &actions, nullptr, argv, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy of the write end left open, the read loop below would never see the
    // end of the pipe if the child quit without printing a line.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        throw std::runtime_error("the survey server double could not be started");
    }
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n')
        line += c;
    close(out[0]);
    // The destructor does not run for an object whose constructor throws, so the child has to be
    // killed and reaped here.
    if (line.rfind("PORT ", 0) != 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        throw std::runtime_error("the survey server double did not start: '" + line + "'");
    }
    // The first five characters are the "PORT " prefix: "PORT 8123" gives 8123.
    port_ = std::stoi(line.substr(5));
}

TSurveyServerDouble::~TSurveyServerDouble() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

std::string TSurveyServerDouble::BaseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string TSurveyServerDouble::ServiceURL() const {
    return BaseURL() + "/JaxelServer.JaxelServer_5_13/soap/IJaxelServer_5_13";
}

std::string TSurveyServerDouble::Control(std::string_view json) {
    CURL* curl = curl_easy_init();
    if (curl == nullptr)
        throw std::runtime_error("curl_easy_init failed");
    std::string answer;
    const std::string url = BaseURL() + "/control";
    const std::string body(json);
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // libcurl keeps only the pointer to this data, so body must outlive the transfer.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 10000L);
    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    // Only a failed transfer raises; an answer with an HTTP error status is returned like any
    // other.
    if (code != CURLE_OK)
        throw std::runtime_error(std::string("control request failed: ") + curl_easy_strerror(code));
    return answer;
}

void TSurveyServerDouble::Inject(std::string_view faultJson) {
    // The text goes between the brackets unescaped, so it must already be a valid JSON object.
    Control("{\"faults\": [" + std::string(faultJson) + "]}");
}

std::string TSurveyServerDouble::Calls() {
    // The answer is {"calls": [["Op", "outcome"], ...]}: flattened without a JSON parser.
    const std::string answer = Control("{\"calls\": true}");
    std::string calls;
    std::string field;
    bool inString = false;
    int inPair = 0;
    // Each closing quote ends a field, and inPair tells whether it was the operation (0) or the
    // outcome (1): [["A", "ok"], ["B", "drop"]] becomes "A:ok B:drop". This relies on strings
    // without escaped quotes.
    for (char ch : answer.substr(answer.find('[') + 1)) {
        if (ch == '"') {
            inString = !inString;
            if (!inString) {
                if (inPair == 0)
                    calls += (calls.empty() ? "" : " ") + field;
                else
                    calls += ":" + field;
                inPair ^= 1;
                field.clear();
            }
        } else if (inString) {
            field += ch;
        }
    }
    return calls;
}

} // namespace oxbrow::test
