#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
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
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~currentUmask());
}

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
        fs::permissions(dir.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        cases.push_back({dir.file("locked/out.txt"), {"locked/out.txt", "Permission denied"}});
    }
    for (const Case& c : cases) {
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

}  // namespace
}  // namespace sorrelin::test
