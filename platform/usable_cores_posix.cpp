/*
 * Counts the processors in the affinity mask on Linux, falling back to the standard library's
 * figure elsewhere or when that query fails.
 */
#include <sched.h>

#include <thread>

#include "platform/usable_cores.h"

namespace sorrelin::platform {

unsigned usableCores() {
#ifdef __linux__
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        const int count = CPU_COUNT(&allowed);
        if (count > 0) return static_cast<unsigned>(count);
    }
#endif
    const unsigned all = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when it cannot tell.
    return all > 0 ? all : 1;
}

}  // namespace sorrelin::platform
