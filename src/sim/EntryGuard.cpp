#include "sim/EntryGuard.h"

#include <cstdio>

namespace sim {

void ReportEscapedException(const char* entry, const char* what) noexcept {
    // Bounded, so that a long text from below never floods the log of a polling caller.
    std::fprintf(stderr, "kv4mx_sim: %s: %.200s\n", entry, what);
}

}  // namespace sim
