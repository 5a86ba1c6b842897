#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string_view>

#include "platform/DialogTemplate.h"
#include "platform/EventLoop.h"
#include "platform/testing/Robot.h"
#include "platform/testing/VirtualTime.h"
#include "scope/ScopeWindow.h"
#include "support/ManualClock.h"
#include "support/SimHarness.h"

namespace pavo {

// The scope's window open beside a host dialog over the simulated modules, in virtual time.
class ScopeOpenTest : public ::testing::Test {
protected:
    static constexpr uint8_t kSlot = 1;

    ScopeOpenTest() {
        sim.Attach();
        int16_t count = 0;
        sim.Driver().kv4mx_scan(&count, 0);
        sim.Driver().kv4mx_open_all();
    }

    // Opens the scope on `target` over `driver` beside a host dialog and runs `body` while it
    // is open.
    void WithScope(MotionDriver& driver, const WorkTarget& target,
                   const std::function<void(ScopeWindow&)>& body) {
        static constexpr std::string_view kHost = R"({"id": 906, "caption": "Host",
          "size": [100, 40],
          "controls": [{"kind": "button", "id": 1, "text": "OK", "rect": [10, 10, 40, 14]}]})";
        ScopeWindow scope(driver, [] { return int64_t(pf::VirtualTime::NowMs()) * 1000; });
        scope.SetTarget(target);
        pf::Dialog host(pf::ParseDialogTemplate(kHost, "host"));
        pf::RunInNextModal([&](pf::Dialog& h) {
            ASSERT_TRUE(scope.Open());
            body(scope);
            h.EndDialog(pf::IDOK);
        });
        host.DoModal();
    }
    // Opens the scope on `axes` of the module in kSlot of the simulator.
    void WithScope(std::array<uint32_t, kScopeAxes> axes, bool xy,
                   const std::function<void(ScopeWindow&)>& body) {
        WithScope(sim.Driver(), WorkTarget::OfAxes("Test", kSlot, axes, xy), body);
    }
    // Runs the clock until the capture is complete or `limitMs` has passed.
    void UntilFrozen(ScopeWindow& scope, uint64_t limitMs = 10000) {
        for (uint64_t t = 0; t < limitMs && !scope.Frozen(); t += 10)
            clock.Advance(10);
    }

    // Captures a half circle of radius 20 000 about (20 000, 0) on X and Y, from the origin.
    void CaptureArc(ScopeWindow& scope) {
        pf::Robot::Click(scope, ScopeWindow::IDC_CAPTURE);
        clock.Advance(50);
        ASSERT_EQ(0, sim.Driver().kv4mx_t_arc2_move(kSlot, 1, 2, 5000, 50000, 80000, 51, 20000, 0,
                                                    40000, 0, 0, 0));
        UntilFrozen(scope);
        ASSERT_TRUE(scope.Frozen());
    }

    ManualClock clock;
    SimHarness sim;
};

}  // namespace pavo
