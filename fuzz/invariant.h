#pragma once
// A broken invariant in a fuzz target is a finding like a crash: it is printed with where it
// was checked, then abort() makes libFuzzer keep the input as a crash artefact.

#include <cstdio>
#include <cstdlib>

#define SORRELIN_FUZZ_CHECK(condition)                                                             \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
