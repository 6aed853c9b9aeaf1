// The command line itself: usage errors, --help and --version.

#include <gtest/gtest.h>

#include <regex>

#include "platform/speech/speech_engines.h"
#include "tests/support/cli_world.h"

namespace sorrelin::test {
namespace {

// Runs the command-line program inside a CliWorld and judges it by exit code, output, error text
// and the files left in its work folder. A table of bad argument lists feeds one parameterised
// test that expects the same refusal of each row: code 2, no output, and a prefixed error that
// mentions the help option. The plain tests after it cover the version and help options, which
// must end with 0 and write nothing to the error stream.
constexpr int kUsageError = 2;
const std::string kErrorPrefix = "sorrelin-cli: error: ";

struct UsageCase {
    const char* why;
    std::vector<std::string> arguments;
};

// GoogleTest finds this overload by the argument's namespace and uses it to show the parameter of
// a failing case, so it has to stay beside UsageCase. The quotes keep an empty argument visible,
// as in the empty language row.
void PrintTo(const UsageCase& usage, std::ostream* out) {
    *out << usage.why << ":";
    for (const std::string& argument : usage.arguments) *out << " \"" << argument << "\"";
}

const UsageCase kUsageCases[] = {
    {"no sub-command", {}},
    {"only a global option", {"--quiet"}},
    {"unknown sub-command", {"speak", "book.pdf"}},
    {"unknown option", {"--loud", "import", "book.pdf"}},
    {"unknown option of a sub-command", {"convert", "--voice", "x"}},
    {"import without a PDF", {"import"}},
    {"two PDFs", {"convert", "a.pdf", "b.pdf"}},
    {"zero pages", {"convert", "--pages", "0"}},
    {"negative pages", {"convert", "--pages", "-1"}},
    {"pages not a number", {"convert", "--pages", "x"}},
    {"pages not whole", {"convert", "--pages", "2.5"}},
    {"pages beyond int", {"convert", "--pages", "99999999999"}},
    {"pages of chapters", {"chapters", "--pages", "0"}},
    {"pages without a value", {"convert", "--pages"}},
    {"zero import threads", {"import", "book.pdf", "--jobs", "0"}},
    {"import threads not a number", {"chapters", "book.pdf", "-j", "many"}},
    {"empty language", {"convert", "--lang", ""}},
    {"unknown speech engine", {"convert", "--speech", "robot"}},
    {"json on convert", {"convert", "--json"}},
};

class UsageError : public testing::TestWithParam<UsageCase> {};

TEST_P(UsageError, ExitsWithTwoAndTouchesNothing) {
    const CliWorld world;
    const ProcessResult result = world.run(GetParam().arguments);
    EXPECT_EQ(result.exitCode, kUsageError) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with(kErrorPrefix)) << result.err;
    EXPECT_NE(result.err.find("--help"), std::string::npos) << result.err;
    // A usage error has to be noticed before any work starts, so not even an empty file may appear
    // here.
    EXPECT_TRUE(fileNamesIn(world.work()).empty());
}

INSTANTIATE_TEST_SUITE_P(Cli, UsageError, testing::ValuesIn(kUsageCases), [](const auto& info) {
    std::string name = info.param.why;
    // Test names may hold only letters, digits and underscores, so "zero pages" becomes
    // zero_pages. Two rows whose texts differ only in punctuation would end up with the same name,
    // which GoogleTest rejects. The cast matters because isalnum is undefined for negative char
    // values.
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

TEST(Usage, VersionPrintsTheProgramAndItsVersion) {
    const ProcessResult result = CliWorld().run({"--version"});
    EXPECT_EQ(result.exitCode, 0);
    // regex_match has to cover the whole output: three numbers and one final newline pass, while
    // an extra line or a missing newline fails.
    EXPECT_TRUE(std::regex_match(result.out, std::regex("sorrelin-cli [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << result.out;
    EXPECT_EQ(result.err, "");
}

TEST(Usage, HelpOfEachCommandExitsWithZero) {
    struct HelpCase {
        std::vector<std::string> arguments;
        std::vector<std::string> mentions;
    };
    std::vector<std::string> convertMentions = {"--edit-file", "--lang",       "--pages", "--out",
                                                "--speech",    "--speech-url", "--quiet"};
    // Taken from the engine list itself, so an engine added there must also show up in the help of
    // convert.
    for (const std::string& engine : platform::speechEngineNames())
        convertMentions.push_back(engine);
    const HelpCase cases[] = {
        {{"--help"}, {"import", "convert", "chapters", "--quiet", "--version"}},
        {{"-h"}, {"import", "convert", "chapters"}},
        {{"import", "--help"}, {"BOOK.pdf", "--edit-file", "TextToEdit.txt"}},
        {{"convert", "--help"}, convertMentions},
        {{"chapters", "--help"}, {"--json", "--pages", "code points", "14 characters a second"}},
    };
    for (const HelpCase& help : cases) {
        const ProcessResult result = CliWorld().run(help.arguments);
        EXPECT_EQ(result.exitCode, 0) << help.arguments.front();
        EXPECT_EQ(result.err, "");
        for (const std::string& mention : help.mentions)
            EXPECT_NE(result.out.find(mention), std::string::npos)
                << "\"" << mention << "\" missing from:\n"
                << result.out;
    }
}

}  // namespace
}  // namespace sorrelin::test
