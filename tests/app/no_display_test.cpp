// The desktop program started where there is no display (over ssh without X forwarding, from a
// service): one clear line on the error stream and exit status 1, instead of the toolkit's
// abort and a core dump.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"

namespace sorrelin::test {
namespace {

TEST(NoDisplay, TheWindowSaysSoInOneLineAndExitsWithOne) {
    ScratchDir home;
    struct Case {
        const char* name;
        std::optional<std::string> display;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"unset", std::nullopt,
         "sorrelin: cannot open the display (neither DISPLAY nor WAYLAND_DISPLAY is set); set "
         "DISPLAY or use sorrelin-cli.\n"},
        {"unreachable", ":4093",
         "sorrelin: cannot open the display \":4093\"; set DISPLAY or use sorrelin-cli.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessOptions options;
        options.workingDirectory = home.path();
        options.environment = {{"DISPLAY", c.display},
                               {"WAYLAND_DISPLAY", std::nullopt},
                               {"HOME", home.path().string()}};
        const ProcessResult result = runProcess(SORRELIN_BINARY_DIR "/sorrelin", {}, options);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, c.line);
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(fileNamesIn(home.path()).empty());
    }
}

}  // namespace
}  // namespace sorrelin::test
