#pragma once

#include <algorithm>
#include <optional>
#include <string>

#include "platform/ToolWindow.h"
#include "scope/ScopeTrigger.h"

namespace pavo {

class ScopeWindow;

// Beside the Motion Scope: the trigger (mode, up to two conditions and how they combine, the
// window and the trigger's place in it), Arm and Force, the list of captures taken, and the
// capture files: open one, or draw one (or the capture on screen) as the reference.
class ScopeTriggerWindow : public pf::ToolWindow {
public:
    enum Id {
        IDC_MODE_LABEL = 1300,
        IDC_MODE = 1301,
        IDC_COND1_LABEL = 1302,
        IDC_COND1_AXIS = 1303,
        IDC_COND1_CHANNEL = 1304,
        IDC_COND1_EDGE = 1305,
        IDC_COND1_LEVEL = 1306,
        IDC_COND2_LABEL = 1307,
        IDC_COND2_AXIS = 1308,
        IDC_COND2_CHANNEL = 1309,
        IDC_COND2_EDGE = 1310,
        IDC_COND2_LEVEL = 1311,
        IDC_COMBINE_LABEL = 1312,
        IDC_COMBINE = 1313,
        IDC_WINDOW_LABEL = 1314,
        IDC_WINDOW = 1315,
        IDC_PRE_LABEL = 1316,
        IDC_PRE = 1317,
        IDC_ARM = 1318,
        IDC_FORCE = 1319,
        IDC_CAPTURES_LABEL = 1320,
        IDC_CAPTURES = 1321,
        IDC_FILE_LABEL = 1322,
        IDC_FILE = 1323,
        IDC_OPEN = 1324,
        IDC_REFERENCE_FILE = 1325,
        IDC_SET_REFERENCE = 1326,
        IDC_CLEAR_REFERENCE = 1327,
        IDC_MESSAGE = 1339,
    };
    static constexpr int kTemplate = 172;
    // The channels a condition may watch, in the order of its list; 0 is none.
    static constexpr int kChannelChoices = 13;

    explicit ScopeTriggerWindow(ScopeWindow& scope);

    // The settings as the controls give them; nothing, and the message line saying why, when
    // one of them is not a number in its range.
    std::optional<ScopeTrigger::Settings> Read();
    // The list of captures and the axes' letters, as the scope has them now.
    void Refresh();
    std::string Message() const { return GetItemText(IDC_MESSAGE); }

    // Choice `index` of a condition's channel list as a condition on scope axis `axis`.
    static std::optional<ScopeTrigger::Condition> ConditionOf(int index, int axis, bool falling,
                                                              double level);
    static int ChoiceOf(const ScopeTrigger::Condition& c);

protected:
    bool OnInitDialog() override;
    void OnClicked(int id) override;
    void OnComboSelChange(int id) override;

private:
    void Show(const ScopeTrigger::Settings& s);
    void Say(const std::string& text);

    ScopeWindow& scope_;
    std::string file_;  // kept while the window is closed
};

}  // namespace pavo
