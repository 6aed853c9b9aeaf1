// The default output folder is "Downloads" in the home folder that HOME names, byte for byte,
// whatever the locale: a home folder whose name holds characters outside ASCII (or outside the
// locale's encoding) is still the user's own. And a setting of the online voice means nothing
// to the offline one.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/cli_world.h"
#include "tests/support/mp3_probe.h"
#include "tests/support/pdf_writer.h"

namespace sorrelin::test {
namespace {

namespace fs = std::filesystem;

TEST(HomeFolder, ANonAsciiHomeGetsTheAudioInAnyLocale) {
    CliWorld world;
    writePdf(world.inWork("book.pdf"), {"A page to speak."});
    // UTF-8 for "Zoë Ångström", and a byte that is no UTF-8 at all.
    for (const std::string& name :
         {std::string("Zo\xc3\xab \xc3\x85ngstr\xc3\xb6m"), std::string("caf\xe9-latin1")}) {
        for (const char* locale : {"C.UTF-8", "C"}) {
            SCOPED_TRACE(std::string(locale) + " " + name);
            const fs::path home = world.home() / name;
            fs::create_directories(home / "Downloads");
            const ProcessResult result = world.run({"convert", "book.pdf", "--speech", "offline"},
                                                   {{"HOME", home.string()}, {"LC_ALL", locale}});
            EXPECT_EQ(result.exitCode, 0) << result.err;
            EXPECT_EQ(fileNamesIn(home / "Downloads"), std::set<std::string>{"1.mp3"});
            EXPECT_GT(decodeMp3File((home / "Downloads" / "1.mp3").string()).seconds(), 0.3);
            fs::remove_all(home);
        }
    }
}

TEST(SpeechSettings, AnOnlineSettingIsNoErrorForTheOfflineVoice) {
    CliWorld world;
    writePdf(world.inWork("book.pdf"), {"A page to speak."});
    fs::create_directories(world.home() / "Downloads");
    const ProcessResult offline =
        world.run({"convert", "book.pdf", "--speech", "offline"}, {{"SORRELIN_SPEECH_PARTS", "9"}});
    EXPECT_EQ(offline.exitCode, 0) << offline.err;
    EXPECT_EQ(fileNamesIn(world.home() / "Downloads"), std::set<std::string>{"1.mp3"});

    const ProcessResult online =
        world.run({"convert", "--speech", "online", "--speech-url", "http://127.0.0.1:9"},
                  {{"SORRELIN_SPEECH_PARTS", "9"}});
    EXPECT_EQ(online.exitCode, 1);
    EXPECT_NE(online.err.find("SORRELIN_SPEECH_PARTS is \"9\""), std::string::npos) << online.err;
}

}  // namespace
}  // namespace sorrelin::test
