// "Select File", "Edit Selected File" and "Select Folder", clicked in the real main window with
// scripted choosers, a recording shell and real PDFs, in a scratch working directory.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/toplevel.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pipeline/pipeline.h"
#include "tests/support/gui/gui_app.h"
#include "tests/support/pdf_writer.h"
#include "tests/support/scratch_dir.h"

namespace sorrelin::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// Drives imports, opening the edit file and choosing an output folder through clicks on a live
// main window, then checks what a user would notice: console lines, error lines, boxes, settings
// and files on disk. A test scripts the chooser's answer, clicks, and reads the outcome from the
// shared GUI world. Expected import results come from running the import pipeline directly on the
// same PDF. Console text, boxes and opened files pile up until cleared or until the window is
// restarted, so a test that checks a later step clears them first or expects the combined output.
constexpr const char* kEditFile = "TextToEdit.txt";
// Differs from what importing the test PDFs gives, so comparing the whole file shows whether an
// import replaced it or left it alone.
constexpr const char* kUserEdits = "header the user kept<page>\nmy corrected page<page>\n";

class DocumentActions : public testing::Test {
protected:
    // The body runs after the members are built, so the window starts with the scratch folder
    // already as its working directory.
    DocumentActions() : cwd_(scratch_.path()) { restartMainWindow("/home/tester"); }

    // A real PDF in the scratch folder, one entry per page.
    std::string pdf(const std::string& name, const std::vector<std::string>& pages) {
        const std::string path = scratch_.file(name);
        writePdf(path, pages);
        return path;
    }

    // What the edit file must hold after importing `pdfPath`: the import pipeline's own result
    // for the same document, written elsewhere.
    std::string editFileFor(const std::string& pdfPath) {
        // Written under another name, so computing the expected text leaves the edit file under
        // test untouched.
        const std::string reference = scratch_.file("reference-edit-file.txt");
        toTextEditor(openPDF(pdfPath), reference);
        return readFile(reference);
    }

    // The answer is queued before the click because the chooser asks for it while the click is
    // being handled; nullopt stands for a cancelled chooser.
    void importFile(const std::optional<std::string>& answer) {
        world().dialogs.fileAnswers.push_back(answer);
        click(window().SelectFile);
    }

    // Both accessors look their object up on every call, so they stay right after a test restarts
    // the main window; a stored reference could dangle.
    static GuiWorld& world() { return guiWorld(); }
    static MainW& window() { return *guiApp().MainWindow; }
    bool editFileExists() const { return std::filesystem::exists(scratch_.path() / kEditFile); }
    std::string editFile() const { return readFile(scratch_.file(kEditFile)); }

    // Declared before cwd_, so the folder exists when it becomes the working directory and is
    // destroyed only after cwd_.
    ScratchDir scratch_;
    WorkingDirectory cwd_;
};

TEST_F(DocumentActions, ImportWritesThePagesAndSaysSo) {
    // The middle page is blank to show that a page without text still gets its marker.
    const std::string book = pdf("book.pdf", {"First page of the book", "", "Third page"});

    importFile(book);

    EXPECT_EQ(world().out.str(), book + " selected.\nFinished importing.\n");
    EXPECT_THAT(world().dialogs.boxes,
                ElementsAre(ShownBox{"information", "Done", "Finished Importing."}));
    EXPECT_EQ(world().err.str(), "");
    EXPECT_EQ(world().settings.InputFileName, book);
    EXPECT_EQ(world().dialogs.fileChoosersOpened, 1);

    ASSERT_TRUE(editFileExists());
    const std::string written = editFile();
    // This alone would pass if the pipeline itself were wrong, so the checks below look at the
    // text directly.
    EXPECT_EQ(written, editFileFor(book));
    // Header, then the three pages in order, each closed by its marker.
    const std::size_t first = written.find("First page of the book");
    const std::size_t third = written.find("Third page");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(third, std::string::npos);
    EXPECT_LT(first, third);
    EXPECT_LT(written.find(kPageMarker), first);
    std::size_t markers = 0;
    // Searching again from at + 1 steps past the marker just found; npos ends the count.
    for (std::size_t at = written.find(kPageMarker); at != std::string::npos;
         at = written.find(kPageMarker, at + 1))
        ++markers;
    // One marker closes the header and one closes each of the three pages, the blank one included:
    // 4.
    EXPECT_EQ(markers, 1u + 3u);
}

TEST_F(DocumentActions, ASecondImportReplacesTheEditFileWithTheUsersEdits) {
    importFile(pdf("first.pdf", {"Old text"}));
    writeFile(scratch_.file(kEditFile), kUserEdits);
    const std::string second = pdf("second.pdf", {"New text", "More new text"});

    // The error stream is not cleared, so the later check on it also proves that the first import
    // wrote nothing there.
    world().out.str("");
    world().dialogs.boxes.clear();
    importFile(second);

    EXPECT_EQ(editFile(), editFileFor(second));
    EXPECT_EQ(world().settings.InputFileName, second);
    // The edits are kept aside, which one line on the error stream says; the console lines and
    // the box are those of any import.
    EXPECT_EQ(readFile(scratch_.file("TextToEdit.txt~")), kUserEdits);
    EXPECT_EQ(world().err.str(), "Your earlier edit file was kept as TextToEdit.txt~.\n");
    EXPECT_EQ(world().out.str(), second + " selected.\nFinished importing.\n");
    EXPECT_THAT(world().dialogs.boxes,
                ElementsAre(ShownBox{"information", "Done", "Finished Importing."}));

    // The same document again, unedited: nothing to keep, nothing said.
    world().err.str("");
    // The edit file now holds exactly what the import wrote, so the kept copy must still be the
    // user's edits and not that generated text.
    importFile(second);
    EXPECT_EQ(world().err.str(), "");
    EXPECT_EQ(readFile(scratch_.file("TextToEdit.txt~")), kUserEdits);
}

TEST_F(DocumentActions, AnEditFileThatIsThePdfItselfIsRefused) {
    // Gives the PDF the edit file's name in the working directory, so the import's source and
    // target are one file and writing the result would destroy the document.
    const std::string book = pdf(kEditFile, {"A PDF saved under the edit file's name"});
    const std::string bytes = readFile(book);

    importFile(book);

    EXPECT_EQ(world().out.str(), book + " selected.\n");
    ASSERT_EQ(world().dialogs.boxes.size(), 1u);
    EXPECT_EQ(world().dialogs.boxes[0].kind, "error");
    EXPECT_THAT(world().dialogs.boxes[0].text, HasSubstr("is the PDF \"" + book + "\" itself"));
    EXPECT_EQ(readFile(book), bytes);
}

struct BrokenDocument {
    const char* name;
    // Bytes of the file, or nullptr when the file does not exist.
    const char* bytes;
};

// GoogleTest builds a new fixture for each parameter, so every broken document gets its own
// scratch folder and window.
class ImportOfABrokenDocument : public DocumentActions,
                                public testing::WithParamInterface<BrokenDocument> {};

TEST_P(ImportOfABrokenDocument, EndsAfterTheFirstLineAndKeepsTheEditFile) {
    const BrokenDocument& broken = GetParam();
    const std::string path = scratch_.file(broken.name);
    // An empty string is not null, so "empty.pdf" is created with no bytes while "missing.pdf" is
    // never created.
    if (broken.bytes) writeFile(path, broken.bytes);
    // Put there before the import, so that emptying or replacing the edit file before the PDF has
    // been read would show.
    writeFile(scratch_.file(kEditFile), kUserEdits);

    importFile(path);

    EXPECT_EQ(world().out.str(), path + " selected.\n");
    ASSERT_EQ(world().dialogs.boxes.size(), 1u);
    const ShownBox& box = world().dialogs.boxes[0];
    EXPECT_EQ(box.kind, "error");
    EXPECT_EQ(box.title, "Error");
    EXPECT_THAT(box.text, HasSubstr(path));
    EXPECT_THAT(world().err.str(), HasSubstr(box.text));
    EXPECT_EQ(editFile(), kUserEdits);
    // The choice is recorded all the same, as the console line said.
    EXPECT_EQ(world().settings.InputFileName, path);
}

// The four cases fail at different points: no file, no bytes, no PDF header, and a header followed
// by an object that is cut off.
INSTANTIATE_TEST_SUITE_P(
    Documents, ImportOfABrokenDocument,
    testing::Values(BrokenDocument{"missing.pdf", nullptr}, BrokenDocument{"empty.pdf", ""},
                    BrokenDocument{"letter.pdf", "Dear reader, this is plain text.\n"},
                    BrokenDocument{"damaged.pdf", "%PDF-1.5\n1 0 obj\n<< /Type /Catalog"}),
    [](const auto& info) {
        // Test names may not contain a dot, so "missing.pdf" becomes "missing".
        std::string name = info.param.name;
        return name.substr(0, name.find('.'));
    });

TEST_F(DocumentActions, AnEditFileThatCannotBeReplacedEndsTheImportWithAnError) {
    // A folder in the edit file's place: the finished file cannot be moved there, even by root.
    std::filesystem::create_directory(scratch_.path() / kEditFile);
    const std::string book = pdf("book.pdf", {"Some text"});

    importFile(book);

    EXPECT_EQ(world().out.str(), book + " selected.\n");
    ASSERT_EQ(world().dialogs.boxes.size(), 1u);
    EXPECT_EQ(world().dialogs.boxes[0].kind, "error");
    EXPECT_EQ(world().dialogs.boxes[0].title, "Error");
    EXPECT_THAT(world().err.str(), HasSubstr(world().dialogs.boxes[0].text));
    EXPECT_TRUE(std::filesystem::is_directory(scratch_.path() / kEditFile));
    EXPECT_EQ(world().settings.InputFileName, book);
}

TEST_F(DocumentActions, TheWindowStaysUsableAfterAFailedImport) {
    const std::string missing = scratch_.file("missing.pdf");
    const std::string book = pdf("book.pdf", {"Readable at last"});

    importFile(missing);
    importFile(book);

    // Nothing is cleared between the imports: the failed one adds only its first line, the good
    // one both of its lines.
    EXPECT_EQ(world().out.str(),
              missing + " selected.\n" + book + " selected.\nFinished importing.\n");
    ASSERT_EQ(world().dialogs.boxes.size(), 2u);
    EXPECT_EQ(world().dialogs.boxes[0].kind, "error");
    EXPECT_EQ(world().dialogs.boxes[1], (ShownBox{"information", "Done", "Finished Importing."}));
    EXPECT_EQ(editFile(), editFileFor(book));
}

TEST_F(DocumentActions, ACancelledFileChooserChangesNothing) {
    for (bool editFileBefore : {false, true}) {
        SCOPED_TRACE(editFileBefore ? "with an edit file" : "without an edit file");
        // Resets the chooser count, console and settings, so each round can expect exactly one
        // chooser. The scratch folder outlives the restart, hence the removal below.
        restartMainWindow("/home/tester");
        std::filesystem::remove(scratch_.path() / kEditFile);
        if (editFileBefore) writeFile(scratch_.file(kEditFile), kUserEdits);

        importFile(std::nullopt);

        EXPECT_EQ(world().dialogs.fileChoosersOpened, 1);
        EXPECT_EQ(world().out.str(), "");
        EXPECT_EQ(world().err.str(), "");
        EXPECT_THAT(world().dialogs.boxes, IsEmpty());
        EXPECT_EQ(world().settings.InputFileName, kNoSelectionMark);
        EXPECT_EQ(editFileExists(), editFileBefore);
        if (editFileBefore) {
            EXPECT_EQ(editFile(), kUserEdits);
        }
    }
}

TEST_F(DocumentActions, EditSelectedFileHandsTheEditFileToTheShellAndSaysNothing) {
    // Before any import, with no edit file yet, and after one: the same file each time.
    click(window().EditPage);
    importFile(pdf("book.pdf", {"Text"}));
    world().out.str("");
    world().dialogs.boxes.clear();

    click(window().EditPage);

    // The shell gets the bare file name, which depends on the working directory, once for each of
    // the two clicks.
    EXPECT_THAT(world().shell.opened, ElementsAre(kEditFile, kEditFile));
    EXPECT_EQ(world().out.str(), "");
    EXPECT_EQ(world().err.str(), "");
    EXPECT_THAT(world().dialogs.boxes, IsEmpty());
}

TEST_F(DocumentActions, AFailedOpenOfTheEditFileShowsAnErrorBox) {
    const std::string message = "Cannot open \"" + scratch_.file(kEditFile) + "\" in a text editor";
    // The recording shell still notes the request before failing, so the opened list below has one
    // entry.
    world().shell.failure = message;

    click(window().EditPage);

    EXPECT_THAT(world().shell.opened, ElementsAre(kEditFile));
    EXPECT_EQ(world().out.str(), "");
    EXPECT_EQ(world().err.str(), "Error: " + message + "\n");
    EXPECT_THAT(world().dialogs.boxes, ElementsAre(ShownBox{"error", "Error", message}));
}

TEST_F(DocumentActions, SelectFolderStoresTheChosenFolderAndKeepsItOnCancel) {
    struct Case {
        std::optional<std::string> answer;
        std::string expected;
    };
    const std::string defaultFolder = world().settings.OutputFileLocation;
    // The cases build on each other: the first cancel must keep the default, the last must keep
    // the folder chosen just before it. The accented name checks that non-ASCII paths survive the
    // trip through the chooser.
    const Case cases[] = {
        {std::nullopt, defaultFolder},
        {"/media/usb/Audio books", "/media/usb/Audio books"},
        {"/home/tester/Livres audio/été", "/home/tester/Livres audio/été"},
        {std::nullopt, "/home/tester/Livres audio/été"},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.value_or("(cancelled)"));
        world().dialogs.folderAnswers.push_back(c.answer);
        click(window().SelectFolder);
        EXPECT_EQ(world().settings.OutputFileLocation, c.expected);
    }
    EXPECT_EQ(world().dialogs.folderChoosersOpened, 4);
    EXPECT_EQ(world().out.str(), "");
    EXPECT_EQ(world().err.str(), "");
    EXPECT_THAT(world().dialogs.boxes, IsEmpty());
}

TEST_F(DocumentActions, TheChoosersLeaveNoExtraWindowsBehind) {
    importFile(pdf("book.pdf", {"Text"}));
    importFile(std::nullopt);
    world().dialogs.folderAnswers = {"/tmp", std::nullopt};
    click(window().SelectFolder);
    click(window().SelectFolder);
    // wxWidgets puts off deleting top-level windows that are destroyed, so pending work is
    // finished before they are counted.
    processPendingEvents();

    EXPECT_EQ(wxTopLevelWindows.GetCount(), 1u);
    EXPECT_EQ(wxTopLevelWindows.GetFirst()->GetData(), &window());
}

}  // namespace
}  // namespace sorrelin::test
