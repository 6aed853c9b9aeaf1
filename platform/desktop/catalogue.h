#pragma once
// Message catalogues (GNU gettext). Only the main window's title and control texts are
// looked up; where no catalogue is installed every text shows exactly as written.

#include <string>

namespace sorrelin::platform {

// Installs the lookup for `domain` from the user's locale. Call once, before any window exists.
void installCatalogue(const char* domain);

// The translation of `text` in the installed domain, as UTF-8; `text` itself when there is none.
std::string translate(const char* text);

}  // namespace sorrelin::platform
