// The home directory, and the default output folder in it, as the user's session names them.

#include "platform/home_directory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "pipeline/session.h"
#include "platform/file_names.h"

namespace sorrelin::test {
namespace {

#ifdef _WIN32
constexpr const wchar_t* kHomeVariable = L"USERPROFILE";
#else
constexpr const char* kHomeVariable = "HOME";
#endif

// The variable set for one case and put back afterwards, on either system. On Windows it is
// set wide, as a session sets it: the narrow one would pass through the ANSI code page.
class HomeVariable {
public:
    explicit HomeVariable(const std::string& value) {
#ifdef _WIN32
        if (const wchar_t* old = _wgetenv(kHomeVariable)) old_ = old;
        _wputenv_s(kHomeVariable, platform::pathFromUtf8(value).c_str());
#else
        if (const char* old = std::getenv(kHomeVariable)) old_ = old;
        setenv(kHomeVariable, value.c_str(), 1);
#endif
    }
    ~HomeVariable() {
#ifdef _WIN32
        _wputenv_s(kHomeVariable, old_.value_or(L"").c_str());
#else
        setenv(kHomeVariable, old_.value_or("").c_str(), 1);
#endif
    }

private:
#ifdef _WIN32
    std::optional<std::wstring> old_;
#else
    std::optional<std::string> old_;
#endif
};

struct Case {
    std::string home;
    std::string downloads;
};

TEST(HomeDirectory, TheSessionsHomeAndItsDownloadsFolder) {
#ifdef _WIN32
    // Joined by a backslash, as Windows writes paths; the profile's name stays whole.
    const std::vector<Case> cases = {
        {"C:\\Users\\Zo\xC3\xAB", "C:\\Users\\Zo\xC3\xAB\\Downloads"},
        {"D:\\Profiles\\\xD0\x90\xD0\xBD\xD1\x8F",
         "D:\\Profiles\\\xD0\x90\xD0\xBD\xD1\x8F\\Downloads"},
        {"C:\\Users\\Lee\\", "C:\\Users\\Lee\\Downloads"},
    };
#else
    const std::vector<Case> cases = {
        {"/home/zo\xC3\xAB", "/home/zo\xC3\xAB/Downloads"},
        {"/home/lee/", "/home/lee/Downloads"},
    };
#endif
    for (const Case& c : cases) {
        HomeVariable home(c.home);
        EXPECT_EQ(platform::homeDirectory(), c.home);
        EXPECT_EQ(defaultOutputFolder(platform::homeDirectory()), c.downloads) << c.home;
    }
}

}  // namespace
}  // namespace sorrelin::test
