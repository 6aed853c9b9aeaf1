#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/home_directory.h"

namespace sorrelin::platform {

namespace {

// The passwd entry's home, for a process started without HOME (a service, `env -i`).
std::string passwdHome() {
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 4096);
    passwd entry{};
    passwd* found = nullptr;
    while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (found == nullptr || found->pw_dir == nullptr) return {};
    return found->pw_dir;
}

}  // namespace

// HOME is taken as bytes, whatever the locale: a home folder whose name holds characters
// outside the locale's encoding is still the user's own. Never "/" by default, which would
// send the audio to "/Downloads" instead of telling the user.
std::string homeDirectory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    return passwdHome();
}

}  // namespace sorrelin::platform
