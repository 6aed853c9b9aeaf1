// Message catalogues on Windows, which has no gettext: wxWidgets' own reader of the same .mo
// files, looked up for the user's interface language.

#include <wx/intl.h>
#include <wx/translation.h>

#include <clocale>
#include <mutex>

#include "platform/desktop/catalogue.h"

namespace sorrelin::platform {

namespace {

std::string installedDomain;

}  // namespace

// wxWidgets finds catalogues through its application object, which does not exist yet here:
// the lookup is made on the first translation, when the window is being built.
void installCatalogue(const char* domain) {
    std::setlocale(LC_ALL, "");
    installedDomain = domain;
}

std::string translate(const char* text) {
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        auto* translations = new wxTranslations;
        wxTranslations::Set(translations);  // owns it from here
        translations->AddCatalog(wxString::FromUTF8(installedDomain));
    });
    return wxGetTranslation(wxString::FromUTF8(text)).utf8_string();
}

}  // namespace sorrelin::platform
