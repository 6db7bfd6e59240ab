/*
 * Gives store tests temporary folders, a predictable clock and a file system that can stop at a
 * numbered step. Operations that change files go through Step, which records them and may crash
 * before the real file system is called; the others are passed straight on or skipped. The clock's
 * counter and Frozen are shared by the whole process and reset by each TStoreFolders, so two of
 * them should not live at the same time. The free functions at the end write and read plain files
 * and zip archives for setting up and checking a test.
 */
#include "tests/support/LocalStoreFixture.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include "Commun/DateTime.h"

namespace oxbrow::storetest {

namespace fs = std::filesystem;

namespace {

// Recorded steps use bare names so that they do not depend on the random folder name. A path
// without a slash is returned whole.
std::string BareName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int clockSeconds = 0;

// The reading is taken before the counter moves: the first gives 07:08:09, the second 07:08:10.
// Seconds are added as fractions of a day, and the cast keeps that division from being done in
// integers.
TDateTime SteppingClock() {
    TDateTime now = EncodeDateTime(2024, 3, 5, 7, 8, 9, 0) + static_cast<double>(clockSeconds) / SecsPerDay;
    if (!TStoreFolders::Frozen)
        ++clockSeconds;
    return now;
}

} // namespace

bool TStoreFolders::Frozen = false;

// ---- TCrashingFileSystem ----------------------------------------------------------------------

void TCrashingFileSystem::Step(std::string text) {
    // Recorded before the crash check, so the step that crashes is the last in Steps although it
    // was not done: with CrashAt 3, two steps were done and three are listed.
    Steps.push_back(std::move(text));
    // Equality, not "at least": after a simulated crash, later steps made while the stack unwinds
    // or a test recovers go through.
    if (CrashAt > 0 && static_cast<int>(Steps.size()) == CrashAt) {
        // SIGKILL cannot be caught, so no destructor or handler runs. It ends the calling process,
        // which is why this mode belongs inside RunInChild.
        if (Kill)
            ::kill(::getpid(), SIGKILL);
        throw TSimulatedCrash{};
    }
}

std::vector<std::string> TCrashingFileSystem::ListFiles(const std::string& folder) {
    return RealStoreFileSystem().ListFiles(folder);
}
bool TCrashingFileSystem::FileExists(const std::string& path) {
    return RealStoreFileSystem().FileExists(path);
}
bool TCrashingFileSystem::DeleteFile(const std::string& path) {
    Step("delete " + BareName(path));
    // The refused deletion has already been recorded, so it counts towards CrashAt too.
    if (BareName(path) == FailDeleteOf)
        return false;
    return RealStoreFileSystem().DeleteFile(path);
}
bool TCrashingFileSystem::RenameFile(const std::string& from, const std::string& to) {
    Step("rename " + BareName(from) + " " + BareName(to));
    return RealStoreFileSystem().RenameFile(from, to);
}
void TCrashingFileSystem::CreateEmptyFile(const std::string& path) {
    Step("create " + BareName(path));
    RealStoreFileSystem().CreateEmptyFile(path);
}
void TCrashingFileSystem::SyncFile(const std::string& path) {
    // Not recorded, like FlushFolder, so syncing does not shift the step numbers.
    RealStoreFileSystem().SyncFile(path);
}
void TCrashingFileSystem::FlushFolder(const std::string& folder) {
    RealStoreFileSystem().FlushFolder(folder);
}
void TCrashingFileSystem::WriteZip(const std::string& archive, const std::string& baseFolder,
                                   const std::vector<std::string>& names) {
    Step("zip " + BareName(archive));
    RealStoreFileSystem().WriteZip(archive, baseFolder, names);
}
std::vector<std::string> TCrashingFileSystem::ZipEntryNames(const std::string& archive) {
    return RealStoreFileSystem().ZipEntryNames(archive);
}
void TCrashingFileSystem::ExtractZipEntry(const std::string& archive, const std::string& name,
                                          const std::string& folder) {
    Step("extract " + BareName(archive) + " " + name);
    RealStoreFileSystem().ExtractZipEntry(archive, name, folder);
}

// Changes the work makes in memory, such as recorded Steps, stay in the child; the parent sees
// only the files and the wait status.
int RunInChild(TStoreFileSystem& fileSystem, const std::function<void()>& work) {
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    // The child leaves through _exit, so the copies of the parent's objects are not destroyed
    // there; a copied TStoreFolders would otherwise delete the folder the parent still uses.
    if (child == 0) {
        int code = 0;
        try {
            SetStoreFileSystem(&fileSystem);
            work();
        } catch (...) {
            // TSimulatedCrash ends here as well, so it gives 3 like other exceptions, while a Kill
            // crash shows as a signal in the status.
            code = 3;
        }
        ::_exit(code);
    }
    int status = 0;
    // A signal delivered to the parent can interrupt the wait, which is then simply repeated. The
    // result is the raw status, to be read with WIFEXITED, WEXITSTATUS or WIFSIGNALED.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}
void TCrashingFileSystem::Sleep(int) {}

// ---- Folders and files ------------------------------------------------------------------------

std::string MemoryFolder() {
    // With an error code the check gives false for a missing folder instead of throwing.
    std::error_code error;
    if (fs::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    return fs::temp_directory_path().string();
}

TStoreFolders::TStoreFolders(const std::string& base) {
    std::string pattern =
        ((base.empty() ? fs::temp_directory_path() : fs::path(base)) / "oxbrow-store-XXXXXX").string();
    // mkdtemp creates the folder and writes the chosen name over the six X's, so the pattern must
    // be a writable string and Root is taken from it afterwards.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    Root = pattern + "/";
    Data = Root + "bck/";
    Archive = Root + "archive/";
    fs::create_directory(Data);
    fs::create_directory(Archive);
    // Restarting both here makes times independent of the tests that ran before.
    clockSeconds = 0;
    Frozen = false;
    SetNowClock(SteppingClock);
}

TStoreFolders::~TStoreFolders() {
    SetNowClock(nullptr);
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code error;
    fs::remove_all(Root, error);
}

void PutFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Subfolders are not entered, and the map orders by name, so comparisons do not depend on
// directory order.
std::map<std::string, std::string> FolderFiles(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = FileText(entry.path().string());
    return files;
}

std::map<std::string, std::string> ZipFiles(const std::string& archive) {
    std::map<std::string, std::string> files;
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (!zip)
        throw std::runtime_error("cannot open " + archive);
    zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        // The raw flag gives the name bytes as stored, without conversion to another encoding.
        std::string name = zip_get_name(zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        zip_file_t* entry = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
        std::string content;
        char block[4096];
        zip_int64_t got;
        while ((got = zip_fread(entry, block, sizeof block)) > 0)
            content.append(block, static_cast<size_t>(got));
        zip_fclose(entry);
        files[name] = content;
    }
    // Closes the archive without writing, which suits one opened only for reading.
    zip_discard(zip);
    return files;
}

void PutZip(const std::string& archive, const std::map<std::string, std::string>& entries) {
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        throw std::runtime_error("cannot create " + archive);
    for (const auto& [name, content] : entries) {
        // The 0 leaves ownership of the bytes with the map. libzip reads them only in zip_close,
        // so the entries must live until then.
        zip_source_t* source = zip_source_buffer(zip, content.data(), content.size(), 0);
        zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_GUESS | ZIP_FL_OVERWRITE);
    }
    if (zip_close(zip) != 0) {
        // A failed zip_close leaves the archive open, so it must still be discarded to free it.
        zip_discard(zip);
        throw std::runtime_error("cannot write " + archive);
    }
}

} // namespace oxbrow::storetest
