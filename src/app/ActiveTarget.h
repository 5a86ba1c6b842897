#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/WorkTarget.h"

namespace pf {
class Dialog;
}

namespace pavo {

// The one answer to "what does the window the user works in work on?": the tree selection of
// Axis Configuration and Basic Operation, the chosen axes of Interpolation Move, the module
// the start window goes on with. It is asked again when another window comes to the front
// and when the window in front tells of a new selection, never in between; those listening
// hear every answer that differs from the last.
class ActiveTarget {
public:
    using Listener = std::function<void(const WorkTarget&)>;

    ActiveTarget();
    ~ActiveTarget();
    ActiveTarget(const ActiveTarget&) = delete;
    ActiveTarget& operator=(const ActiveTarget&) = delete;

    const WorkTarget& Current() const { return current_; }
    // Returns a key for Unlisten. A listener may open and close windows.
    uint64_t Listen(Listener listener);
    void Unlisten(uint64_t key);
    // Calls `then` once, when a window that chooses axes first comes to the front (a tool
    // window opened with the first mode window). Returns a key for Unlisten, for a `then` that
    // is no longer wanted before it came.
    uint64_t OnceAxesAreChosen(std::function<void()> then);

    // What `window` works on (a window that is none of the program's works on nothing).
    static WorkTarget Of(const pf::Dialog* window);

private:
    void Ask();

    WorkTarget current_;
    std::vector<std::pair<uint64_t, Listener>> listeners_;
    uint64_t nextKey_ = 0;
    uint64_t stackWatch_ = 0;
    uint64_t selectionWatch_ = 0;
};

}  // namespace pavo
