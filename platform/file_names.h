#pragma once
// File names travel through the program as UTF-8 text. These turn them into the system's own
// form: on Windows a wide path, since the ANSI code page would lose a "Zoë" or an "été";
// elsewhere the bytes as they are.

#include <cstdio>
#include <filesystem>
#include <string>

namespace sorrelin::platform {

std::filesystem::path pathFromUtf8(const std::string& name);
std::string utf8FromPath(const std::filesystem::path& path);

// std::fopen for a UTF-8 name: nullptr with errno set when it fails.
std::FILE* openFile(const std::string& name, const char* mode);

}  // namespace sorrelin::platform
