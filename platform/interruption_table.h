#pragma once
// What the interruption handling of every system keeps: the table of temporary files in flight
// and the hooks run before the process ends. Internal to platform/interruption*.cpp.
//
// The POSIX signal handler reads both, so neither may allocate or lock: the table is a fixed
// array of slots whose state is a lock-free atomic. A slot goes Free -> Claimed (its path being
// written, which the handler leaves alone) -> Armed (the handler removes the file) -> Free again
// when its guard is done with it. The handler takes an armed slot to Removing before reading
// its path, so the path cannot change under it; a slot in Removing is never reused, since the
// process is about to end.

#include <array>
#include <atomic>
#include <cstddef>
#include <string>

#include "platform/errors.h"

namespace sorrelin::platform::interruption {

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free atomics");

// `Path` is how a system keeps a file's name for the handler: a fixed byte buffer where the
// handler may not allocate, a wide string on Windows.
template <class Path>
class TemporaryFileTable {
public:
    static constexpr std::size_t kSlots = 256;

    // Arms a slot for `path`, whose name `store(Path&, path)` writes; returns the slot. Throws
    // IoError when every slot is taken, or what `store` throws (the slot is then free again).
    template <class Store>
    int claim(const std::string& path, Store store) {
        for (std::size_t i = 0; i < kSlots; ++i) {
            int free = Free;
            if (!slots_[i].state.compare_exchange_strong(free, Claimed)) continue;
            storeAndArm(slots_[i], path, store, Free);
            return static_cast<int>(i);
        }
        throw IoError("Cannot write \"" + path + "\": more than " + std::to_string(kSlots) +
                      " files are being written at once.");
    }

    // Points an armed slot at `path`. False when the process is ending and the slot is the
    // handler's: the caller then waits for the end.
    template <class Store>
    bool retarget(int slot, const std::string& path, Store store) {
        Slot& entry = slots_[static_cast<std::size_t>(slot)];
        int armed = Armed;
        if (!entry.state.compare_exchange_strong(armed, Claimed)) return false;
        storeAndArm(entry, path, store, Armed);
        return true;
    }

    void release(int slot) {
        int armed = Armed;
        // Removing: a signal handler has it, and the process is about to end.
        slots_[static_cast<std::size_t>(slot)].state.compare_exchange_strong(armed, Free);
    }

    // Hands every armed slot's path to `remove`, once; async-signal-safe when `remove` is.
    template <class Remove>
    void removeAll(Remove remove) {
        for (Slot& slot : slots_) {
            int armed = Armed;
            if (slot.state.compare_exchange_strong(armed, Removing)) remove(slot.path);
        }
    }

    // Empties the table without removing anything, for a process that is not the writer.
    void forgetAll() {
        for (Slot& slot : slots_) slot.state.store(Free);
    }

private:
    enum State : int { Free, Claimed, Armed, Removing };
    struct Slot {
        std::atomic<int> state{Free};
        Path path{};
    };

    template <class Store>
    static void storeAndArm(Slot& slot, const std::string& path, Store store, int onFailure) {
        try {
            store(slot.path, path);
        } catch (...) {
            slot.state.store(onFailure);
            throw;
        }
        slot.state.store(Armed);
    }

    std::array<Slot, kSlots> slots_;
};

// Functions run just before a signal ends the process; async-signal-safe to run.
class Hooks {
public:
    static constexpr std::size_t kHooks = 4;

    // Throws IoError beyond kHooks.
    void add(void (*hook)(int signal)) {
        for (auto& slot : hooks_) {
            void (*empty)(int) = nullptr;
            if (slot.compare_exchange_strong(empty, hook)) return;
        }
        throw IoError("Too many interruption hooks: at most " + std::to_string(kHooks) + ".");
    }

    void runAll(int signal) {
        for (auto& hook : hooks_)
            if (void (*run)(int) = hook.load()) run(signal);
    }

private:
    std::array<std::atomic<void (*)(int)>, kHooks> hooks_{};
};

}  // namespace sorrelin::platform::interruption
