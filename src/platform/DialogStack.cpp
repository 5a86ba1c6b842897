/*
 * Keeps one process-wide list of running dialogs and a table of callbacks keyed by number, both in
 * a function-local static. Push and Pop change the list first and call Notify afterwards, so a
 * watcher that asks for the stack sees the new state.
 */
#include "platform/DialogStack.h"

#include <algorithm>
#include <map>

namespace pf {

namespace {

struct State {
    std::vector<Dialog*> open;
    std::map<uint64_t, DialogStack::Watcher> watchers;
    uint64_t nextKey = 1;
};

State& Shared() {
    static State state;
    return state;
}

}  // namespace

Dialog* DialogStack::Innermost() {
    const auto& open = Shared().open;
    return open.empty() ? nullptr : open.back();
}

const std::vector<Dialog*>& DialogStack::Open() {
    return Shared().open;
}

uint64_t DialogStack::Watch(Watcher watcher) {
    State& s = Shared();
    const uint64_t key = s.nextKey++;
    s.watchers.emplace(key, std::move(watcher));
    return key;
}

void DialogStack::Unwatch(uint64_t key) {
    Shared().watchers.erase(key);
}

void DialogStack::Push(Dialog* dialog) {
    Shared().open.push_back(dialog);
    Notify();
}

void DialogStack::Pop(Dialog* dialog) {
    auto& open = Shared().open;
    const auto it = std::find(open.begin(), open.end(), dialog);
    // A dialog that is not in the list changes nothing, so nobody is notified.
    if (it == open.end()) {
        return;
    }
    open.erase(it);
    Notify();
}

void DialogStack::Notify() {
    State& s = Shared();
    // A watcher may add or remove watchers: walk the keys as they were, skipping the removed.
    std::vector<uint64_t> keys;
    keys.reserve(s.watchers.size());
    for (const auto& [key, w] : s.watchers) {
        keys.push_back(key);
    }
    for (uint64_t key : keys) {
        const auto it = s.watchers.find(key);
        if (it != s.watchers.end()) {
            Watcher copy = it->second;  // survives its own Unwatch
            // Innermost is asked again for each watcher: if an earlier one opens or closes a
            // dialog, the later ones still get the current dialog.
            copy(Innermost());
        }
    }
}

}  // namespace pf
