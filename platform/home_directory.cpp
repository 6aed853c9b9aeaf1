#include "platform/home_directory.h"

#include <wx/utils.h>

namespace sorrelin::platform {

// wxGetUserHome, not wxGetHomeDir: the latter falls back to "/" when the home directory is
// unknown, which would send the audio to "/Downloads" instead of telling the user.
std::string homeDirectory() { return wxGetUserHome().utf8_string(); }

}  // namespace sorrelin::platform
