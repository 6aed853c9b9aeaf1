#pragma once
// What the test process holds of the machine, read from /proc/self and the allocator: open
// file descriptors, resident memory and live heap, for checks that nothing leaks or grows
// with the amount of work.

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>

namespace sorrelin::test {

// Entries of /proc/self/fd. The listing's own descriptor is one of them: compare counts with
// each other, not with a number of files the program opened.
std::size_t openFileDescriptors();

// Resident memory now (VmRSS) and the most it has been (VmHWM), in bytes.
std::size_t residentBytes();
std::size_t peakResidentBytes();
// Starts the peak over from the resident memory of now, so that a later peakResidentBytes()
// measures only what follows. Returns false where the kernel does not allow it; the peak then
// still counts from the start of the process.
bool resetPeakResident();

// Hands the memory of freed blocks back to the system (AddressSanitizer's quarantine
// included), so that resident memory comes down to what is in use. A child process started
// afterwards, with the peak reset, then counts its own peak, not the one it inherits: Linux
// takes the peak of the memory image a program replaces at exec into the program's own.
void releaseFreeMemory();

// Bytes the program has allocated and not yet freed. Unlike resident memory it is not
// inflated by memory the allocator keeps for reuse, nor, under AddressSanitizer, by the
// quarantine of freed blocks, so it shows growth of what the program really holds.
std::size_t heapInUse();

// The most heapInUse() reaches while this lives, sampled by a thread of its own every fraction
// of a millisecond: enough to see what a document or a buffer holds while work goes on.
class HeapPeakWatch {
public:
    HeapPeakWatch();
    ~HeapPeakWatch();
    HeapPeakWatch(const HeapPeakWatch&) = delete;
    HeapPeakWatch& operator=(const HeapPeakWatch&) = delete;

    // The peak so far, this moment included.
    std::size_t peak();

private:
    std::atomic<std::size_t> peak_;
    std::atomic<bool> stop_{false};
    std::thread sampler_;
};

// Resident memory that a build with AddressSanitizer takes beyond what the program holds: its
// quarantine keeps up to 256 MiB of freed blocks out of reuse, and with their red zones and
// shadow memory those take up to about twice that. Zero in other builds.
std::size_t sanitizerResidentAllowance();

// How much `to` exceeds `from`, for byte counts that may also have gone down: then zero.
inline std::size_t growth(std::size_t from, std::size_t to) { return to > from ? to - from : 0; }

// Prints a measured figure where whoever runs the test sees it, and records it as a property
// of the running test (in GoogleTest's XML report).
void reportFigure(const std::string& name, const std::string& value);
// A byte count for a reader: "12.3 MiB".
std::string mebibytes(double bytes);

}  // namespace sorrelin::test
