/*
 * Checks that a file is replaced as a whole or not at all. A writer collects its content in a
 * hidden temporary file in the target's folder, and commit puts that in the target's place; a
 * writer destroyed without a commit leaves the target as it was. The tests follow this through
 * success, abandonment, failed writes and a killed process, then check what a replacement must
 * preserve: permission bits, ownership and symbolic links. Many of them also list the folder
 * afterwards, since a leftover temporary file would otherwise go unnoticed.
 */
#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "tests/support/expect_error.h"
#include "tests/support/process_state.h"
#include "tests/support/scratch_dir.h"

namespace sorrelin::test {
namespace {

namespace fs = std::filesystem;
using platform::AtomicFile;

// Recognises temporary files by name alone, a leading dot and the ending ".tmp", so it depends on
// the naming scheme of AtomicFile and must change with it.
std::set<std::string> temporaryFilesIn(const fs::path& folder) {
    std::set<std::string> found;
    for (const std::string& name : fileNamesIn(folder))
        if (name.starts_with(".") && name.ends_with(".tmp")) found.insert(name);
    return found;
}

// The mask can be read through umask only by setting a new one, so it is set to 0 and put back at
// once. It belongs to the whole process: a file created by another thread in between would get
// unmasked permissions.
mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

TEST(AtomicFile, CommitReplacesTheTargetWithTheWholeContent) {
    ScratchDir dir;
    const std::string target = dir.file("book.txt");
    writeFile(target, "the previous content, longer than the new one\n");
    const std::string content = std::string(100000, 'x') + "\nend\n";
    {
        AtomicFile file(target);
        // The content goes in through both forms of write, a view and a pointer with a length. The
        // split at byte 10 shows that the second call continues where the first stopped.
        file.write(std::string_view(content).substr(0, 10));
        file.write(content.data() + 10, content.size() - 10);
        // Until the commit, readers still see the old file.
        EXPECT_EQ(readFile(target), "the previous content, longer than the new one\n");
        file.commit();
    }
    EXPECT_EQ(readFile(target), content);
    EXPECT_EQ(fileNamesIn(dir.path()), std::set<std::string>{"book.txt"});
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // With a umask of 022, for example, 0666 becomes 0644. A temporary file created with private
    // permissions must not pass them on to the target.
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~currentUmask());
}

// The inner blocks end the writers' lives before the checks, so the destructors have run by then.
// The first writer has an existing target that must survive, the second a target that must not
// come into being.
TEST(AtomicFile, WithoutCommitTheTargetStaysAsItWas) {
    ScratchDir dir;
    const std::string existing = dir.file("kept.txt");
    writeFile(existing, "user's edits\n");
    {
        AtomicFile file(existing);
        file.write("replacement that is never committed");
    }
    {
        AtomicFile file(dir.file("never-created.txt"));
        file.write("abandoned");
    }
    EXPECT_EQ(readFile(existing), "user's edits\n");
    EXPECT_EQ(fileNamesIn(dir.path()), std::set<std::string>{"kept.txt"});
}

TEST(AtomicFile, AFileThatCannotBeCreatedNamesTheTargetFolderAndReason) {
    ScratchDir dir;
    writeFile(dir.file("plain-file"), "not a folder");
    fs::create_directory(dir.path() / "locked");
    struct Case {
        std::string target;
        std::vector<std::string> words;
    };
    // The messages name the folder as well as the target, because the folder is where the cause
    // lies. A path ending in a slash has no file name left and is refused as a folder.
    std::vector<Case> cases = {
        {dir.file("missing-folder/out.txt"),
         {"missing-folder/out.txt", dir.file("missing-folder"), "No such file or directory"}},
        {dir.file("plain-file/out.txt"),
         {"plain-file/out.txt", dir.file("plain-file"), "Not a directory"}},
        {"", {"no file name"}},
        {dir.file("folder-only/"), {"folder-only/", "names a folder"}},
    };
    // Root writes into read-only folders anyway; the cases above cover root.
    if (::geteuid() != 0) {
        // Leaves out the write permission, which creating a file in a folder needs. Read
        // permission stays because the test lists the folder at the end.
        fs::permissions(dir.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        cases.push_back({dir.file("locked/out.txt"), {"locked/out.txt", "Permission denied"}});
    }
    for (const Case& c : cases) {
        // Construction alone must throw, so a caller learns of a bad target before producing any
        // content.
        EXPECT_TRUE(throwsNaming<IoError>([&] { AtomicFile file(c.target); }, c.words)) << c.target;
    }
    EXPECT_EQ(fileNamesIn(dir.path()), (std::set<std::string>{"locked", "plain-file"}));
    EXPECT_TRUE(fs::is_empty(dir.path() / "locked"));
}

TEST(AtomicFile, AWriteErrorLeavesTheTargetUnchangedAndNoTemporaryFile) {
    ScratchDir dir;
    const std::string target = dir.file("book.txt");
    writeFile(target, "user's edits\n");
    const std::string content(256 * 1024, 'x');
    EXPECT_TRUE(throwsNaming<IoError>(
        [&] {
            AtomicFile file(target);
            // Created after the writer and so destroyed before it: when the exception unwinds, the
            // limit object goes first and the writer cleans up after it. 256 KiB against 4096
            // bytes ensures that the content cannot fit.
            const FileSizeLimit limit(4096);
            file.write(content);
            file.commit();
        },
        {target, std::strerror(EFBIG)}));
    EXPECT_EQ(readFile(target), "user's edits\n");
    EXPECT_EQ(fileNamesIn(dir.path()), std::set<std::string>{"book.txt"});
}

TEST(AtomicFile, AFolderInTheWayOfTheTargetIsReportedAndKept) {
    ScratchDir dir;
    // The folder has something inside, so the check at the end can tell a folder left alone from
    // one removed and made again.
    fs::create_directories(dir.path() / "book.txt" / "inside");
    EXPECT_TRUE(throwsNaming<IoError>(
        [&] {
            AtomicFile file(dir.file("book.txt"));
            file.write("text");
            file.commit();
        },
        {"Cannot replace \"" + dir.file("book.txt") + "\"", std::strerror(EISDIR)}));
    EXPECT_EQ(fileNamesIn(dir.path()), std::set<std::string>{"book.txt"});
    EXPECT_TRUE(fs::is_directory(dir.path() / "book.txt" / "inside"));
}

// A writer killed outright leaves its temporary file; the next write of the same target removes
// it, but never the temporary file of a writer that is still at work.
TEST(AtomicFile, TheNextWriteRemovesAKilledWritersTemporaryFileButNotALiveOnes) {
    ScratchDir dir;
    const std::string target = dir.file("TextToEdit.txt");
    writeFile(target, "the user's edits\n");
    writeFile(dir.file("other.txt"), "another file\n");

    // The pipe tells the parent when the child's temporary file exists. Without it, the kill could
    // come before the child had created anything.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        AtomicFile file(target);
        file.write(std::string(50000, 'k'));
        (void)::write(ready[1], "!", 1);
        // The child must not leave this block, or the writer's destructor would remove the file.
        // pause returns after a handled signal, hence the loop; SIGKILL then ends the process with
        // no chance to clean up.
        for (;;) ::pause();
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ::kill(writer, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, so that the next writer does not meet a process that
    // is still ending.
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    const std::set<std::string> leftover = temporaryFilesIn(dir.path());
    ASSERT_EQ(leftover.size(), 1u) << "the killed writer left no temporary file";

    AtomicFile live(target);
    live.write("a writer still at work");
    const std::set<std::string> liveOnes = temporaryFilesIn(dir.path());
    EXPECT_EQ(liveOnes.size(), 1u) << "the killed writer's file was not removed";
    // One file in the folder is not proof enough, since it could be the old one; its name must
    // differ from the leftover's.
    EXPECT_FALSE(liveOnes.contains(*leftover.begin()));
    {
        // A second writer of the same target while the first is still open. Its own temporary file
        // goes with the commit, so the set must afterwards equal the one that held just the live
        // writer's file.
        AtomicFile next(target);
        next.write("the next write\n");
        next.commit();
    }
    EXPECT_EQ(temporaryFilesIn(dir.path()), liveOnes) << "the live writer's file must stay";
    EXPECT_EQ(readFile(target), "the next write\n");
    EXPECT_EQ(readFile(dir.file("other.txt")), "another file\n");
}

// What the user set on a file survives its replacement: the permission bits, and a symbolic
// link with the folder its target lives in.
TEST(AtomicFile, ReplacingKeepsThePermissionBitsTheUserSet) {
    ScratchDir dir;
    // The modes are octal, but to_string prints decimal, so 0600 gives "mode-384". 0664 has a bit
    // that a umask of 022 would strip, so copying the mode cannot rely on the mode given at
    // creation. 0200 cannot be read by its owner, which is why the mode is changed before the
    // content is checked.
    for (const mode_t mode : {0600, 0640, 0664, 0755, 0200}) {
        const std::string target = dir.file("mode-" + std::to_string(mode));
        writeFile(target, "old");
        ::chmod(target.c_str(), mode);
        AtomicFile file(target);
        file.write("new");
        file.commit();
        struct stat info {};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, mode) << std::oct << mode;
        ::chmod(target.c_str(), 0600);
        EXPECT_EQ(readFile(target), "new");
    }
}

TEST(AtomicFile, ReplacingKeepsTheOwnerAndGroupWherePermitted) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
    ScratchDir dir;
    const std::string target = dir.file("theirs.txt");
    writeFile(target, "old");
    // Any numeric ids will do, as chown needs no matching accounts. They differ from root's 0, so
    // a replacement that kept the writing process's own ids would fail.
    ASSERT_EQ(::chown(target.c_str(), 4321, 8765), 0);
    AtomicFile file(target);
    file.write("new");
    file.commit();
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 8765u);
}

// Renaming over a file needs write permission on the folder, not on the file, so the system would
// let the replacement through. The refusal has to come from an explicit check, and as root is not
// skipped here, it must hold for root too.
TEST(AtomicFile, AReadOnlyTargetIsRefusedAndKept) {
    ScratchDir dir;
    const std::string target = dir.file("TextToEdit.txt");
    writeFile(target, "the user's edits\n");
    ::chmod(target.c_str(), 0444);
    EXPECT_TRUE(throwsNaming<IoError>(
        [&] {
            AtomicFile file(target);
            file.write("replacement");
            file.commit();
        },
        {"\"" + target + "\" is read-only"}));
    EXPECT_EQ(readFile(target), "the user's edits\n");
    EXPECT_EQ(fileNamesIn(dir.path()), std::set<std::string>{"TextToEdit.txt"});
}

TEST(AtomicFile, ALinkIsFollowedAndItsTargetReplacedInItsOwnFolder) {
    ScratchDir dir;
    fs::create_directories(dir.path() / "work");
    fs::create_directories(dir.path() / "books");
    struct Case {
        const char* name;
        fs::path link;      // what the writer is given
        fs::path pointsTo;  // as written in the link
        fs::path real;      // the file that must hold the new text
    };
    // A relative link counts from the folder the link is in, not from the working directory. The
    // third case goes through two links, chain.txt to TextToEdit.txt to books/edit.txt, and so
    // writes the same file as the first. The last one's target does not exist yet and must be
    // created where the link points.
    const std::vector<Case> cases = {
        {"relative link", dir.path() / "work" / "TextToEdit.txt", "../books/edit.txt",
         dir.path() / "books" / "edit.txt"},
        {"absolute link", dir.path() / "work" / "1.mp3", dir.path() / "books" / "audio.mp3",
         dir.path() / "books" / "audio.mp3"},
        {"link to a link", dir.path() / "work" / "chain.txt", "TextToEdit.txt",
         dir.path() / "books" / "edit.txt"},
        {"dangling link", dir.path() / "work" / "new.txt", "../books/not-yet.txt",
         dir.path() / "books" / "not-yet.txt"},
    };
    writeFile((dir.path() / "books" / "edit.txt").string(), "old text");
    writeFile((dir.path() / "books" / "audio.mp3").string(), "old audio");
    // All links exist before the first write, so the chain would break if the first case replaced
    // TextToEdit.txt itself by a plain file.
    for (const Case& c : cases) fs::create_symlink(c.pointsTo, c.link);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AtomicFile file(c.link.string());
        file.write(std::string("new content for ") + c.name);
        file.commit();
        EXPECT_TRUE(fs::is_symlink(c.link));
        EXPECT_EQ(fs::read_symlink(c.link), c.pointsTo);
        // Read inside the loop because the third case overwrites what the first one wrote.
        EXPECT_EQ(readFile(c.real.string()), std::string("new content for ") + c.name);
    }
    // The folder of the links holds nothing but the four links, and the folder of the targets just
    // the three real files, so no temporary file stays behind in either.
    EXPECT_EQ(fileNamesIn(dir.path() / "work"),
              (std::set<std::string>{"TextToEdit.txt", "1.mp3", "chain.txt", "new.txt"}));
    EXPECT_EQ(fileNamesIn(dir.path() / "books"),
              (std::set<std::string>{"edit.txt", "audio.mp3", "not-yet.txt"}));
}

}  // namespace
}  // namespace sorrelin::test
