#pragma once

// Running the whole application in a test: the start window's run, the mode windows it
// opens, and the tree items they show.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/AppModeWindows.h"
#include "core/MainDialog.h"
#include "core/PavoApp.h"
#include "platform/testing/VirtualTime.h"
#include "support/ManualClock.h"
#include "support/PromptsRecorder.h"
#include "support/RecordingDriver.h"
#include "support/ScratchDisk.h"

namespace pavo {

// Runs the application; `body` acts inside the start window's run, which then closes.
inline void RunApp(PavoApp& app, const std::function<void(MainDialog&)>& body) {
    pf::RunInNextModal([&](pf::Dialog& start) {
        body(dynamic_cast<MainDialog&>(start));
        start.EndDialog(pf::IDCANCEL);
    });
    app.InitInstance();
}

// The next mode window to open runs `body`, then is left with the button `leaveWith`.
inline void NextWindow(const std::function<void(pf::Dialog&)>& body, int leaveWith) {
    pf::RunInNextModal([body, leaveWith](pf::Dialog& d) {
        body(d);
        d.SendClick(leaveWith);
    });
}

// The item "KV4MX SlotNo:<slot>" and, when `axis` is given, its child "AXIS-<axis>".
inline pf::TreeItem FindItem(const pf::Dialog& d, int tree, int slot, const char* axis = nullptr) {
    const std::string module = "KV4MX SlotNo:" + std::to_string(slot);
    for (pf::TreeItem m = d.TreeGetRootItem(tree); m; m = d.TreeGetNextSiblingItem(tree, m)) {
        if (d.TreeGetItemText(tree, m) != module)
            continue;
        if (axis == nullptr)
            return m;
        for (pf::TreeItem a = d.TreeGetChildItem(tree, m); a;
             a = d.TreeGetNextSiblingItem(tree, a)) {
            if (d.TreeGetItemText(tree, a) == std::string("AXIS-") + axis)
                return a;
        }
    }
    return 0;
}

// The application over the recording driver (modules in slots 1 and 3) in virtual time, with
// its prompts recorded and a disk of its own.
class AppTest : public ::testing::Test {
protected:
    void RunApp(const std::function<void(MainDialog&)>& body) { pavo::RunApp(app, body); }

    RecordingDriver driver;
    PromptsRecorder prompts;
    ManualClock clock;
    AppModeWindows windows;
    PavoApp app{driver, &windows};
    ScratchDisk disk;
};

}  // namespace pavo
