#pragma once

#include <functional>

#include "platform/Dialog.h"

namespace pavo {

// What DoModal returns when a test body left the dialog open.
constexpr int kLeftOpen = -77;

// Runs `dlg` modally with `body` acting inside the run; a dialog the body left open is ended
// with kLeftOpen, so a failing test cannot hang. Returns the result of DoModal.
template <typename D>
int RunModal(D& dlg, std::function<void(D&)> body);

}  // namespace pavo

#include "platform/testing/VirtualTime.h"

namespace pavo {

template <typename D>
int RunModal(D& dlg, std::function<void(D&)> body) {
    pf::RunInNextModal([&dlg, body](pf::Dialog&) {
        body(dlg);
        if (!dlg.IsEnding()) {
            dlg.EndDialog(kLeftOpen);
        }
    });
    return dlg.DoModal();
}

}  // namespace pavo
