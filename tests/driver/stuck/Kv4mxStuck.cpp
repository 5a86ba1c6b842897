// A driver library that finds one module in slot 0 but whose kv4mx_get_enccounter blocks for
// ever in a read of a device that never answers; every other entry answers 0.
#define kv4mx_scan kv4mx_scan_not_exported
#define kv4mx_get_enccounter kv4mx_get_enccounter_not_exported
#include "kv4mx/Kv4mxEntries.h"

#include <unistd.h>

extern "C" {
#define STUCK_EXPORT(name, params, args) \
    KV4MX_API int16_t name params {      \
        return 0;                        \
    }
KV4MX_ENTRIES(STUCK_EXPORT)
#undef STUCK_EXPORT
#undef kv4mx_scan
#undef kv4mx_get_enccounter

KV4MX_API int16_t kv4mx_scan(int16_t* count, int16_t) {
    *count = 1;
    return 0;
}

KV4MX_API int16_t kv4mx_get_enccounter(uint8_t, uint16_t, int32_t* value) {
    // A pipe whose write end stays open here: the read waits for data that never comes.
    int ends[2];
    if (::pipe(ends) != 0)
        return -1;
    char byte;
    const ssize_t got = ::read(ends[0], &byte, 1);
    *value = static_cast<int32_t>(got);
    return 0;
}
}
