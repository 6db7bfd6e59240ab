#pragma once
// The survey-server test double (tests/server/survey_server.py) as a test starts it: a Python
// process on 127.0.0.1 with the fixture state, stopped when the object goes. One start serves a
// whole test suite; Reset() brings the state back between cases.
#include <string>
#include <string_view>
#include <sys/types.h>

namespace oxbrow::test {

class TSurveyServerDouble {
public:
    // Starts the double with the signing key (handed over in its environment) and the fixture
    // folder (tests/server/fixtures when empty); raises when it does not start.
    explicit TSurveyServerDouble(const std::string& signingKey, const std::string& fixtures = "");
    ~TSurveyServerDouble();
    TSurveyServerDouble(const TSurveyServerDouble&) = delete;
    TSurveyServerDouble& operator=(const TSurveyServerDouble&) = delete;

    int Port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string BaseURL() const;
    // The SOAP address of the service.
    std::string ServiceURL() const;

    // Posts a JSON command to the control path and gives the JSON answer.
    std::string Control(std::string_view json);
    // Back to the fixture state, no faults, an empty call log.
    void Reset() { Control("{\"reset\": true}"); }
    // Queues one fault, e.g. R"({"op": "GetSurvey", "kind": "drop", "after": 40, "times": 2})".
    void Inject(std::string_view faultJson);
    // The calls received since the last reset, as "Operation:outcome" joined by blanks.
    std::string Calls();

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

} // namespace oxbrow::test
