#include "platform/file_names.h"

namespace sorrelin::platform {

// The name's bytes are the file's name: no conversion, so a name that is not valid UTF-8
// still opens.
std::filesystem::path pathFromUtf8(const std::string& name) { return std::filesystem::path(name); }

std::string utf8FromPath(const std::filesystem::path& path) { return path.string(); }

std::FILE* openFile(const std::string& name, const char* mode) {
    return std::fopen(name.c_str(), mode);
}

}  // namespace sorrelin::platform
