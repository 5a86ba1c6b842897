#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "basic/BasicOpDialog.h"
#include "core/MainDialog.h"
#include "core/PavoApp.h"
#include "platform/testing/VirtualTime.h"
#include "support/ManualClock.h"
#include "support/PromptsRecorder.h"
#include "support/RecordingDriver.h"

namespace pavo::test {

// Opens the Basic Operation window over a recording driver with modules in slots 1 and 3,
// in virtual time, so its status timer ticks only when a test moves the clock.
class BasicOpFixture : public ::testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<PavoApp>(driver, nullptr);
        main = std::make_unique<MainDialog>(2, driver, nullptr);
        app->SetMainWnd(main.get());
    }
    void TearDown() override {
        dlg.reset();
        main.reset();
        app.reset();
    }

    // The card table's parameters of one axis (what the window loads when it opens).
    MotionParams& TableParams(uint32_t slot = 1, uint32_t axis = 1) {
        return main->Table().Record(slot).motion[Index(axis)];
    }
    AxisSettings& TableAxis(uint32_t slot = 1, uint32_t axis = 1) {
        return main->Table().Record(slot).axes[Index(axis)];
    }
    // A mask naming no axis is a fault of the test itself, not an index before the array.
    static int Index(uint32_t axis) {
        const int index = AxisIndex(axis);
        if (index < 0 || index > 3)
            throw std::invalid_argument("no axis in mask " + std::to_string(axis));
        return index;
    }

    // Opens the window on the remembered `slot`/`axis`, runs `act` inside its modal run
    // with the calls of the opening cleared, closes it with Return and gives the result.
    int Run(const std::function<void(BasicOpDialog&)>& act, uint32_t slot = 1, uint32_t axis = 1) {
        dlg = std::make_unique<BasicOpDialog>(slot, axis);
        pf::RunInNextModal([&](pf::Dialog&) {
            driver.ClearCalls();
            act(*dlg);
            dlg->EndDialog(pf::IDCANCEL);
        });
        return dlg->DoModal();
    }

    // The calls since the last ClearCalls, one "name(args)" per line.
    std::string Calls() const { return driver.Dump(); }

    // One status tick.
    void Tick() { clock.Advance(BasicOpDialog::kStatusTimerMs); }

    std::string Pane(int pane) const { return dlg->m_StatusBar.GetPaneText(pane); }

    ManualClock clock;
    PromptsRecorder prompts;
    RecordingDriver driver;
    std::unique_ptr<PavoApp> app;
    std::unique_ptr<MainDialog> main;
    std::unique_ptr<BasicOpDialog> dlg;
};

// Whether each of `ids` is enabled, as a string of 0 and 1 in the same order.
inline std::string EnabledPattern(const pf::Dialog& d, const std::vector<int>& ids) {
    std::string out;
    for (int id : ids)
        out += d.IsItemEnabled(id) ? '1' : '0';
    return out;
}

}  // namespace pavo::test
