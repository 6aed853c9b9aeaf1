#include <cerrno>

#include "platform/file_names.h"
#include "platform/wide_text_win.h"

namespace sorrelin::platform {

std::filesystem::path pathFromUtf8(const std::string& name) {
    return std::filesystem::path(wideFromUtf8(name));
}

std::string utf8FromPath(const std::filesystem::path& path) { return utf8FromWide(path.native()); }

std::FILE* openFile(const std::string& name, const char* mode) {
    const std::filesystem::path path = pathFromUtf8(name);
    std::FILE* file = _wfopen(path.c_str(), wideFromUtf8(mode).c_str());
    if (file == nullptr && errno == EACCES) {
        // Windows refuses to open a folder as "access denied", which would send the user
        // looking for a permission problem.
        std::error_code unknown;
        if (std::filesystem::is_directory(path, unknown)) errno = EISDIR;
    }
    return file;
}

}  // namespace sorrelin::platform
