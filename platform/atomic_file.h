#pragma once
// A file that appears under its name only when it is complete. Bytes go to a temporary file in
// the same folder; commit() flushes it and renames it over the target, so a reader sees either
// the old file or the whole new one. Destroyed without commit(), it removes the temporary file
// and leaves the target as it was.
//
// Replacing keeps what the user set on the file: a read-only target is refused, the new file
// gets the old one's permission bits (and owner and group, where the process may set them), and
// a symbolic link is followed, so its target is replaced in the target's own folder and the
// link stays a link.
//
// No temporary file outlives its writer: SIGINT, SIGTERM and SIGHUP remove it (see
// platform/interruption.h), and one left by a writer that was killed outright (SIGKILL, power
// loss) is removed by the next AtomicFile for the same target. The writer holds an flock() on
// its temporary file for as long as it exists, so a temporary file is taken for stale only when
// no process holds that lock any more; the kernel drops it when the writer is gone.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sorrelin::platform {

class TemporaryFileGuard;

class AtomicFile {
public:
    // Throws IoError naming the folder when the temporary file cannot be created there, and
    // IoError "... is read-only" for a target without write permission. The finished file gets
    // the permissions of `permissionsOf` when given (a copy of another file), else those of the
    // target it replaces, else those any new file gets.
    explicit AtomicFile(std::string targetPath,
                        const std::optional<std::string>& permissionsOf = std::nullopt);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Throws IoError naming the target on a write error (disk full, I/O error).
    void write(std::string_view bytes);
    void write(const void* data, std::size_t size);
    // Writes `bytes` over bytes already written, from `offset` on: for a header whose content
    // is known only once everything after it is written (an MP3's LAME tag frame). Later
    // writes go on at the end. Throws IoError naming the target.
    void overwrite(std::uint64_t offset, std::string_view bytes);
    // Throws IoError; after a failure the target is untouched and the temporary file is gone.
    void commit();

    const std::string& targetPath() const { return target_; }

private:
    void discard() noexcept;

    std::string target_;    // as given, for messages
    std::string resolved_;  // the file that is replaced: the target with its links followed
    std::string temporary_;
    std::unique_ptr<TemporaryFileGuard> guard_;
    std::FILE* file_ = nullptr;
};

}  // namespace sorrelin::platform
