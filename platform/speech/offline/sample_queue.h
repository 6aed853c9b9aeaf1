#pragma once
// Blocks of speech samples handed from the synthesis thread to the encoding thread. It holds
// a few blocks at most, so a chapter of any length needs no more memory than a few seconds of
// audio: the synthesis waits while the encoder catches up.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <span>
#include <vector>

namespace sorrelin::platform {

class SampleQueue {
public:
    SampleQueue(std::size_t samplesPerBlock, std::size_t maxBlocksWaiting);

    // Producer side. Copies the samples in, handing each full block over and waiting while
    // `maxBlocksWaiting` blocks wait. Returns false once the consumer has given up.
    bool push(std::span<const short> samples);
    // Producer side: hands over the last, partial block; after it, pop() gives an empty span.
    void close();

    // Consumer side: the next block, or an empty span after close(). The block's samples stay
    // valid until the next call.
    std::span<const short> pop();
    // Consumer side: no more blocks are wanted; a waiting or later push() returns false.
    void abandon();

private:
    bool handOver();  // the producer's full block, under the lock

    const std::size_t samplesPerBlock_;
    const std::size_t maxBlocksWaiting_;
    std::vector<short> filling_;  // the producer's
    std::vector<short> taken_;    // the consumer's

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<short>> waiting_;
    std::vector<std::vector<short>> spare_;  // emptied blocks, reused to spare allocations
    bool closed_ = false;
    bool abandoned_ = false;
};

}  // namespace sorrelin::platform
