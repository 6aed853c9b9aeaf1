// Windows: the console control handler records the request on a thread of its own
// (platform/interruption_win.cpp); the watcher here looks for it a few times a second, since
// there is no descriptor to wait on.

#include <chrono>

#include "cli/stop_on_signal.h"

namespace sorrelin::cli {

namespace {

constexpr auto kLookEvery = std::chrono::milliseconds(50);

}  // namespace

StopOnSignal::StopOnSignal(platform::CancelToken& token) {
    watcher_ = std::thread([this, &token] {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!done_) {
            if (const int signal = platform::interruptionRequested()) {
                token.request(signal);
                return;
            }
            wake_.wait_for(lock, kLookEvery);
        }
    });
}

StopOnSignal::~StopOnSignal() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
    }
    wake_.notify_one();
    watcher_.join();
}

}  // namespace sorrelin::cli
