// Reading the edit file back as the user's editor saved it.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pipeline/pipeline.h"
#include "platform/errors.h"
#include "tests/support/expect_error.h"
#include "tests/support/scratch_dir.h"

namespace sorrelin::test {
namespace {

// U+FEFF encoded in UTF-8: three bytes, which the offsets expected further down count as part of
// the file.
const std::string kBom = "\xEF\xBB\xBF";

// Just one leading byte-order mark is dropped; any other is kept as text. For line ends, CR LF
// counts as a pair before a lone CR does: in "a\r\r\nb" the first CR stands alone and the second
// joins the LF, giving two line ends.
TEST(OpenTxt, DecodesTheWholeFileIntoOneStringWithLineEndsFolded) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"plain LF text", "Header<page>\nfirst\n<page>\n", "Header<page>\nfirst\n<page>\n"},
        {"empty file", "", ""},
        {"non-ASCII kept", "Καλημέρα \xEF\xAC\x81 \xE2\x88\x92",
         "Καλημέρα \xEF\xAC\x81 \xE2\x88\x92"},
        {"one byte-order mark skipped", kBom + "text\n", "text\n"},
        {"byte-order mark alone", kBom, ""},
        {"a second byte-order mark is text", kBom + kBom + "x", kBom + "x"},
        {"a byte-order mark further on is text", "a" + kBom, "a" + kBom},
        {"CR LF folded", "a\r\nb\r\n", "a\nb\n"},
        {"lone CR folded", "a\rb\r", "a\nb\n"},
        {"CR CR LF is two line ends", "a\r\r\nb", "a\n\nb"},
        {"LF CR is two line ends", "a\n\rb", "a\n\nb"},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("edit.txt");
        writeFile(path, c.bytes);
        // The vector holds one string whatever the content, so an empty file gives one empty
        // string and not an empty vector.
        EXPECT_EQ(openTXT(path), std::vector<std::string>{c.text});
    }
}

// The offset points at the first byte of the bad sequence, not at the byte where the error becomes
// clear: "abc" followed by a cut-off sequence gives 3. It counts bytes as stored on disk, so a
// byte-order mark adds 3, and "a\r\n\r\n\x80" gives 5 where the folded text would give 3.
TEST(OpenTxt, InvalidUtf8NamesTheFileAndTheByteOffsetInTheFile) {
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t offset;
    };
    // A hex escape in a string literal runs on as long as hex digits follow, so a letter from a to
    // f right after one would be swallowed. The text after \x80 is "xy" for that reason to hold.
    const std::vector<Case> cases = {
        {"lone continuation byte", "ab\x80xy", 2},
        {"overlong two-byte form", "a\xC0\xAF", 1},
        {"overlong three-byte form", "abc\xE0\x80\xAF", 3},
        {"surrogate", "\xED\xA0\x80", 0},
        {"above U+10FFFF", "x\xF4\x90\x80\x80", 1},
        {"byte never used in UTF-8", "\xC3\xA9\xFF", 2},
        {"sequence cut off at the end", "abc\xE2\x82", 3},
        {"Windows-1252 text", "caf\xE9\r\n", 3},
        {"after a byte-order mark", kBom + "ab\x80", 5},
        {"surrogate after a byte-order mark", kBom + "\xED\xA0\x80", 3},
        {"cut off after a byte-order mark", kBom + "\xF0\x9F\x98", 3},
        {"after CR LF, counted before folding", "a\r\n\r\n\x80", 5},
    };
    ScratchDir dir;
    const std::string path = dir.file("edited in another encoding.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(path, c.bytes);
        // The full stop is part of the expected words, so that offset 3 cannot be satisfied by a
        // message that says 30.
        EXPECT_TRUE(throwsNaming<InvalidInput>(
            [&] { openTXT(path); },
            {"\"" + path + "\"", "byte offset " + std::to_string(c.offset) + "."}));
    }
}

// No file is written here, so the first path does not exist. Each failure must surface as IoError
// with the path and the system's reason, except for the empty path, which has no name to show.
TEST(OpenTxt, AFileThatCannotBeReadNamesItAndTheReason) {
    ScratchDir dir;
    struct Case {
        std::string path;
        std::vector<std::string> words;
    };
    const std::vector<Case> cases = {
        {dir.file("TextToEdit.txt"),
         {"\"" + dir.file("TextToEdit.txt") + "\"", std::strerror(ENOENT)}},
        {"", {"no file name"}},
        // A folder opens like a file on some systems; its read error must not pass for an
        // empty edit file.
        {dir.path().string(), {"\"" + dir.path().string() + "\"", std::strerror(EISDIR)}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(throwsNaming<IoError>([&] { openTXT(c.path); }, c.words)) << c.path;
    }
}

}  // namespace
}  // namespace sorrelin::test
