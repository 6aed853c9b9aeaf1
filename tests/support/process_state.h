#pragma once
// Changes to the test process's own state that last for one test: an environment variable, a
// limit on file sizes.

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <optional>
#include <string>

namespace sorrelin::test {

// Sets (or, given nothing, removes) an environment variable and puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, std::optional<std::string> value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

#ifndef _WIN32  // Windows has no limit on file sizes to stand for a full disk
// Files may grow to `bytes` only while this lives: writing beyond fails with EFBIG, which
// stands for a full disk and works for root too, unlike a read-only folder.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};
#endif

}  // namespace sorrelin::test
