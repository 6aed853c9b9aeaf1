// Leftovers of killed writers, told apart from live writers' files by the kernel's own record
// of who holds a lock, which is dropped when a process ends however it ends.

#include "platform/stale_temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorrelin::platform {

namespace {

int openForLocking(const std::string& path) {
    // No link is followed and no device or FIFO waits for a peer: only a regular file can be
    // one of ours.
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    const int fd = ::open(path.c_str(), O_RDONLY | kFlags);
    // A temporary file takes the permissions of the file it replaces, which may be write-only.
    return fd >= 0 ? fd : ::open(path.c_str(), O_WRONLY | kFlags);
}

// Removes `path` if it is a regular file that nobody holds locked.
void removeIfStale(const std::string& path) {
    const int fd = openForLocking(path);
    if (fd < 0) return;
    struct stat opened {};
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // The name must still be the file that was locked: removing it while holding the lock
        // means a writer that made it a moment ago sees its lock attempt fail, or the file
        // unlinked, and makes another.
        struct stat named {};
        if (::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino)
            ::unlink(path.c_str());
    }
    ::close(fd);
}

}  // namespace

void removeStaleTemporaryFiles(const std::string& folder, std::string_view name) {
    DIR* directory = ::opendir(folder.empty() ? "." : folder.c_str());
    if (directory == nullptr) return;  // the writer's own attempt reports the folder
    while (const dirent* entry = ::readdir(directory)) {
        if (!isTemporaryNameFor(entry->d_name, name)) continue;
        removeIfStale(folder.empty() ? std::string(entry->d_name) : folder + "/" + entry->d_name);
    }
    ::closedir(directory);
}

}  // namespace sorrelin::platform
