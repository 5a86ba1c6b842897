// A driver library whose kv4mx_scan crashes with a memory fault, as a broken maker's library
// would; every other entry answers 0.
#define kv4mx_scan kv4mx_scan_not_exported
#include "kv4mx/Kv4mxEntries.h"

#include <cstdint>

extern "C" {
#define CRASH_EXPORT(name, params, args) \
    KV4MX_API int16_t name params {      \
        return 0;                        \
    }
KV4MX_ENTRIES(CRASH_EXPORT)
#undef CRASH_EXPORT
#undef kv4mx_scan

// An address no process maps, made from an argument so the compiler cannot see it coming;
// left to the hardware, not to a sanitizer.
__attribute__((no_sanitize("address", "undefined"))) KV4MX_API int16_t
kv4mx_scan(int16_t* count, int16_t reserved) {
    volatile int32_t* nowhere = reinterpret_cast<int32_t*>(static_cast<uintptr_t>(reserved) + 16);
    *nowhere = 1;
    *count = 1;
    return 0;
}
}
