/*
 * Gives tests a temporary folder and a changed working directory, each undone by a destructor,
 * along with helpers that list, read and write files whole. Constructors and the read and write
 * helpers throw on failure, while the destructors ignore errors so that they never throw during
 * unwinding.
 */
#include "tests/support/scratch_dir.h"

#include <stdlib.h>

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace sorrelin::test {

#ifdef _WIN32
// Windows has no mkdtemp: a random name, made only if no such folder exists.
ScratchDir::ScratchDir() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate =
            std::filesystem::temp_directory_path() / ("sorrelin-test-" + std::to_string(random()));
        // Returns false for a folder that already exists, so a name in use leads to another
        // attempt and not to a shared folder.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("no scratch folder could be made");
}
#else
ScratchDir::ScratchDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "sorrelin-test-XXXXXX").string();
    // mkdtemp creates the folder and writes its name over the six X in place, so pattern must be
    // writable and is the real path only after this call.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}
#endif

ScratchDir::~ScratchDir() {
    // Each entry gets its rights before the iterator moves on, and only that move opens a
    // subfolder, so one without read permission can still be entered.
    std::error_code ignored;
    // Tests make folders read-only to provoke write errors; give the rights back to clean up.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    // The walk covers what lies inside path_ but not path_ itself, whose write permission is
    // needed to remove its entries.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

// The old folder is noted before the change. The working directory belongs to the whole process,
// so other threads see the change too.
WorkingDirectory::WorkingDirectory(const std::filesystem::path& folder)
    : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
}

WorkingDirectory::~WorkingDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

std::set<std::string> fileNamesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    std::error_code missing;
    for (const auto& entry : std::filesystem::directory_iterator(folder, missing))
        names.insert(entry.path().filename().string());
    return names;
}

std::string readFile(const std::string& path) {
    // Binary mode keeps the bytes as they are, without line-end translation on Windows.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace sorrelin::test
