#include <windows.h>

#include "platform/file_identity.h"
#include "platform/wide_text_win.h"

namespace sorrelin::platform {

// Opened for nothing but its attributes, sharing everything, so that it never stands in the
// way of the user's other programs.
std::optional<FileIdentity> fileIdentity(const std::string& fileName) {
    const HANDLE file = CreateFileW(wideFromUtf8(fileName).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(file, &information);
    CloseHandle(file);
    if (!known) return std::nullopt;
    const auto join = [](DWORD high, DWORD low) {
        return (static_cast<std::uint64_t>(high) << 32) | low;
    };
    return FileIdentity{
        information.dwVolumeSerialNumber,
        join(information.nFileIndexHigh, information.nFileIndexLow),
        join(information.nFileSizeHigh, information.nFileSizeLow),
        join(information.ftLastWriteTime.dwHighDateTime, information.ftLastWriteTime.dwLowDateTime),
        0};
}

}  // namespace sorrelin::platform
