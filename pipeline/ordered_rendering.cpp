#include "pipeline/ordered_rendering.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace sorrelin {

namespace {

// How often the caller's thread, waiting for the next position, looks at the cancel request.
constexpr std::chrono::milliseconds kCancelCheck{50};

struct Slot {
    // Set when the position starts; requested when it is to stop.
    std::unique_ptr<platform::CancelToken> stop;
    bool finished = false;
    RenderedChapter result;
    std::exception_ptr error;
};

class Rendering {
public:
    Rendering(std::size_t count, std::size_t workers, const platform::CancelToken* cancel,
              const RenderPosition& render)
        : slots_(count), cancel_(cancel), render_(render), lookahead_(2 * workers) {
        const std::size_t threads = std::min(workers, count);
        for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
    }

    // Whatever way the rendering ends, the workers are stopped and joined before the slots,
    // and with them every uncommitted temporary file, go.
    ~Rendering() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            for (Slot& slot : slots_)
                if (slot.stop) slot.stop->request();
        }
        changed_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

    // The result of position `index` once it is finished; nothing when cancelled first.
    std::optional<RenderedChapter> await(std::size_t index, const platform::CancelToken* cancel) {
        std::unique_lock lock(mutex_);
        while (!slots_[index].finished) {
            if (platform::cancelRequested(cancel)) return std::nullopt;
            changed_.wait_for(lock, kCancelCheck);
        }
        if (slots_[index].error) std::rethrow_exception(slots_[index].error);
        return std::move(slots_[index].result);
    }

    void committed(std::size_t index) {
        {
            std::lock_guard lock(mutex_);
            committedUpTo_ = index + 1;
        }
        changed_.notify_all();
    }

private:
    void work() {
        while (true) {
            std::size_t index = 0;
            const platform::CancelToken* stop = nullptr;
            {
                std::unique_lock lock(mutex_);
                // Workers run at most a few positions ahead of the commits, so a long chapter
                // does not leave a pile of finished files waiting behind it.
                changed_.wait(lock, [this] {
                    return stopping_ || next_ >= slots_.size() || next_ > failedAt_ ||
                           next_ < committedUpTo_ + lookahead_;
                });
                if (stopping_ || next_ >= slots_.size() || next_ > failedAt_) return;
                index = next_++;
                slots_[index].stop = std::make_unique<platform::CancelToken>(cancel_);
                stop = slots_[index].stop.get();
            }
            RenderedChapter result;
            std::exception_ptr error;
            try {
                result = render_(index, *stop);
            } catch (...) {
                error = std::current_exception();
            }
            {
                std::lock_guard lock(mutex_);
                slots_[index].result = std::move(result);
                slots_[index].error = error;
                slots_[index].finished = true;
                // A failure stops the positions after it at once, since none of them will be
                // kept; those before it go on, as they are still to be committed.
                if (error && index < failedAt_) {
                    failedAt_ = index;
                    for (std::size_t later = index + 1; later < slots_.size(); ++later)
                        if (slots_[later].stop) slots_[later].stop->request();
                }
            }
            changed_.notify_all();
        }
    }

    std::vector<Slot> slots_;
    const platform::CancelToken* cancel_;
    const RenderPosition& render_;
    const std::size_t lookahead_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t next_ = 0;
    std::size_t committedUpTo_ = 0;
    std::size_t failedAt_ = std::numeric_limits<std::size_t>::max();
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace

void renderInOrder(std::size_t count, std::size_t workers, const platform::CancelToken* cancel,
                   const RenderPosition& render, const PositionDone& done) {
    if (workers <= 1) {
        const platform::CancelToken stop(cancel);
        for (std::size_t index = 0; index < count; ++index) {
            platform::throwIfCancelled(cancel);
            RenderedChapter result = render(index, stop);
            if (result.file) result.file->commit();
            done(index, result);
        }
        return;
    }
    Rendering rendering(count, workers, cancel, render);
    for (std::size_t index = 0; index < count; ++index) {
        std::optional<RenderedChapter> result = rendering.await(index, cancel);
        if (!result || platform::cancelRequested(cancel)) throw platform::Cancelled();
        if (result->file) result->file->commit();
        done(index, *result);
        rendering.committed(index);
    }
}

}  // namespace sorrelin
