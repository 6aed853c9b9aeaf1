#pragma once
// While a conversion speaks its chapters, SIGINT, SIGTERM and SIGHUP ask it to stop cleanly
// instead of ending the process at once (platform/interruption.h): the conversion ends its
// worker processes and online requests, removes its temporary files, keeps every finished
// chapter and says which are done. A second signal still ends the process at once.

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/cancellation.h"
#include "platform/interruption.h"

namespace sorrelin::cli {

class StopOnSignal {
public:
    // Until destroyed, the first of those signals requests `token` with its number.
    explicit StopOnSignal(platform::CancelToken& token);
    ~StopOnSignal();
    StopOnSignal(const StopOnSignal&) = delete;
    StopOnSignal& operator=(const StopOnSignal&) = delete;

private:
    platform::DeferredInterruption deferred_;
#ifdef _WIN32
    // No descriptor to wait on (stop_on_signal_win.cpp): the watcher looks, and is woken to end.
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
#else
    int done_[2] = {-1, -1};  // a pipe that ends the watcher
#endif
    std::thread watcher_;
};

}  // namespace sorrelin::cli
