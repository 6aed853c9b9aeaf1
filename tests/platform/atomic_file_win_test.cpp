// What replacing a file keeps on Windows (platform/atomic_file_win.cpp): the Read-only
// attribute refuses it, the file's other attributes stay, and the next writer removes a
// killed writer's temporary file but never a live one's.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/file_names.h"
#include "tests/support/expect_error.h"
#include "tests/support/scratch_dir.h"

namespace sorrelin::test {
namespace {

namespace fs = std::filesystem;
using platform::AtomicFile;

std::set<std::string> temporaryFilesIn(const fs::path& folder) {
    std::set<std::string> found;
    for (const std::string& name : fileNamesIn(folder))
        if (name.starts_with(".") && name.ends_with(".tmp")) found.insert(name);
    return found;
}

DWORD attributesOf(const std::string& path) {
    return GetFileAttributesW(platform::pathFromUtf8(path).c_str());
}

void setAttributes(const std::string& path, DWORD attributes) {
    ASSERT_TRUE(SetFileAttributesW(platform::pathFromUtf8(path).c_str(), attributes));
}

TEST(AtomicFileOnWindows, ReplacingKeepsTheTargetsAttributes) {
    ScratchDir dir;
    // The support helpers pass names through the ANSI code page: ASCII only here.
    const std::string target = dir.file("book.txt");
    writeFile(target, "old");
    setAttributes(target, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    {
        AtomicFile file(target);
        file.write("the new content");
        file.commit();
    }
    EXPECT_EQ(readFile(target), "the new content");
    EXPECT_NE(attributesOf(target) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(temporaryFilesIn(dir.path()), std::set<std::string>{});
}

TEST(AtomicFileOnWindows, AReadOnlyTargetIsRefusedAndKept) {
    ScratchDir dir;
    const std::string target = dir.file("TextToEdit.txt");
    writeFile(target, "the user's edits\n");
    setAttributes(target, FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(throwsNaming<IoError>(
        [&] {
            AtomicFile file(target);
            file.write("replacement");
            file.commit();
        },
        {"\"" + target + "\" is read-only", "Read-only"}));
    setAttributes(target, FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(readFile(target), "the user's edits\n");
    EXPECT_EQ(fileNamesIn(dir.path()), std::set<std::string>{"TextToEdit.txt"});
}

TEST(AtomicFileOnWindows, TheNextWriteRemovesAKilledWritersTemporaryFileButNotALiveOnes) {
    ScratchDir dir;
    const std::string target = dir.file("TextToEdit.txt");
    writeFile(target, "the user's edits\n");
    // What a writer killed outright leaves: the file, and no process holding its lock.
    const std::string leftover = ".TextToEdit.txt.k1lled.tmp";
    writeFile(dir.file(leftover), std::string(5000, 'k'));
    // Another file's temporary name is not this target's, whatever its state.
    const std::string otherTarget = ".other.txt.abcdef.tmp";
    writeFile(dir.file(otherTarget), "not ours");

    AtomicFile live(target);
    live.write("a writer still at work");
    std::set<std::string> liveOnes = temporaryFilesIn(dir.path());
    EXPECT_FALSE(liveOnes.contains(leftover)) << "the killed writer's file was not removed";
    liveOnes.erase(otherTarget);
    ASSERT_EQ(liveOnes.size(), 1u);
    {
        AtomicFile next(target);
        next.write("the next write\n");
        next.commit();
    }
    std::set<std::string> after = temporaryFilesIn(dir.path());
    EXPECT_TRUE(after.contains(*liveOnes.begin())) << "the live writer's file must stay";
    EXPECT_TRUE(after.contains(otherTarget));
    EXPECT_EQ(readFile(target), "the next write\n");
}

TEST(AtomicFileOnWindows, WithoutCommitNothingIsLeft) {
    ScratchDir dir;
    const std::string existing = dir.file("kept.txt");
    writeFile(existing, "user's edits\n");
    {
        AtomicFile file(existing);
        file.write("replacement that is never committed");
    }
    EXPECT_EQ(readFile(existing), "user's edits\n");
    EXPECT_EQ(fileNamesIn(dir.path()), std::set<std::string>{"kept.txt"});
}

}  // namespace
}  // namespace sorrelin::test
