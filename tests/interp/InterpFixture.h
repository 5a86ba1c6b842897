#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/MainDialog.h"
#include "core/PavoApp.h"
#include "interp/InterpDialog.h"
#include "platform/testing/VirtualTime.h"
#include "support/PromptsRecorder.h"
#include "support/RecordingDriver.h"

namespace pavo::test {

using D = InterpDialog;

// Opens the Interpolation Move window over a recording driver with modules in slots 1 and 3,
// in virtual time, so its status timer ticks only when a test moves the clock.
class InterpFixture : public ::testing::Test {
protected:
    void SetUp() override {
        pf::VirtualTime::Enable(true);
        app = std::make_unique<PavoApp>(driver, nullptr);
        main = std::make_unique<MainDialog>(2, driver, nullptr);
        app->SetMainWnd(main.get());
    }
    void TearDown() override {
        dlg.reset();
        main.reset();
        app.reset();
        pf::VirtualTime::Enable(false);
    }

    // The card table's interpolation record of a module (what the window loads).
    InterpParams& Table(uint32_t slot = 1) { return main->Table().Record(slot).interp; }

    // Opens the window on the remembered `slot`, runs `act` inside its modal run with the
    // calls of the opening kept in `opening` and then cleared, closes it with Return.
    int Run(const std::function<void(D&)>& act, uint32_t slot = 1) {
        dlg = std::make_unique<D>(slot);
        driver.ClearCalls();
        pf::RunInNextModal([&](pf::Dialog&) {
            opening = driver.Dump();
            driver.ClearCalls();
            act(*dlg);
            dlg->EndDialog(pf::IDCANCEL);
        });
        return dlg->DoModal();
    }

    // The calls since the last ClearCalls, one "name(args)" per line.
    std::string Calls() const { return driver.Dump(); }

    static void Tick() { pf::VirtualTime::Advance(D::kStatusTimerMs); }

    std::vector<std::string> Panes() const {
        return {dlg->m_StatusBar.GetPaneText(0), dlg->m_StatusBar.GetPaneText(1),
                dlg->m_StatusBar.GetPaneText(2)};
    }
    int Beeps() const { return prompts.Beeps(); }

    // The items of a combo box, in order.
    std::vector<std::string> Items(int id) const {
        std::vector<std::string> out;
        for (int i = 0; i < dlg->ComboGetCount(id); ++i)
            out.push_back(dlg->ComboGetLBText(id, i));
        return out;
    }
    std::string Selected(int id) const {
        const int sel = dlg->ComboGetCurSel(id);
        return sel < 0 ? std::string("(none)") : dlg->ComboGetLBText(id, sel);
    }

    RecordingDriver driver;
    PromptsRecorder prompts;  // beeps and message boxes, while the fixture lives
    std::unique_ptr<PavoApp> app;
    std::unique_ptr<MainDialog> main;
    std::unique_ptr<D> dlg;
    std::string opening;
};

// A parameterised test's name from its case's `what`: letters and digits kept, the rest '_'.
struct CaseName {
    template <class Info>
    std::string operator()(const Info& info) const {
        std::string name = info.param.what;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        }
        return name;
    }
};

// Whether each of `ids` is enabled, as a string of 0 and 1 in the same order.
inline std::string EnabledPattern(const pf::Dialog& d, const std::vector<int>& ids) {
    std::string out;
    for (int id : ids)
        out += d.IsItemEnabled(id) ? '1' : '0';
    return out;
}

// A record with every axis and value given, so a test states only what it varies.
inline InterpParams Record(int mode, int acc, int symOrDir, int32_t mainAxis, int32_t second,
                           int32_t third = 0) {
    InterpParams p;
    p.interpMode = mode;
    p.accMode = acc;
    if (mode == 2) {
        p.arcDirection = symOrDir;
    } else {
        p.accDecAsym = symOrDir;
    }
    p.mainAxis = mainAxis;
    p.secondAxis = second;
    p.thirdAxis = third;
    p.startSpeed = 1111;
    p.driveSpeed = 22222;
    p.accel = 33333;
    p.decel = 44444;
    p.jerk = 55555;
    p.decelRate = 66666;
    p.finishPoint1 = 70001;
    p.finishPoint2 = -70002;
    p.finishPoint3 = 70003;
    p.centerPoint1 = 35001;
    p.centerPoint2 = -35002;
    p.offsetPulses = -7;
    return p;
}

}  // namespace pavo::test
