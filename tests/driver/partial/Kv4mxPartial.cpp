// A driver library that lacks one entry: kv4mx_change_p is exported under another name.
#define kv4mx_change_p kv4mx_change_p_missing
#include "kv4mx/Kv4mxEntries.h"

extern "C" {
#define PARTIAL_EXPORT(name, params, args) \
    KV4MX_API int16_t name params {        \
        return 0;                          \
    }
KV4MX_ENTRIES(PARTIAL_EXPORT)
#undef PARTIAL_EXPORT
}
