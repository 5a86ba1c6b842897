#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commission/AxisChecklist.h"
#include "commission/ChecklistStep.h"
#include "commission/JsonFields.h"
#include "commission/MachineProfile.h"
#include "commission/Sequence.h"
#include "commission/SequenceSpec.h"
#include "core/CardRecord.h"
#include "core/WorkTarget.h"
#include "platform/StatusBar.h"
#include "platform/ToolWindow.h"

namespace pavo {

class MotionDriver;

// Commissioning, beside the mode windows: for the axis the active window works on, or any
// axis of the modules chosen in it, the checklist (each input tripped in turn, the servo,
// direction and encoder), test sequences loaded from and saved to editable JSON templates and
// run with their progress and verdict, and the report of everything run here. Its own timer
// moves the checks and the sequence on; "Stop all (F12)" and the program's stop-all key end
// whatever runs. Values are shown in the machine profile's unit.
class CommissionWindow : public pf::ToolWindow {
public:
    using Clock = std::function<int64_t()>;  // microseconds, never decreasing
    // The settings in force on an axis (the card table's in the program); none when unknown.
    using SettingsOf = std::function<std::optional<AxisSettings>(uint8_t slot, uint16_t axis)>;

    static constexpr int kTemplate = 190;
    enum Id {
        IDC_AXIS = 1901,
        IDC_TRIP = 1902,
        IDC_STOP_ALL = 1903,
        IDC_STEP_FIRST = 1910,  // the verdicts of the ten steps
        IDC_PROMPT = 1920,
        IDC_LEVEL = 1921,
        IDC_DIAGNOSIS = 1922,
        IDC_TIMEOUT = 1923,
        IDC_DISTANCE_LABEL = 1924,
        IDC_DISTANCE = 1925,
        IDC_START = 1926,
        IDC_SKIP = 1927,
        IDC_STOP = 1928,
        IDC_CHECKLIST_BAR = 1929,
        IDC_KIND = 1930,
        IDC_SEQ_PATH = 1931,
        IDC_LOAD = 1932,
        IDC_SAVE = 1933,
        IDC_RUN = 1934,
        IDC_SEQ_PROGRESS = 1935,
        IDC_SEQ_VERDICT = 1936,
        IDC_SEQ_DIAGNOSIS = 1937,
        IDC_SEQ_BAR = 1938,
        IDC_TECHNICIAN = 1940,
        IDC_REMARKS = 1941,
        IDC_FOLDER = 1942,
        IDC_WRITE = 1943,
    };
    static constexpr uint32_t kTickTimer = 1, kTickMs = 10;
    static constexpr uint32_t kSequenceTimer = 2, kSequenceMs = 1;
    static constexpr int kMaxTimeoutS = 3600;

    CommissionWindow(MotionDriver& driver, Clock clock);
    ~CommissionWindow() override;

    // What the active window works on, whenever that changes: its axis is chosen here unless
    // something runs; a window that works on no axis leaves the choice as it is.
    void SetTarget(const WorkTarget& target);
    // In the program: the card table's settings (soft limits, input logic).
    void SetSettingsSource(SettingsOf settingsOf) { settingsOf_ = std::move(settingsOf); }
    // Named in the report.
    void SetDriverPath(std::string path) { driverPath_ = std::move(path); }
    void SetProgramVersion(std::string version) { version_ = std::move(version); }

    // What the stop-all key does here: the sequence and the checklist end, their axis stopped.
    void StopEverything();

    // State, for the launcher and for tests.
    uint8_t Slot() const { return slot_; }
    uint16_t Axis() const { return axis_; }
    const AxisChecklist* Checklist() const { return checklist_.get(); }
    bool ChecklistRunning() const { return checklist_ && checklist_->Running(); }
    bool SequenceRunning() const { return sequence_ != nullptr; }
    const SequenceSpec& Spec() const { return spec_; }
    // Every checklist step and sequence run in this window, as the report keeps them: each
    // axis's latest checklist, and every sequence in the order run.
    const std::vector<ChecklistStep>& ChecklistResults() const { return steps_; }
    const std::vector<SequenceResult>& SequenceResults() const { return sequences_; }
    // The report last written: its HTML and JSON files and the document.
    const std::string& LastHtml() const { return lastHtml_; }
    const std::string& LastJson() const { return lastJson_; }
    std::string StatusText() const { return status_.GetPaneText(0); }

    // The actions behind the buttons.
    bool StartChecklist();
    bool LoadSequence();
    bool SaveSequence();
    bool RunSequence();
    bool WriteReport();

protected:
    bool OnInitDialog() override;
    void OnClicked(int id) override;
    void OnEditChange(int id) override;
    void OnComboSelChange(int id) override;
    void OnTimer(uint32_t timerId) override;
    void OnDestroy() override;

private:
    int64_t NowMs() const { return clock_() / 1000; }
    void FillAxes();
    void Choose(uint8_t slot, uint16_t axis);
    AxisSettings SettingsOfAxis() const;
    std::optional<MachineProfile> Profile();
    AxisBounds Bounds();
    void TickChecklist();
    void TickSequence();
    void EndSequence();
    // Notes how far the running sequence is, for its bar; once it has finished its own figure
    // says nothing about where it ended.
    void FollowSequence();
    // Ends the sequence and the checklist; `closing`: nothing will poll them again.
    void Halt(bool closing);
    void KeepChecklist();
    void ShowChecklist();
    void ShowSequence();
    void UpdateControls();
    void UpdateDistanceLabel();
    void SetText(int id, const std::string& text);
    void Say(const std::string& text);

    MotionDriver& driver_;
    Clock clock_;
    SettingsOf settingsOf_;
    std::string driverPath_, version_;
    pf::StatusBar status_;
    std::vector<std::pair<uint8_t, uint16_t>> axes_;  // the combo's items
    uint8_t slot_ = 0;
    uint16_t axis_ = 0;
    bool chosen_ = false;
    AxisProfile unit_;  // of the chosen axis

    // Settings, kept while the window is closed.
    int64_t timeoutMs_ = 20000;
    int32_t distance_ = 1000;  // pulses
    bool trip_ = true;
    std::string technician_, remarks_, folder_, path_;
    SequenceSpec spec_ = SequenceSpec::Template(SequenceKind::Reversing);

    std::unique_ptr<AxisChecklist> checklist_;
    std::unique_ptr<Sequence> sequence_;
    std::vector<ChecklistStep> steps_;
    std::vector<SequenceResult> sequences_;
    std::string lastHtml_, lastJson_;
    int64_t lastShownMs_ = -1000;
    int sequencePermille_ = 0;  // the sequence bar: the running one, else the last one's end
};

}  // namespace pavo
