/*
 * Loads a shared library at run time and forwards each driver call to the function of the same
 * name in it. Open does all the checking: it resolves the entries into a table of pointers and
 * creates the object only when no required one is missing. The forwarding methods can therefore
 * call through the table without testing it. The object owns the library handle, and the pointers
 * are valid only while that handle is open.
 */
#include "driver/LibraryDriver.h"

#include <dlfcn.h>

namespace pavo {

// Has two failure exits, a library that does not load and one that lacks required entries; both
// return null with `error` filled. On success `error` is emptied, so text from an earlier attempt
// does not linger.
std::unique_ptr<LibraryDriver> LibraryDriver::Open(const std::string& path, std::string& error) {
    // RTLD_NOW resolves the library's own undefined functions at once, so a missing dependency
    // fails here and not in the middle of a later motion call. RTLD_LOCAL keeps its symbols out of
    // the lookup for libraries loaded later.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // dlerror() may return null, and a std::string must not be assigned from a null pointer,
        // hence the fallback text. The text is copied at once because a later dl call may
        // overwrite it.
        const char* why = dlerror();
        error = why != nullptr ? why : "the library cannot be opened";
        return nullptr;
    }
    Entries entries;
    std::string missing;
// The entry's name serves as both the table member and, through #name, the symbol to look up, so
// the library must export it unmangled. decltype gives each pointer its exact signature from the
// list. A missing symbol does not stop the search: if kv4mx_reset and kv4mx_get_acc are absent,
// `missing` ends as "kv4mx_reset, kv4mx_get_acc".
#define PAVO_LIBRARY_RESOLVE(name, params, args)                                   \
    entries.name = reinterpret_cast<decltype(entries.name)>(dlsym(handle, #name)); \
    if (entries.name == nullptr) {                                                 \
        missing += missing.empty() ? #name : ", " #name;                           \
    }
    KV4MX_ENTRIES(PAVO_LIBRARY_RESOLVE)
#undef PAVO_LIBRARY_RESOLVE
    if (!missing.empty()) {
        // No LibraryDriver exists yet to own the handle, so it must be closed here; the pointers
        // already resolved are dropped with the local table.
        dlclose(handle);
        error = "the library lacks the driver entries " + missing;
        return nullptr;
    }
    // Stays true only if each simulator entry is found; a single null pointer turns it false for
    // good.
    bool machine = true;
// The lookup comes before the test, so later entries are still resolved after one is missing. An
// incomplete set is not an error: Machine() then returns null, which keeps callers away from the
// null pointers in the table.
#define PAVO_LIBRARY_RESOLVE_OPTIONAL(name, params, args)                          \
    entries.name = reinterpret_cast<decltype(entries.name)>(dlsym(handle, #name)); \
    machine = machine && entries.name != nullptr;
    KV4MX_SIM_ENTRIES(PAVO_LIBRARY_RESOLVE_OPTIONAL)
#undef PAVO_LIBRARY_RESOLVE_OPTIONAL
    error.clear();
    // The constructor is private, so std::make_unique could not call it. From here on the object
    // owns the handle.
    return std::unique_ptr<LibraryDriver>(new LibraryDriver(handle, entries, machine));
}

// Closing the library invalidates the pointers in entries_, so no call may be running or follow.
// Copying is deleted, which keeps two objects from closing one handle.
LibraryDriver::~LibraryDriver() {
    dlclose(handle_);
}

// For kv4mx_reset this yields a method taking `module` that returns entries_.kv4mx_reset(module).
// The result is passed back unchanged, so callers see the library's own codes.
#define PAVO_LIBRARY_DEFINE(name, params, args) \
    int16_t LibraryDriver::name params {        \
        return entries_.name args;              \
    }
// The required and the simulator entries share one body; only the required ones are certain to
// have a pointer, while the simulator ones rely on hasMachine_.
KV4MX_ENTRIES(PAVO_LIBRARY_DEFINE)
KV4MX_SIM_ENTRIES(PAVO_LIBRARY_DEFINE)
#undef PAVO_LIBRARY_DEFINE

}  // namespace pavo
