/*
 * Gives FFmpeg a writable, seekable stream whose bytes end up in an AtomicFile. The constructor
 * hands over a buffer and two callbacks: writePacket overwrites or appends the bytes FFmpeg has
 * gathered, while seek only moves position_. Both keep position_ at or below end_, the number of
 * bytes written so far. The first failure stays in writeError_ and blocks later writes, so the
 * caller must rethrow it after a failed call or a flush.
 */
#include "platform/audiobook/atomic_avio.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cstdio>
#include <new>
#include <string_view>

namespace sorrelin::platform {

namespace {

constexpr int kBufferSize = 64 * 1024;

}  // namespace

AtomicAvio::AtomicAvio(AtomicFile& file) : file_(file) {
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    if (buffer == nullptr) throw std::bad_alloc();
    context_ = avio_alloc_context(buffer, kBufferSize, 1, this, nullptr, &AtomicAvio::writePacket,
                                  &AtomicAvio::seek);
    if (context_ == nullptr) {
        av_free(buffer);
        throw std::bad_alloc();
    }
    context_->seekable = AVIO_SEEKABLE_NORMAL;
}

AtomicAvio::~AtomicAvio() {
    // FFmpeg may have replaced the buffer it was given, so the one the context holds now is freed.
    // It must go first, as avio_context_free does not free it.
    if (context_ != nullptr) av_freep(&context_->buffer);
    avio_context_free(&context_);
}

void AtomicAvio::flush() {
    avio_flush(context_);
    rethrowWriteError();
}

void AtomicAvio::rethrowWriteError() const {
    if (writeError_) std::rethrow_exception(writeError_);
}

// FFmpeg calls back through C: an error cannot pass through it as an exception, so it is kept
// and FFmpeg is told the write failed; the call that failed then rethrows it.
int AtomicAvio::writePacket(void* opaque, std::uint8_t* data, int size) {
    auto& self = *static_cast<AtomicAvio*>(opaque);
    if (self.writeError_) return AVERROR(EIO);
    try {
        const std::string_view bytes(reinterpret_cast<const char*>(data),
                                     static_cast<std::size_t>(size));
        // Bytes before end_ replace old ones and the rest are appended. With position_ 90, end_
        // 100 and 30 bytes, 10 are overwritten and 20 appended, and both counters become 120.
        const std::size_t inside = static_cast<std::size_t>(
            std::min<std::uint64_t>(bytes.size(), self.end_ - self.position_));
        if (inside > 0) self.file_.overwrite(self.position_, bytes.substr(0, inside));
        if (inside < bytes.size()) self.file_.write(bytes.substr(inside));
        self.position_ += bytes.size();
        self.end_ = std::max(self.end_, self.position_);
        return size;
    } catch (...) {
        self.writeError_ = std::current_exception();
        return AVERROR(EIO);
    }
}

std::int64_t AtomicAvio::seek(void* opaque, std::int64_t offset, int whence) {
    auto& self = *static_cast<AtomicAvio*>(opaque);
    // This asks for the size and is no move, so position_ stays as it is.
    if (whence & AVSEEK_SIZE) return static_cast<std::int64_t>(self.end_);
    std::int64_t target = 0;
    switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET:
            target = offset;
            break;
        case SEEK_CUR:
            target = static_cast<std::int64_t>(self.position_) + offset;
            break;
        case SEEK_END:
            target = static_cast<std::int64_t>(self.end_) + offset;
            break;
        default:
            return AVERROR(EINVAL);
    }
    // Only back over what is written, or to its end: the muxer never leaves a hole.
    if (target < 0 || static_cast<std::uint64_t>(target) > self.end_) return AVERROR(EINVAL);
    self.position_ = static_cast<std::uint64_t>(target);
    return target;
}

}  // namespace sorrelin::platform
