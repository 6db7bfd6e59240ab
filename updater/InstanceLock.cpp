/*
 * Keeps one client per lock file by means of flock, which belongs to one opening of the file, so
 * two openings compete even inside one process. The constructor opens and locks; IsInstanceLocked
 * opens the same path separately and tries a shared lock without waiting.
 */
#include "updater/InstanceLock.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace oxbrow {

std::string InstanceLockPath(const std::string& folder, const std::string& semaphoreName) {
    std::string name = semaphoreName;
    for (char& c : name)
        if (c == '/')
            c = '_';
    // Slashes must be gone by now: joining an absolute name would drop the folder.
    return (std::filesystem::path(folder) / (name + ".lock")).string();
}

bool IsInstanceLocked(const std::string& lockPath) {
    int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    bool held = false;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
        held = errno == EWOULDBLOCK;
    ::close(fd); // also releases a lock taken just now
    return held;
}

TInstanceLock::TInstanceLock(const std::string& lockPath) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(lockPath).parent_path(), ignored);
    // O_CLOEXEC keeps a started program from inheriting the descriptor, and with it the lock.
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        const int error = errno;
        CreateError = std::strerror(error);
        // The text must not stay empty, since an empty CannotCreate means that another process
        // holds the lock.
        if (CreateError.empty())
            CreateError = "error " + std::to_string(error);
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    Handle = fd;
}

TInstanceLock::~TInstanceLock() {
    if (Handle >= 0)
        ::close(Handle);
}

} // namespace oxbrow
