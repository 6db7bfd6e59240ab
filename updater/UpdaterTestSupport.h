#pragma once
// Fakes of the updater's platform stand-ins and a scratch folder, for the updater's tests only.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "updater/PosixPorts.h"
#include "updater/UpdaterPorts.h"

namespace oxbrow::test {

// A fresh folder under the system's temporary folder, removed with its content at the end.
class TScratchFolder {
public:
    TScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zorvlu-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a scratch folder");
        Root = std::filesystem::path(pattern);
    }
    ~TScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(Root, ignored);
    }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return Root; }

private:
    std::filesystem::path Root;
};

inline void WriteFileText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadFileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Real files, with renames, copies and deletions that fail on demand, like a file in use.
class TFakeFiles : public TPosixUpdateFiles {
public:
    // Failures still to come per source path; -1 fails for ever.
    std::map<std::string, int> RenameFailures, CopyFailures, RemoveFailures;

    bool Rename(const std::string& from, const std::string& to) override {
        return !Fails(RenameFailures, from) && TPosixUpdateFiles::Rename(from, to);
    }
    bool CopyNew(const std::string& from, const std::string& to) override {
        return !Fails(CopyFailures, from) && TPosixUpdateFiles::CopyNew(from, to);
    }
    // Each file put on the disk, with its content then and whether its backup was still there.
    std::vector<std::string> Flushed;
    bool Flush(const std::string& path) override {
        Flushed.push_back(path + ": " + ReadFileText(path) + (Exists(path + ".bck") ? " (backup kept)" : ""));
        return TPosixUpdateFiles::Flush(path);
    }
    // A failure throws, as the system does.
    bool Remove(const std::string& path) override {
        if (Fails(RemoveFailures, path))
            throw std::filesystem::filesystem_error("file in use", path,
                                                    std::make_error_code(std::errc::device_or_resource_busy));
        return TPosixUpdateFiles::Remove(path);
    }

private:
    static bool Fails(std::map<std::string, int>& failures, const std::string& path) {
        auto found = failures.find(path);
        if (found == failures.end() || found->second == 0)
            return false;
        if (found->second > 0)
            --found->second;
        return true;
    }
};

// The client runs for the first RunningChecks checks (-1: for ever).
class TFakeInstance : public IInstanceProbe {
public:
    int RunningChecks = 0;
    std::vector<std::string> Names;
    bool IsRunning(const std::string& semaphoreName) override {
        Names.push_back(semaphoreName);
        if (RunningChecks == 0)
            return false;
        if (RunningChecks > 0)
            --RunningChecks;
        return true;
    }
};

class TFakeProcesses : public IProcessStarter {
public:
    std::vector<std::string> Started;
    bool Start(const std::string& program) override {
        Started.push_back(program);
        return true;
    }
};

// 7 March 2024, 09:05:02; waits are recorded, not waited.
class TFakeClock : public IUpdaterClock {
public:
    TUpdaterTime Time{2024, 3, 7, 9, 5, 2};
    std::vector<int> Sleeps;
    TUpdaterTime Now() override { return Time; }
    void Sleep(int milliseconds) override { Sleeps.push_back(milliseconds); }
};

class TFakeView : public IUpdaterView {
public:
    std::vector<std::u16string> Infos;
    bool OKEnabled = false;
    void SetInfo(const std::u16string& text) override { Infos.push_back(text); }
    void EnableOK() override { OKEnabled = true; }
};

} // namespace oxbrow::test
