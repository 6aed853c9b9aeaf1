// The desktop shell's open, with a stand-in for the desktop's launcher (xdg-open) that records
// what it was given and finishes only when the test lets it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/desktop/shell.h"
#include "tests/support/gui/gui_app.h"
#include "tests/support/scratch_dir.h"

namespace sorrelin::test {
namespace {

// Puts `folder` in front of PATH until destroyed.
class PathPrefix {
public:
    explicit PathPrefix(const std::filesystem::path& folder) {
        const char* path = std::getenv("PATH");
        previous_ = path ? path : "";
        setenv("PATH", (folder.string() + ":" + previous_).c_str(), 1);
    }
    ~PathPrefix() { setenv("PATH", previous_.c_str(), 1); }

private:
    std::string previous_;
};

// Records its arguments one per line in brackets, then waits for the test's release before it
// finishes. It keeps its files in the folder above its own.
constexpr const char* kLauncher = R"(#!/bin/sh
here="$(dirname "$0")/.."
for argument in "$@"; do printf '[%s]\n' "$argument"; done > "$here/arguments.part"
mv "$here/arguments.part" "$here/arguments.log"
n=0
while [ ! -e "$here/release" ] && [ $n -lt 400 ]; do sleep 0.025; n=$((n + 1)); done
touch "$here/finished"
)";

// Waits, within a bound, for the launcher stand-in to leave `file` behind.
bool appears(const std::filesystem::path& file) {
    for (int round = 0; round < 400; ++round) {
        if (std::filesystem::exists(file)) return true;
        processPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

TEST(DesktopShell, HandsTheLauncherTheAbsolutePathAsOneArgumentWithoutWaiting) {
    ScratchDir scratch;
    const std::filesystem::path bin = scratch.path() / "bin";
    std::filesystem::create_directory(bin);
    const std::filesystem::path log = scratch.path() / "arguments.log";
    const std::filesystem::path release = scratch.path() / "release";
    const std::filesystem::path finished = scratch.path() / "finished";
    writeFile((bin / "xdg-open").string(), kLauncher);
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    // A working directory whose name a command line would split or misread.
    const std::filesystem::path books = scratch.path() / "My Books 'n \"notes\"";
    std::filesystem::create_directory(books);

    PathPrefix launcherFirst(bin);
    WorkingDirectory cwd(books);
    std::vector<std::string> failures;
    platform::makeDesktopShell()->openDocument(
        "TextToEdit.txt", [&](const std::string& message) { failures.push_back(message); });

    // openDocument has returned while the launcher still waits for the release.
    EXPECT_FALSE(std::filesystem::exists(finished));
    writeFile(release.string(), "");
    ASSERT_TRUE(appears(log));
    EXPECT_EQ(readFile(log.string()), "[" + (books / "TextToEdit.txt").string() + "]\n");
    EXPECT_TRUE(appears(finished));
    for (int round = 0; round < 20; ++round) {
        processPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_THAT(failures, testing::IsEmpty()) << "a launcher that succeeded is no failure";
}

// A launcher that fails (no application for text files) or cannot be found is reported, later,
// with the file named, so that the user can open it by hand.
TEST(DesktopShell, AFailedLauncherIsReportedNamingTheFile) {
    struct Case {
        const char* name;
        const char* launcher;  // nullptr: no launcher on the PATH at all
        std::vector<std::string> words;
    };
    const std::vector<Case> cases = {
        {"no handler",
         "#!/bin/sh\necho 'xdg-open: no method available' >&2\nexit 3\n",
         {"ended with status 3", "Open the file by hand"}},
        {"no launcher", nullptr, {"xdg-open", "Open the file by hand"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir scratch;
        const std::filesystem::path bin = scratch.path() / "bin";
        std::filesystem::create_directory(bin);
        if (c.launcher) {
            writeFile((bin / "xdg-open").string(), c.launcher);
            std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        }
        const char* path = std::getenv("PATH");
        const std::string previous = path ? path : "";
        setenv("PATH", bin.c_str(), 1);
        WorkingDirectory cwd(scratch.path());
        std::vector<std::string> failures;
        platform::makeDesktopShell()->openDocument(
            "TextToEdit.txt", [&](const std::string& message) { failures.push_back(message); });
        setenv("PATH", previous.c_str(), 1);
        for (int round = 0; round < 400 && failures.empty(); ++round) {
            processPendingEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_THAT(failures[0],
                    testing::HasSubstr("\"" + (scratch.path() / "TextToEdit.txt").string() + "\""));
        for (const std::string& word : c.words) EXPECT_THAT(failures[0], testing::HasSubstr(word));
    }
}

}  // namespace
}  // namespace sorrelin::test
