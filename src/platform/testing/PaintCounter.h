#pragma once

#include <memory>

namespace pf {

class Dialog;

// Counts how often a control of an open dialog paints itself, from its construction on. The
// toolkit paints what was marked changed when it next processes events (ProcessEvents).
class PaintCounter {
public:
    PaintCounter(Dialog& dlg, int id);
    ~PaintCounter();
    PaintCounter(const PaintCounter&) = delete;
    PaintCounter& operator=(const PaintCounter&) = delete;

    int Count() const;

private:
    struct Filter;
    std::unique_ptr<Filter> filter_;
};

}  // namespace pf
