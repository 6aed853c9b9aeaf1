/*
 * Moves samples between two threads in blocks through a bounded queue. The producer fills filling_
 * without the lock and locks only to hand a block over or look at the flags, while the consumer
 * keeps taken_ until its next pop(). One condition variable, changed_, carries news in both
 * directions, and emptied vectors travel back to the producer through spare_.
 */
#include "platform/speech/offline/sample_queue.h"

#include <algorithm>

namespace sorrelin::platform {

SampleQueue::SampleQueue(std::size_t samplesPerBlock, std::size_t maxBlocksWaiting)
    : samplesPerBlock_(std::max<std::size_t>(samplesPerBlock, 1)),
      maxBlocksWaiting_(std::max<std::size_t>(maxBlocksWaiting, 1)) {
    filling_.reserve(samplesPerBlock_);
}

bool SampleQueue::push(std::span<const short> samples) {
    while (!samples.empty()) {
        // With blocks of 4 and 3 samples already held, a push of 6 completes two blocks and leaves
        // 1 sample in filling_.
        const std::size_t room = samplesPerBlock_ - filling_.size();
        const std::size_t count = std::min(room, samples.size());
        filling_.insert(filling_.end(), samples.begin(), samples.begin() + count);
        samples = samples.subspan(count);
        if (filling_.size() == samplesPerBlock_) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return abandoned_ || waiting_.size() < maxBlocksWaiting_; });
            if (!handOver()) return false;
        }
    }
    std::lock_guard lock(mutex_);
    return !abandoned_;
}

void SampleQueue::close() {
    std::lock_guard lock(mutex_);
    // The last block does not wait for room, so the queue may briefly hold one block more than
    // maxBlocksWaiting_.
    if (!filling_.empty()) handOver();
    closed_ = true;
    changed_.notify_all();
}

bool SampleQueue::handOver() {
    if (abandoned_) {
        filling_.clear();
        return false;
    }
    waiting_.push_back(std::move(filling_));
    if (spare_.empty()) {
        filling_ = {};
        filling_.reserve(samplesPerBlock_);
    } else {
        filling_ = std::move(spare_.back());
        spare_.pop_back();
    }
    changed_.notify_all();
    return true;
}

std::span<const short> SampleQueue::pop() {
    std::unique_lock lock(mutex_);
    if (!taken_.empty()) {
        // clear() keeps the capacity, so the producer can refill this vector without allocating.
        taken_.clear();
        spare_.push_back(std::move(taken_));
        taken_ = {};
    }
    changed_.wait(lock, [&] { return closed_ || !waiting_.empty(); });
    if (waiting_.empty()) return {};
    taken_ = std::move(waiting_.front());
    waiting_.pop_front();
    changed_.notify_all();
    return taken_;
}

void SampleQueue::abandon() {
    std::lock_guard lock(mutex_);
    abandoned_ = true;
    waiting_.clear();
    changed_.notify_all();
}

}  // namespace sorrelin::platform
