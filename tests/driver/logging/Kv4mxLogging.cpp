// A driver shim as a technician might put between the program and a maker's driver: every kv4mx
// entry writes its name to the file named by KV4MX_LOGGING_FILE and is passed to the library named
// by KV4MX_LOGGING_TARGET. It offers no simulated machine, so the program takes it for hardware.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "kv4mx/Kv4mxEntries.h"

namespace {

void* Target() {
    static void* handle = [] {
        const char* path = std::getenv("KV4MX_LOGGING_TARGET");
        return path != nullptr ? dlopen(path, RTLD_NOW | RTLD_LOCAL) : nullptr;
    }();
    return handle;
}

void Log(const char* name) {
    if (const char* path = std::getenv("KV4MX_LOGGING_FILE")) {
        if (FILE* f = std::fopen(path, "a")) {
            std::fprintf(f, "%s\n", name);
            std::fclose(f);
        }
    }
}

}  // namespace

extern "C" {
#define LOGGING_EXPORT(name, params, args)                                                        \
    KV4MX_API int16_t name params {                                                               \
        Log(#name);                                                                               \
        using Entry = int16_t(*) params;                                                          \
        void* target = Target();                                                                  \
        auto entry = target != nullptr ? reinterpret_cast<Entry>(dlsym(target, #name)) : nullptr; \
        return entry != nullptr ? entry args : -1;                                                \
    }
KV4MX_ENTRIES(LOGGING_EXPORT)
#undef LOGGING_EXPORT
}
