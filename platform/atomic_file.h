#pragma once
// A file that appears under its name only when it is complete. Bytes go to a temporary file in
// the same folder; commit() flushes and closes it and renames it over the target, so a reader
// sees either the old file or the whole new one. Destroyed without commit(), it removes the
// temporary file and leaves the target as it was.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace sorrelin::platform {

class AtomicFile {
public:
    // Throws IoError naming the folder when the temporary file cannot be created there.
    explicit AtomicFile(std::string targetPath);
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

    std::string target_;
    std::string temporary_;
    std::FILE* file_ = nullptr;
};

}  // namespace sorrelin::platform
