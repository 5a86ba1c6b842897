#pragma once

#include <memory>
#include <string>

#include "driver/MotionDriver.h"
#include "driver/SimulatedMachine.h"

namespace pavo {

// The driver in a shared library that exports the kv4mx entries, resolved by name. The
// library is closed when the driver goes away. The simulated machine's entries are resolved
// too, but optionally: a library with all of them offers its machine, others none.
class LibraryDriver : public MotionDriver, private SimulatedMachine {
public:
    // Opens `path` and resolves every entry; on failure returns null and says why in `error`
    // (the loader's own message, or one message naming each missing entry).
    static std::unique_ptr<LibraryDriver> Open(const std::string& path, std::string& error);
    ~LibraryDriver() override;
    LibraryDriver(const LibraryDriver&) = delete;
    LibraryDriver& operator=(const LibraryDriver&) = delete;

#define PAVO_LIBRARY_DECLARE(name, params, args) int16_t name params override;
    KV4MX_ENTRIES(PAVO_LIBRARY_DECLARE)
#undef PAVO_LIBRARY_DECLARE

    SimulatedMachine* Machine() override {
        return hasMachine_ ? this : nullptr;
    }

private:
#define PAVO_LIBRARY_DECLARE(name, params, args) int16_t name params override;
    KV4MX_SIM_ENTRIES(PAVO_LIBRARY_DECLARE)
#undef PAVO_LIBRARY_DECLARE

    struct Entries {
#define PAVO_LIBRARY_POINTER(name, params, args) int16_t(*name) params = nullptr;
        KV4MX_ENTRIES(PAVO_LIBRARY_POINTER)
        KV4MX_SIM_ENTRIES(PAVO_LIBRARY_POINTER)
#undef PAVO_LIBRARY_POINTER
    };

    LibraryDriver(void* handle, const Entries& entries, bool hasMachine)
        : handle_(handle), entries_(entries), hasMachine_(hasMachine) {}

    void* handle_;
    Entries entries_;
    bool hasMachine_;
};

}  // namespace pavo
