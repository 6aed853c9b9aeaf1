#pragma once
// Chapter MP3s spoken by the built-in offline voice, named as a conversion names them.

#include <filesystem>
#include <map>
#include <string>

namespace sorrelin::test {

// Speaks each text into "<folder>/<position>.mp3" and returns the paths by position.
std::map<int, std::string> speakChapters(const std::filesystem::path& folder,
                                         const std::map<int, std::string>& texts);

}  // namespace sorrelin::test
