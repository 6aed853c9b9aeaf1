#include "platform/desktop/catalogue.h"

#include <libintl.h>

#include <clocale>

namespace sorrelin::platform {

void installCatalogue(const char* domain) {
    std::setlocale(LC_ALL, "");
    textdomain(domain);
    // The window texts are handed to wxWidgets as UTF-8 whatever the locale's own encoding.
    bind_textdomain_codeset(domain, "UTF-8");
}

std::string translate(const char* text) { return gettext(text); }

}  // namespace sorrelin::platform
