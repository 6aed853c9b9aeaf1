/*
 * Passes an interruption signal on to a CancelToken from a watcher thread for as long as the
 * object lives. The thread holds a reference to the token, so the token must outlive this object.
 */
#include "cli/stop_on_signal.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/errors.h"

namespace sorrelin::cli {

StopOnSignal::StopOnSignal(platform::CancelToken& token) {
    if (::pipe2(done_, O_CLOEXEC) != 0)
        throw IoError("Cannot prepare the conversion for Ctrl-C: no pipe could be made.");
    // A signal recorded before this point (while the edit file was read) counts too.
    if (const int signal = platform::interruptionRequested()) token.request(signal);
    watcher_ = std::thread([this, &token] {
        pollfd waits[2] = {{done_[0], POLLIN, 0}, {platform::interruptionWakeFd(), POLLIN, 0}};
        while (true) {
            if (const int signal = platform::interruptionRequested()) {
                token.request(signal);
                return;
            }
            // Waits without a timeout; a wake-up from the interruption descriptor loops back to
            // the check above.
            if (::poll(waits, 2, -1) < 0 && errno != EINTR) return;
            if (waits[0].revents != 0) return;
        }
    });
}

StopOnSignal::~StopOnSignal() {
    const char end = 0;
    (void)!::write(done_[1], &end, 1);
    // The byte written above ends the poll; the descriptors are closed only once the thread has
    // stopped using them.
    watcher_.join();
    ::close(done_[0]);
    ::close(done_[1]);
}

}  // namespace sorrelin::cli
