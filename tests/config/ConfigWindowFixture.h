#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "config/ConfigDialog.h"
#include "core/MainDialog.h"
#include "core/PavoApp.h"
#include "platform/Disk.h"
#include "platform/testing/Robot.h"
#include "platform/testing/VirtualTime.h"
#include "support/PromptsRecorder.h"
#include "support/RecordingDriver.h"
#include "support/ScratchDisk.h"

namespace pavo::test {

// Modules in slots 1 and 3 over the recording driver, the start window that owns their card
// table, the prompts recorder, and a private controller disk.
class ConfigWindowTest : public ::testing::Test {
protected:
    ConfigWindowTest() : app_(driver_, nullptr), main_(2, driver_, nullptr) {
        app_.SetMainWnd(&main_);
    }

    void SetUp() override { MarkAllApplied(); }

    // Sends every axis to the (recording) hardware once, so that a later store reaches the
    // driver only when something changed; then forgets the calls.
    void MarkAllApplied() {
        for (uint32_t slot : {1u, 3u}) {
            for (uint16_t mask : kAxisMaskTable)
                main_.StoreAxisSettings(slot, mask, Stored(slot, mask));
        }
        driver_.ClearCalls();
    }

    AxisSettings Stored(uint32_t slot, uint32_t axis) const {
        AxisSettings s;
        main_.GetAxisSettings(slot, axis, s);
        return s;
    }

    // Changes the table's entry for an axis (and applies it, as the window would have).
    void SetStored(uint32_t slot, uint32_t axis, const std::function<void(AxisSettings&)>& edit) {
        AxisSettings s = Stored(slot, axis);
        edit(s);
        main_.StoreAxisSettings(slot, axis, s);
        driver_.ClearCalls();
    }

    // Runs the window on (slot, axis); `act` runs inside the modal run, after which the window
    // is left with "Return" unless `act` ended it itself. Returns the window's result.
    int Run(ConfigDialog& dlg, const std::function<void(ConfigDialog&)>& act,
            bool actEndsIt = false) {
        pf::RunInNextModal([&](pf::Dialog&) {
            act(dlg);
            if (!actEndsIt)
                dlg.EndDialog(pf::IDCANCEL);
        });
        return dlg.DoModal();
    }

    // The tree item of an axis (index 0..3 = X, Y, Z, U) under the module of `slot`.
    static pf::TreeItem AxisItem(const ConfigDialog& dlg, uint32_t slot, int axisIndex) {
        const std::string label = "KV4MX SlotNo:" + std::to_string(slot);
        for (pf::TreeItem m = dlg.TreeGetRootItem(ConfigDialog::kTree); m != 0;
             m = dlg.TreeGetNextSiblingItem(ConfigDialog::kTree, m)) {
            if (dlg.TreeGetItemText(ConfigDialog::kTree, m) != label)
                continue;
            pf::TreeItem a = dlg.TreeGetChildItem(ConfigDialog::kTree, m);
            for (int i = 0; i < axisIndex && a != 0; ++i) {
                a = dlg.TreeGetNextSiblingItem(ConfigDialog::kTree, a);
            }
            return a;
        }
        return 0;
    }

    static pf::TreeItem ModuleItem(const ConfigDialog& dlg, uint32_t slot) {
        const pf::TreeItem x = AxisItem(dlg, slot, 0);
        return x == 0 ? 0 : dlg.TreeGetParentItem(ConfigDialog::kTree, x);
    }

    // Names of the driver calls made, in order.
    std::vector<std::string> CallNames() const {
        std::vector<std::string> names;
        for (const auto& c : driver_.Calls())
            names.push_back(c.name);
        return names;
    }

    // The calls that send settings to a module (everything the apply step makes).
    std::vector<RecordingDriver::Call> ApplyCalls() const {
        std::vector<RecordingDriver::Call> out;
        for (const auto& c : driver_.Calls()) {
            if (c.name.rfind("kv4mx_set_", 0) == 0)
                out.push_back(c);
        }
        return out;
    }

    RecordingDriver driver_;
    PromptsRecorder prompts_;
    PavoApp app_;
    MainDialog main_;
    ScratchDisk disk_;
};

// Both the software limit and a comparator interrupt on: each ticked box stays usable, so
// the user can always switch either off; the boxes that are off stay excluded.
inline void ExpectBothCanBeSwitchedOff(ConfigDialog& d) {
    EXPECT_TRUE(d.IsItemEnabled(ConfigDialog::kSoftLimitEnable));
    EXPECT_TRUE(d.IsItemEnabled(ConfigDialog::kIntPosGeCompMinus));
    for (int id : {ConfigDialog::kIntPosLtCompMinus, ConfigDialog::kIntPosLtCompPlus,
                   ConfigDialog::kIntPosGeCompPlus})
        EXPECT_FALSE(d.IsItemEnabled(id)) << id;

    pf::Robot::Click(d, ConfigDialog::kSoftLimitEnable);
    EXPECT_EQ(d.m_AxisCfg.softLimitEnable, 0);
    EXPECT_FALSE(d.IsItemEnabled(ConfigDialog::kSoftLimitEnable))
        << "excluded again by the comparator";
    pf::Robot::Click(d, ConfigDialog::kIntPosGeCompMinus);
    EXPECT_EQ(d.m_AxisCfg.intPosGeCompMinus, 0);
    EXPECT_EQ(d.m_AxisCfg.intFactorMask, 0);
    pf::Robot::Click(d, ConfigDialog::kFilterIndex);  // the next pass
    EXPECT_TRUE(d.IsItemEnabled(ConfigDialog::kSoftLimitEnable));
}

}  // namespace pavo::test
