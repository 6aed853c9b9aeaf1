// File names are UTF-8 text everywhere in the program; these check that a name outside ASCII
// reaches the file system whole, through the atomic writer and the reader alike.

#include "platform/file_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "tests/support/scratch_dir.h"

namespace sorrelin::test {
namespace {

namespace fs = std::filesystem;
using platform::pathFromUtf8;
using platform::utf8FromPath;

std::string readThrough(const std::string& name) {
    std::FILE* file = platform::openFile(name, "rb");
    if (file == nullptr) return "(cannot open: " + std::string(std::strerror(errno)) + ")";
    std::string bytes;
    char chunk[256];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        bytes.append(chunk, got);
    std::fclose(file);
    return bytes;
}

// The names a user of another language has: accents, another script, a character beyond the
// Basic Multilingual Plane (a surrogate pair in Windows' UTF-16).
const std::vector<std::string> kNames = {"été.pdf", "Zoë", "книга.txt", "读书.txt",
                                         "\xF0\x9F\x93\x96 book.txt"};

TEST(FileNames, AUtf8NameRoundTripsThroughThePath) {
    for (const std::string& name : kNames) {
        const fs::path path = pathFromUtf8(name);
        EXPECT_EQ(utf8FromPath(path), name);
        EXPECT_EQ(utf8FromPath(path.filename()), name);
    }
}

TEST(FileNames, AFileWrittenUnderAUtf8NameIsListedAndReadUnderIt) {
    ScratchDir dir;
    const fs::path folder = dir.path() / pathFromUtf8("Zoë");
    fs::create_directory(folder);
    for (const std::string& name : kNames) {
        const std::string target = utf8FromPath(folder / pathFromUtf8(name));
        platform::AtomicFile file(target);
        file.write("bytes of " + name);
        file.commit();
        EXPECT_EQ(readThrough(target), "bytes of " + name);
    }
    std::vector<std::string> listed;
    for (const auto& entry : fs::directory_iterator(folder))
        listed.push_back(utf8FromPath(entry.path().filename()));
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> expected = kNames;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);  // and no temporary file left beside them
}

TEST(FileNames, ReplacingAFileLeavesOnlyTheNewOne) {
    ScratchDir dir;
    const std::string target = utf8FromPath(dir.path() / pathFromUtf8("été.txt"));
    for (const std::string content : {"first version", "second, longer version", "3"}) {
        platform::AtomicFile file(target);
        file.write(content);
        file.commit();
        EXPECT_EQ(readThrough(target), content);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(FileNames, AMissingFileFailsToOpenWithItsReason) {
    ScratchDir dir;
    errno = 0;
    EXPECT_EQ(platform::openFile(utf8FromPath(dir.path() / pathFromUtf8("nowhere-é.txt")), "rb"),
              nullptr);
    EXPECT_EQ(errno, ENOENT);
}

}  // namespace
}  // namespace sorrelin::test
