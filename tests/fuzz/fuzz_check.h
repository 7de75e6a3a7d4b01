// A check that holds in every build of a fuzz target: a broken invariant
// aborts, which the fuzzer reports with the input that broke it.
#ifndef QV_TESTS_FUZZ_CHECK_H
#define QV_TESTS_FUZZ_CHECK_H

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                 \
    do {                                                                                      \
        if (!(condition)) {                                                                   \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                     \
        }                                                                                     \
    } while (0)

#endif
