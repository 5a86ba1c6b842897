/*
 * Runs the whole program over the simulated modules and hands each window to the caller's function
 * while it is open. The start window comes first, and each button clicked in it brings up one mode
 * window. The tools are opened from Basic Operation and closed again before it ends. They share
 * one driver and one target, and are created before the program runs so that their function keys
 * work as soon as that window is up.
 */
#include "EveryWindow.h"

#include <gtest/gtest.h>

#include "AppRun.h"
#include "app/ActiveTarget.h"
#include "app/AppCommission.h"
#include "app/AppScope.h"
#include "app/MachineAccess.h"
#include "machine/MachinePanel.h"
#include "platform/testing/Robot.h"
#include "scope/ScopeTriggerWindow.h"
#include "scope/ScopeWindow.h"
#include "support/SimHarness.h"

namespace pavo {

void VisitEveryWindow(const std::function<void(pf::Dialog&, const std::string&)>& visit) {
    ManualClock clock;
    PromptsRecorder prompts;
    ScratchDisk disk;
    SimHarness sim;
    sim.Attach();
    AppModeWindows windows;
    PavoApp app(sim.Driver(), &windows);
    ActiveTarget target;
    AppScope scope(sim.Driver(), target, false);
    MachineAccess machine(sim.Driver(), target);
    AppCommission commission(sim.Driver(), target, "", false);
    int visited = 0;
    // Pending events are handled first, so the caller gets a window that has caught up with the
    // click or key that opened it.
    const auto see = [&](pf::Dialog& d, const std::string& name) {
        pf::ProcessEvents();
        visit(d, name);
        ++visited;
    };
    RunApp(app, [&](MainDialog& main) {
        see(main, "start");
        const struct {
            int button;
            const char* name;
        } modes[] = {{1000, "config"}, {1001, "basic"}, {1002, "interp"}};
        for (const auto& mode : modes) {
            // Set up before the click at the end of the loop body, because that click is what
            // brings the mode window up.
            NextWindow(
                [&](pf::Dialog& d) {
                    clock.Advance(500);  // live positions and lamps
                    see(d, mode.name);
                    if (std::string(mode.name) == "basic") {
                        pf::Robot::PressFunctionKey(d, AppScope::kOpenKey);
                        see(scope.Window(), "scope");
                        pf::Robot::Click(scope.Window(), ScopeWindow::IDC_CHANNELS);
                        see(scope.Window().ChannelList(), "channels");
                        pf::Robot::Click(scope.Window(), ScopeWindow::IDC_TRIGGER);
                        see(scope.Window().TriggerWindow(), "trigger");
                        scope.Window().Close();
                        pf::Robot::PressFunctionKey(d, MachineAccess::kKey);
                        if (machine.Panel() != nullptr) {
                            see(*machine.Panel(), "machine");
                            machine.Panel()->Close();
                        }
                        pf::Robot::PressFunctionKey(d, AppCommission::kOpenKey);
                        see(commission.Window(), "commission");
                        commission.Window().Close();
                    }
                },
                pf::IDCANCEL);
            main.SendClick(mode.button);
        }
    });
    // One start window, three mode windows and five opened from Basic Operation: scope, channels,
    // trigger, machine and commission. With no Machine panel the count would stop at 8.
    EXPECT_EQ(visited, 9) << "every window was seen";
}

}  // namespace pavo
