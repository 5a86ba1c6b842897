#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "basic/BasicOpDialog.h"
#include "core/MainDialog.h"
#include "core/PavoApp.h"
#include "platform/testing/VirtualTime.h"
#include "support/ManualClock.h"
#include "support/PromptsRecorder.h"
#include "support/SimHarness.h"

namespace pavo::test {

// The Basic Operation window over the in-process simulator (modules in slots 1 and 3), in
// virtual time: the window's status timer and the modules move together.
class BasicOpSim : public ::testing::Test {
protected:
    using D = BasicOpDialog;

    void SetUp() override {
        sim.Attach();
        int16_t count = 0;
        ASSERT_EQ(sim.Driver().kv4mx_scan(&count, 0), 0);
        ASSERT_EQ(count, 2);
        ASSERT_EQ(sim.Driver().kv4mx_open_all(), 0);
        app = std::make_unique<PavoApp>(sim.Driver(), nullptr);
        main = std::make_unique<MainDialog>(count, sim.Driver(), nullptr);
        app->SetMainWnd(main.get());
    }
    void TearDown() override {
        dlg.reset();
        main.reset();
        app.reset();
    }

    MotionParams& TableParams(uint32_t slot = 1) { return main->Table().Record(slot).motion[0]; }

    // Opens the window on `slot`'s X axis and runs `act` inside its modal run.
    void Run(const std::function<void(D&)>& act, uint32_t slot = 1) {
        dlg = std::make_unique<D>(slot, 1);
        pf::RunInNextModal([&](pf::Dialog&) {
            act(*dlg);
            dlg->EndDialog(pf::IDCANCEL);
        });
        dlg->DoModal();
    }

    // Lets the status timer tick until the window has seen the end of the move; the time
    // it took in milliseconds, or -1 when it did not end within `limitMs`.
    int64_t RunUntilIdle(D& d, int64_t limitMs) {
        for (int64_t t = 0; t <= limitMs; t += D::kStatusTimerMs) {
            if (d.m_Params.moving == 0)
                return t;
            clock.Advance(D::kStatusTimerMs);
        }
        return -1;
    }

    std::string Pane(int pane) const { return dlg->m_StatusBar.GetPaneText(pane); }

    void ExpectStartButtons(D& d, bool enabled) {
        EXPECT_EQ(d.IsItemEnabled(D::kButtonForward), enabled);
        EXPECT_EQ(d.IsItemEnabled(D::kButtonReverse), enabled);
        EXPECT_EQ(d.IsItemEnabled(D::kButtonHome), enabled);
    }

    ManualClock clock;
    PromptsRecorder prompts;
    SimHarness sim;
    std::unique_ptr<PavoApp> app;
    std::unique_ptr<MainDialog> main;
    std::unique_ptr<D> dlg;
};

}  // namespace pavo::test
