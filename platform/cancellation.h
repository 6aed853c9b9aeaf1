#pragma once
// Stopping a long piece of work from outside, such as a conversion when the user presses
// Ctrl-C. The one who wants it stopped calls request() (safe inside a signal handler); the
// work looks at requested() at its waiting points, ends what it started, removes what it left
// unfinished and throws Cancelled.

#include <atomic>

#include "platform/errors.h"

namespace sorrelin::platform {

class CancelToken {
public:
    // A token that also counts as requested once `parent` is: a piece of work can then be
    // stopped on its own (after a failure elsewhere) or together with everything else.
    explicit CancelToken(const CancelToken* parent = nullptr) : parent_(parent) {}
    CancelToken(const CancelToken&) = delete;
    CancelToken& operator=(const CancelToken&) = delete;

    // `signal` is the number of the signal that asked, or 0 for none. Only the first request
    // counts.
    void request(int signal = 0) noexcept {
        int none = kNotRequested;
        signal_.compare_exchange_strong(none, signal);
    }
    bool requested() const noexcept {
        return signal_.load() != kNotRequested || (parent_ && parent_->requested());
    }
    // The signal that asked, here or in the parent; 0 for none.
    int signal() const noexcept {
        const int value = signal_.load();
        if (value != kNotRequested) return value;
        return parent_ ? parent_->signal() : 0;
    }

private:
    static constexpr int kNotRequested = -1;
    const CancelToken* parent_;
    std::atomic<int> signal_{kNotRequested};
    static_assert(std::atomic<int>::is_always_lock_free, "request() runs in signal handlers");
};

inline bool cancelRequested(const CancelToken* token) { return token && token->requested(); }

// Thrown by work that stopped because its CancelToken asked it to.
class Cancelled : public Error {
public:
    Cancelled() : Error("The work was cancelled.") {}
};

// Throws Cancelled when `token` asks for it.
inline void throwIfCancelled(const CancelToken* token) {
    if (cancelRequested(token)) throw Cancelled();
}

}  // namespace sorrelin::platform
