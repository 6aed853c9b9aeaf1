#include "platform/home_directory.h"

#include <wx/utils.h>

namespace sorrelin::platform {

std::string homeDirectory() { return wxGetHomeDir().utf8_string(); }

}  // namespace sorrelin::platform
