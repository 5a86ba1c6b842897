#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace pf {

class Dialog;

// The dialogs whose modal runs are under way, outermost first: the start window, then the mode
// window running inside it, and so on. A dialog joins once it is shown and leaves when its run
// has ended, before its window goes; watchers hear every change of the innermost one, which
// is the dialog the user works in.
class DialogStack {
public:
    using Watcher = std::function<void(Dialog* innermost)>;

    // The innermost open dialog, or nullptr when none is open.
    static Dialog* Innermost();
    static const std::vector<Dialog*>& Open();
    // `watcher` runs after each push and pop, with the innermost dialog after the change.
    // Returns a key for Unwatch. A watcher may watch, unwatch and open or close windows.
    static uint64_t Watch(Watcher watcher);
    static void Unwatch(uint64_t key);

private:
    friend class Dialog;
    static void Push(Dialog* dialog);
    static void Pop(Dialog* dialog);
    static void Notify();
};

}  // namespace pf
