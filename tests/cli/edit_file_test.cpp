// What an import and a conversion do with the edit file as the user left it: an edit file that
// is the PDF itself is refused, edits that a re-import would replace are kept aside, and an
// edit file without pages is an error for the terminal tool.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/cli_world.h"
#include "tests/support/pdf_writer.h"

namespace sorrelin::test {
namespace {

namespace fs = std::filesystem;

const std::string kErrorPrefix = "sorrelin-cli: error: ";

class EditFile : public testing::Test {
protected:
    void SetUp() override {
        writePdf(world.inWork("book.pdf"), {"The first page.", "The second page."});
        pdfBytes = readFile(world.inWork("book.pdf"));
    }

    CliWorld world;
    std::string pdfBytes;
};

TEST_F(EditFile, ThePdfItselfIsRefusedThroughAnyPathAndLeftUntouched) {
    fs::create_directories(world.work() / "sub");
    fs::create_symlink("book.pdf", world.work() / "link-to-book.pdf");
    fs::create_hard_link(world.work() / "book.pdf", world.work() / "hard-link.pdf");
    for (const std::string& editFile :
         {std::string("book.pdf"), std::string("sub/../book.pdf"), world.inWork("book.pdf"),
          std::string("link-to-book.pdf"), std::string("hard-link.pdf")}) {
        // The plain import and the one with the terminal tool's choices alike.
        for (const std::string& choice : {std::string("--jobs=2"), std::string("--from-page=2")}) {
            SCOPED_TRACE(editFile + " " + choice);
            const ProcessResult result =
                world.run({"import", "book.pdf", choice, "--edit-file", editFile});
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_TRUE(result.err.starts_with(kErrorPrefix + "The edit file \"" + editFile +
                                               "\" is the PDF \"book.pdf\" itself"))
                << result.err;
            EXPECT_EQ(readFile(world.inWork("book.pdf")), pdfBytes);
        }
    }
    EXPECT_EQ(fileNamesIn(world.work()),
              (std::set<std::string>{"book.pdf", "sub", "link-to-book.pdf", "hard-link.pdf"}));
}

// A re-import keeps the earlier edit file as "<edit file>~" only when it would lose something.
TEST_F(EditFile, AReImportKeepsTheEarlierEditFileOnlyWhenItDiffers) {
    writePdf(world.inWork("other.pdf"), {"Another book altogether."});
    const std::string kept = "Your earlier edit file was kept as TextToEdit.txt~.\n";
    const std::string importLines = " selected.\nFinished importing.\n";

    ProcessResult result = world.run({"import", "book.pdf"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::string imported = readFile(world.inWork("TextToEdit.txt"));

    // The same PDF again, nothing edited: nothing to keep.
    result = world.run({"import", "book.pdf"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "book.pdf" + importLines);
    EXPECT_EQ(result.err, "");
    EXPECT_FALSE(fs::exists(world.inWork("TextToEdit.txt~")));

    // The user's edits, then the same PDF again: the edits are kept aside.
    std::string edited = imported;
    edited.replace(edited.find("The first page."), 15, "The page I corrected.");
    writeFile(world.inWork("TextToEdit.txt"), edited);
    ::chmod(world.inWork("TextToEdit.txt").c_str(), 0600);
    result = world.run({"import", "book.pdf"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "book.pdf" + importLines);
    EXPECT_EQ(result.err, kept);
    EXPECT_EQ(readFile(world.inWork("TextToEdit.txt")), imported);
    EXPECT_EQ(readFile(world.inWork("TextToEdit.txt~")), edited);
    EXPECT_EQ(fs::status(world.inWork("TextToEdit.txt~")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write)
        << "the kept copy is as private as the edit file was";

    // Another PDF: one generation is kept, the one just replaced; --quiet keeps the notice.
    result = world.run({"import", "other.pdf", "--quiet"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, kept);
    EXPECT_EQ(readFile(world.inWork("TextToEdit.txt~")), imported);

    // The import with the terminal tool's choices keeps it the same way.
    const std::string otherImported = readFile(world.inWork("TextToEdit.txt"));
    result = world.run({"import", "book.pdf", "--from-page=2"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, kept);
    EXPECT_EQ(readFile(world.inWork("TextToEdit.txt~")), otherImported);

    // Another edit file gets its own copy, named after it.
    writeFile(world.inWork("notes.txt"), "my own notes\n");
    result = world.run({"import", "book.pdf", "--edit-file", "notes.txt"});
    EXPECT_EQ(result.err, "Your earlier edit file was kept as notes.txt~.\n");
    EXPECT_EQ(readFile(world.inWork("notes.txt~")), "my own notes\n");
}

TEST_F(EditFile, ConvertWithoutPagesIsAnErrorThatSaysWhy) {
    const ProcessResult imported = world.run({"import", "book.pdf"});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    const std::string editFile = readFile(world.inWork("TextToEdit.txt"));
    const std::string header = editFile.substr(0, editFile.find("<page>") + 7);
    struct Case {
        const char* name;
        std::string content;
    };
    const std::vector<Case> cases = {
        {"empty file", ""},
        {"header alone", header},
        {"markers deleted", "The first page.\nThe second page.\n"},
    };
    fs::create_directories(world.home() / "Downloads");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(world.inWork("TextToEdit.txt"), c.content);
        const ProcessResult result = world.run({"convert", "--speech", "offline"});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "Converting to en.\n");
        EXPECT_TRUE(result.err.starts_with(kErrorPrefix + "The edit file \"TextToEdit.txt\" holds "
                                                          "no pages"))
            << result.err;
        EXPECT_NE(result.err.find("header or markers were deleted"), std::string::npos)
            << result.err;
        EXPECT_TRUE(fileNamesIn(world.home() / "Downloads").empty());
    }
}

}  // namespace
}  // namespace sorrelin::test
