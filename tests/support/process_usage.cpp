/*
 * Measures the test process's own descriptors, resident memory and heap, from /proc and the
 * allocator. The heap figures come from the sanitizer's allocator in AddressSanitizer builds and
 * from glibc otherwise. HeapPeakWatch polls the heap figure from a thread, because a peak that has
 * passed no longer shows in a single reading.
 */
#include "tests/support/process_usage.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define SORRELIN_TESTS_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SORRELIN_TESTS_UNDER_ASAN 1
#endif
#endif

#ifdef SORRELIN_TESTS_UNDER_ASAN
// From the sanitizer runtime's allocator interface; declared here because GCC ships no header
// for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
extern "C" void __sanitizer_purge_allocator();
#endif

namespace sorrelin::test {

namespace {

// A "Name:   123 kB" line of /proc/self/status, in bytes.
std::size_t statusKilobytes(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The match has to be at the start of the line. stoull skips the blanks and stops before
        // the unit, so 123 kB gives 125952.
        if (line.rfind(name + ":", 0) == 0) return std::stoull(line.substr(name.size() + 1)) * 1024;
    }
    throw std::runtime_error("/proc/self/status has no " + name + " line");
}

}  // namespace

std::size_t openFileDescriptors() {
    namespace fs = std::filesystem;
    // Includes the descriptor that the directory iterator itself holds open, so compare two
    // readings rather than rely on one.
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

std::size_t residentBytes() { return statusKilobytes("VmRSS"); }

std::size_t peakResidentBytes() { return statusKilobytes("VmHWM"); }

bool resetPeakResident() {
    // "5" resets the peak resident set size (Linux 4.0 and later).
    std::ofstream clearRefs("/proc/self/clear_refs");
    clearRefs << "5";
    // Sends the buffered write to the kernel now, so that a refusal shows in good().
    clearRefs.flush();
    return clearRefs.good();
}

void releaseFreeMemory() {
#ifdef SORRELIN_TESTS_UNDER_ASAN
    __sanitizer_purge_allocator();
#endif
    ::malloc_trim(0);
}

std::size_t heapInUse() {
#ifdef SORRELIN_TESTS_UNDER_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    // glibc sums every arena: blocks in use inside them, and the large ones mapped apart.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

namespace {

void raiseTo(std::atomic<std::size_t>& peak, std::size_t value) {
    std::size_t seen = peak.load();
    // A failed exchange reloads seen, so the loop ends once the value is stored or another thread
    // has stored one at least as high.
    while (value > seen && !peak.compare_exchange_weak(seen, value)) {
    }
}

}  // namespace

// The peak starts at the current use, so it is meaningful before the first sample. A rise and fall
// between two samples can be missed.
HeapPeakWatch::HeapPeakWatch() : peak_(heapInUse()) {
    sampler_ = std::thread([this] {
        while (!stop_.load()) {
            raiseTo(peak_, heapInUse());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
}

HeapPeakWatch::~HeapPeakWatch() {
    stop_.store(true);
    // The thread uses this object's members, so it has to end before they are destroyed.
    sampler_.join();
}

std::size_t HeapPeakWatch::peak() {
    // Takes a reading of its own, so the result is never below the heap use at this call.
    raiseTo(peak_, heapInUse());
    return peak_.load();
}

std::size_t sanitizerResidentAllowance() {
#ifdef SORRELIN_TESTS_UNDER_ASAN
    // 512 shifted left by 20 bits is 512 MiB in bytes.
    return std::size_t{512} << 20;
#else
    return 0;
#endif
}

void reportFigure(const std::string& name, const std::string& value) {
    std::cout << "[ figure   ] " << name << ": " << value << std::endl;
    // Also stores the figure in the test's result, which puts it in GoogleTest's XML report.
    testing::Test::RecordProperty(name, value);
}

std::string mebibytes(double bytes) {
    char text[32];
    // For example, 1572864 bytes give "1.5 MiB".
    std::snprintf(text, sizeof text, "%.1f MiB", bytes / (1024.0 * 1024.0));
    return text;
}

}  // namespace sorrelin::test
