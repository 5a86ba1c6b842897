/*
 * Exercises what mode windows share: the three-pane status bar, the reporting of driver results,
 * and the way to the driver and the start window. A bare subclass opens as a real modal dialog,
 * since its status bar is created while the dialog initialises. Test bodies that look at panes
 * therefore run inside Run, which closes the window afterwards.
 */
#include "core/ModeDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/MainDialog.h"
#include "core/PavoApp.h"
#include "platform/testing/VirtualTime.h"
#include "support/RecordingDriver.h"

namespace pavo {
namespace {

// A mode window with nothing of its own: the shared status bar and reporting.
class BareModeWindow : public ModeDialog {
public:
    explicit BareModeWindow(bool basicOpTexts = false)
        : ModeDialog(102, 255), basicOpTexts_(basicOpTexts) {}

    // The action must be queued before DoModal, which does not return until the dialog ends. The
    // body is captured by reference, which works because it is called while Run is still waiting.
    void Run(const std::function<void()>& body) {
        pf::RunInNextModal([&](pf::Dialog& d) {
            body();
            d.EndDialog(pf::IDOK);
        });
        DoModal();
    }
    std::vector<std::string> Panes() const {
        return {m_StatusBar.GetPaneText(0), m_StatusBar.GetPaneText(1), m_StatusBar.GetPaneText(2)};
    }

    using ModeDialog::Driver;
    using ModeDialog::Main;
    using ModeDialog::Report;
    using ModeDialog::ShowDriveFinish;

protected:
    bool OnInitDialog() override {
        CreateStatusBar();
        return true;
    }
    // Chooses between the two text tables; the result differs for code -261.
    bool UsesBasicOpTexts() const override { return basicOpTexts_; }

private:
    bool basicOpTexts_;
};

using Panes = std::vector<std::string>;

TEST(ModeDialog, StatusBarStartsWithThreeBlankPanes) {
    BareModeWindow w;
    w.Run([&] {
        EXPECT_EQ(w.m_StatusBar.PaneCount(), 3);
        EXPECT_EQ(w.Panes(), (Panes{" ", " ", " "}));
    });
}

TEST(ModeDialog, ReportShowsNonZeroResults) {
    struct Case {
        bool basicOp;
        int16_t result;
        Panes panes;
    };
    // A code without a name still shows its number and call, with an empty third pane. Positive
    // results such as 5 are reported like negative ones.
    const Case cases[] = {
        {false, -316, {"Error Code: -316", "kv4mx_get_speed()", "ERROR_NO_CARD_FOUND"}},
        {false, -238, {"Error Code: -238", "kv4mx_get_speed()", ""}},
        {false, -381, {"Error Code: -381", "kv4mx_get_speed()", ""}},
        {false, 5, {"Error Code: 5", "kv4mx_get_speed()", ""}},
        {false, -261, {"Error Code: -261", "kv4mx_get_speed()", "ERROR_INVALID_MPG_SPEED"}},
        {true,
         -261,
         {"Error Code: -261", "kv4mx_get_speed()",
          "ERROR_INVALID_MPG_SPEED (Speed >= 2*(MaxFrq.*PulseRatio)"}},
        {true, -303, {"Error Code: -303", "kv4mx_get_speed()", "ERROR_OCCURS_IN_AXIS_XY"}},
        {false, 0, {" ", " ", " "}},  // success shows nothing
    };
    for (const Case& c : cases) {
        // A new window per case, so the success case finds blank panes and not the previous
        // report.
        BareModeWindow w(c.basicOp);
        w.Run([&] {
            EXPECT_EQ(w.Report(c.result, "kv4mx_get_speed()"), c.result);
            EXPECT_EQ(w.m_LastResult, c.result);
            EXPECT_EQ(w.Panes(), c.panes) << c.result;
        });
    }
}

TEST(ModeDialog, DriveFinishShowsTheReasonOrNothing) {
    BareModeWindow w;
    w.Run([&] {
        w.Report(-316, "kv4mx_scan()");
        const Panes before = w.Panes();
        w.ShowDriveFinish(0x0010);
        // A status without a listed bit leaves the earlier report standing instead of blanking it.
        EXPECT_EQ(w.Panes(), before);
        w.ShowDriveFinish(0x1004);
        EXPECT_EQ(w.Panes(), (Panes{"Error Code: 0", "kv4mx_motion_done()",
                                    "DRIVE_FINISH_WITH_STOP_COMMAND"}));
    });
}

TEST(ModeDialog, ReachesTheStartWindowAndTheDriverThroughTheApplication) {
    BareModeWindow w;
    EXPECT_EQ(w.Main(), nullptr);
    // Without an application object every call is refused rather than lost.
    EXPECT_EQ(w.Driver().kv4mx_open_all(), -380);

    RecordingDriver driver;
    PavoApp app(driver, nullptr);
    // The window was made before the application, so the driver is looked up when asked for, not
    // at construction.
    EXPECT_EQ(&w.Driver(), &driver);
    EXPECT_EQ(w.Main(), nullptr);
    MainDialog main(2, driver, nullptr);
    app.SetMainWnd(&main);
    EXPECT_EQ(w.Main(), &main);
    BareModeWindow other;
    app.SetMainWnd(&other);  // a main window that is not the start window
    EXPECT_EQ(w.Main(), nullptr);
    // Both windows are destroyed before the application, which was declared earlier, so its
    // pointer to them is dropped first.
    app.SetMainWnd(nullptr);
}

}  // namespace
}  // namespace pavo
