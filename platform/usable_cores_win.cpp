#include <windows.h>

#include <bit>
#include <thread>

#include "platform/usable_cores.h"

namespace sorrelin::platform {

// The process's affinity mask, which `start /affinity` and job objects narrow.
unsigned usableCores() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(process)));
    const unsigned all = std::thread::hardware_concurrency();
    return all > 0 ? all : 1;
}

}  // namespace sorrelin::platform
