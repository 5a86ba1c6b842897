#pragma once

#include <cstdint>
#include <functional>

namespace pf {
class Dialog;
}

namespace pavo {

// A window tells whoever listens that what it works on has changed: another tree selection,
// another chosen axis, the module the start window goes on with. The windows need not know
// who listens; the listeners ask the window what it works on now.
class SelectionNotice {
public:
    using Listener = std::function<void(const pf::Dialog& window)>;

    static void Tell(const pf::Dialog& window);
    // Returns a key for Unlisten.
    static uint64_t Listen(Listener listener);
    static void Unlisten(uint64_t key);
};

}  // namespace pavo
