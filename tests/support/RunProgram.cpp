/*
 * Runs a program in a forked child whose output and error text go to two files in a fresh
 * temporary folder, and reads them back once the child has ended. With files instead of pipes the
 * parent has nothing to drain while it waits, so a large output cannot block the child.
 */
#include "tests/support/RunProgram.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace oxbrow::test {

namespace {

std::string TextOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

TProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& unset, const std::map<std::string, std::string>& set) {
    std::string folder = (std::filesystem::temp_directory_path() / "oxbrow-run-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr)
        throw std::runtime_error("cannot make a folder for the program's output");
    const std::string outPath = folder + "/out", errPath = folder + "/err";

    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> args;
    // The pointers lead into the strings of argv, so argv must not change from here until execv
    // has used them.
    for (std::string& argument : argv)
        args.push_back(argument.data());
    args.push_back(nullptr);

    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        // Removal comes first, so a name in both lists ends up set.
        for (const std::string& name : unset)
            ::unsetenv(name.c_str());
        for (const auto& [name, value] : set)
            ::setenv(name.c_str(), value.c_str(), 1);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // A failure here or in execv shows as exit code 127; _exit skips the exit handlers and
        // buffered output copied from the parent.
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
            ::_exit(127);
        ::execv(program.c_str(), args.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    TProgramRun run;
    run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.Out = TextOf(outPath);
    run.Err = TextOf(errPath);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return run;
}

} // namespace oxbrow::test
