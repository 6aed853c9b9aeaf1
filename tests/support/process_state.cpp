/*
 * Each constructor saves the current state and changes it, and the destructor puts it back, so
 * nested objects unwind in reverse order.
 */
#include "tests/support/process_state.h"

#include <csignal>
#include <cstdlib>
#include <stdexcept>

namespace sorrelin::test {

namespace {

void setOrRemove(const char* name, const std::optional<std::string>& value) {
#ifdef _WIN32
    _putenv_s(name, value ? value->c_str() : "");  // an empty value removes it
#else
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
#endif
}

}  // namespace

ScopedEnvironment::ScopedEnvironment(const char* name, std::optional<std::string> value)
    : name_(name) {
    // Copied before the change, which may invalidate getenv's pointer. An unset variable leaves
    // old_ empty, so the destructor removes it again.
    if (const char* old = std::getenv(name)) old_ = old;
    setOrRemove(name, value);
}

ScopedEnvironment::~ScopedEnvironment() { setOrRemove(name_, old_); }

#ifndef _WIN32
FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    // Without this the kernel's SIGXFSZ would end the test instead of failing the write.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    // The hard limit stays as it was, so the soft one can be raised again without privileges.
    rlimit limited = previous_;
    limited.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &limited) != 0) throw std::runtime_error("setrlimit failed");
}

// The limit goes first, so SIGXFSZ stays ignored while it applies.
FileSizeLimit::~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
}
#endif

}  // namespace sorrelin::test
