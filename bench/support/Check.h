#pragma once

#include <cstdio>
#include <cstdlib>

namespace Bench {

// For checks outside a benchmark's State: a result that differs from its reference ends the run, since the
// figures beside it would compare unlike things.
inline void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "result differs from the reference: %s\n", what);
    std::abort();
}

}  // namespace Bench
