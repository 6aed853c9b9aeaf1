#include <windows.h>
// After windows.h, which the shell's headers build on.
#include <knownfolders.h>
#include <shlobj.h>

#include <cwchar>

#include "platform/home_directory.h"
#include "platform/wide_text_win.h"

namespace sorrelin::platform {

// %USERPROFILE% as the user's session sets it, read wide so that "C:\Users\Zoë" stays whole;
// else the shell's own profile folder, for a process started with a bare environment.
std::string homeDirectory() {
    if (const wchar_t* profile = _wgetenv(L"USERPROFILE"); profile != nullptr && *profile != L'\0')
        return utf8FromWide(profile);
    wchar_t* folder = nullptr;
    std::string home;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &folder)))
        home = utf8FromWide(folder);
    CoTaskMemFree(folder);
    return home;
}

}  // namespace sorrelin::platform
