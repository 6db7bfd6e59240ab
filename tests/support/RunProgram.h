#pragma once
// Starts a program as a user would, with a changed environment, and gives what it printed and
// its exit status.
#include <map>
#include <string>
#include <vector>

namespace oxbrow::test {

struct TProgramRun {
    int ExitCode = -1; // -1 when the program did not end by itself (a signal)
    std::string Out, Err;
};

// Runs the program with the arguments; the named variables are removed from the environment,
// then the given ones set. Waits for the program to end.
TProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& unset = {},
                       const std::map<std::string, std::string>& set = {});

} // namespace oxbrow::test
