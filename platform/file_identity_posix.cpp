/*
 * Takes the identity from stat, which follows symbolic links, so a link and its target compare
 * equal; the modification time is split into seconds and nanoseconds.
 */
#include <sys/stat.h>

#include "platform/file_identity.h"

namespace sorrelin::platform {

std::optional<FileIdentity> fileIdentity(const std::string& fileName) {
    struct stat status {};
    if (::stat(fileName.c_str(), &status) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                        static_cast<std::uint64_t>(status.st_ino),
                        static_cast<std::uint64_t>(status.st_size),
                        static_cast<std::uint64_t>(status.st_mtim.tv_sec),
                        static_cast<std::uint64_t>(status.st_mtim.tv_nsec)};
}

}  // namespace sorrelin::platform
