#pragma once

#include <functional>
#include <iosfwd>

namespace pf {
class Dialog;
}

namespace pavo {

// F12 in every window of the program (and the tool windows' "Stop all (F12)" buttons): stops
// every axis of every module the card table holds. A failing stop is shown in the status bar
// of the mode window the user works in, or written to `err` where there is none. The key's
// handler goes with this object.
class StopAllKey {
public:
    explicit StopAllKey(std::ostream& err);
    ~StopAllKey();
    StopAllKey(const StopAllKey&) = delete;
    StopAllKey& operator=(const StopAllKey&) = delete;

    // What the key does with `active` the window the user works in. False when there was
    // nothing to stop (no start window, so no card table) or a stop failed.
    bool Press(pf::Dialog& active);
    // Runs first at every press: a tool window's own run (a test sequence) ends with the axes.
    void AlsoStop(std::function<void()> stop) { alsoStop_ = std::move(stop); }

private:
    std::ostream& err_;
    std::function<void()> alsoStop_;
};

}  // namespace pavo
