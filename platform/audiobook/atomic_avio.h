#pragma once
// FFmpeg's muxer writing into an AtomicFile, so the book appears under its name only once it is
// complete. The MP4 muxer goes back to fill in sizes it knows only at the end; those writes land
// on bytes already written.

#include <cstdint>
#include <exception>

#include "platform/atomic_file.h"

struct AVIOContext;

namespace sorrelin::platform {

class AtomicAvio {
public:
    explicit AtomicAvio(AtomicFile& file);
    ~AtomicAvio();
    AtomicAvio(const AtomicAvio&) = delete;
    AtomicAvio& operator=(const AtomicAvio&) = delete;

    AVIOContext* context() const { return context_; }

    // Writes out what FFmpeg still holds in its buffer; then rethrows the first write error
    // (the AtomicFile's IoError, naming the file) if there was one.
    void flush();
    // Rethrows the first write error, if any: after an FFmpeg call failed, it tells why.
    void rethrowWriteError() const;

private:
    static int writePacket(void* opaque, std::uint8_t* data, int size);
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence);

    AtomicFile& file_;
    AVIOContext* context_ = nullptr;
    std::uint64_t position_ = 0;
    std::uint64_t end_ = 0;
    std::exception_ptr writeError_;
};

}  // namespace sorrelin::platform
