/*
 * Keeps one process-wide list of listeners and calls them in the order they were added. A listener
 * removed during a round still hears that round, since the round runs over a copy.
 */
#include "core/SelectionNotice.h"

#include <utility>
#include <vector>

namespace pavo {

namespace {

struct Entry {
    uint64_t key;
    SelectionNotice::Listener listener;
};

std::vector<Entry>& Listeners() {
    static std::vector<Entry> listeners;
    return listeners;
}

}  // namespace

void SelectionNotice::Tell(const pf::Dialog& window) {
    // A listener may listen or stop listening while it hears.
    const std::vector<Entry> now = Listeners();
    for (const Entry& e : now) {
        e.listener(window);
    }
}

uint64_t SelectionNotice::Listen(Listener listener) {
    // Keys count up from 1, so 0 never names a listener.
    static uint64_t next = 0;
    Listeners().push_back({++next, std::move(listener)});
    return next;
}

void SelectionNotice::Unlisten(uint64_t key) {
    std::erase_if(Listeners(), [key](const Entry& e) { return e.key == key; });
}

}  // namespace pavo
