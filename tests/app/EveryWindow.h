#pragma once

// Opens every window of the program in turn over the simulated modules: the start window, the
// three mode windows, and the Motion Scope, the Machine panel and the Commissioning window
// beside Basic Operation.
#include <functional>
#include <string>

#include "platform/Dialog.h"

namespace pavo {

// `visit` runs with each window open and shown: "start", "config", "basic", "interp", "scope",
// "machine", "commission".
void VisitEveryWindow(
    const std::function<void(pf::Dialog& window, const std::string& name)>& visit);

}  // namespace pavo
