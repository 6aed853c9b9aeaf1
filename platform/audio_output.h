#pragma once
// Where a speech engine's MP3 bytes go while a chapter is spoken: straight into the chapter's
// file (which appears only once complete), or into memory when something must be put in front
// of the audio before it reaches the file (the terminal tool's tag).

#include <string>
#include <string_view>

#include "platform/atomic_file.h"

namespace sorrelin::platform {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // Appends bytes to the stream. Throws IoError naming the file on a write error.
    virtual void write(std::string_view bytes) = 0;
    // Writes `bytes` over the first bytes of the stream (an encoder's header frame, whose
    // content is known only at the end); later writes go on at the end.
    virtual void overwriteStart(std::string_view bytes) = 0;
    // The file the audio is meant for, as messages name it.
    virtual const std::string& name() const = 0;
};

// The stream written into an AtomicFile from its first byte on.
class AtomicFileOutput : public AudioOutput {
public:
    explicit AtomicFileOutput(AtomicFile& file) : file_(file) {}
    void write(std::string_view bytes) override { file_.write(bytes); }
    void overwriteStart(std::string_view bytes) override { file_.overwrite(0, bytes); }
    const std::string& name() const override { return file_.targetPath(); }

private:
    AtomicFile& file_;
};

// The stream kept in memory: a chapter's MP3 is a few megabytes at most.
class MemoryAudioOutput : public AudioOutput {
public:
    explicit MemoryAudioOutput(std::string name) : name_(std::move(name)) {}
    void write(std::string_view bytes) override { bytes_.append(bytes); }
    void overwriteStart(std::string_view bytes) override;
    const std::string& name() const override { return name_; }

    const std::string& bytes() const { return bytes_; }

private:
    std::string name_;
    std::string bytes_;
};

}  // namespace sorrelin::platform
