#pragma once
// Which file a name leads to, and which version of it: two looks that give the same identity
// saw the same file, unchanged in between (as far as its size and modification time tell).

#include <cstdint>
#include <optional>
#include <string>

namespace sorrelin::platform {

struct FileIdentity {
    std::uint64_t device = 0;  // the volume
    std::uint64_t file = 0;    // the file on it (inode, or Windows' file index)
    std::uint64_t size = 0;
    std::uint64_t modified = 0;  // the last modification, in the system's finest unit
    std::uint64_t modifiedFraction = 0;

    bool operator==(const FileIdentity&) const = default;
};

// Empty when the file cannot be looked at (for example, it does not exist).
std::optional<FileIdentity> fileIdentity(const std::string& fileName);

}  // namespace sorrelin::platform
