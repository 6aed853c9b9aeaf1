#pragma once

namespace sorrelin::platform {

// How many processors this process may run on: the CPU affinity set (which taskset, cgroups
// and containers narrow) rather than every core the machine has. At least 1.
unsigned usableCores();

}  // namespace sorrelin::platform
