// Leftovers of killed writers on Windows, told apart from live writers' files by the lock each
// writer holds (platform/temporary_lock_win.h), which the system drops when a process ends.

#include <windows.h>

#include <filesystem>

#include "platform/file_names.h"
#include "platform/stale_temporary_files.h"
#include "platform/temporary_lock_win.h"

namespace sorrelin::platform {

namespace {

// Removes `path` if it is a plain file that nobody holds locked. The file is removed through
// the handle that took the lock, so it is the very file found unlocked.
void removeIfStale(const std::filesystem::path& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | DELETE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;  // another user's: not in the way of the new one
    BY_HANDLE_FILE_INFORMATION information{};
    const bool plain = GetFileInformationByHandle(file, &information) &&
                       (information.dwFileAttributes &
                        (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    if (plain && lockTemporary(file)) {
        FILE_DISPOSITION_INFO removal{};
        removal.DeleteFile = TRUE;
        SetFileInformationByHandle(file, FileDispositionInfo, &removal, sizeof removal);
    }
    CloseHandle(file);
}

}  // namespace

void removeStaleTemporaryFiles(const std::string& folder, std::string_view name) {
    const std::filesystem::path where =
        folder.empty() ? std::filesystem::path(L".") : pathFromUtf8(folder);
    std::error_code error;
    for (std::filesystem::directory_iterator entry(where, error), end; !error && entry != end;
         entry.increment(error)) {
        if (isTemporaryNameFor(utf8FromPath(entry->path().filename()), name))
            removeIfStale(entry->path());
    }
}

}  // namespace sorrelin::platform
