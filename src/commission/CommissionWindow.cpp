/*
 * Runs the commissioning dialog for one chosen axis: an input and motion checklist, a test
 * sequence, and a report of both. Button clicks lead to the Start, Load, Save, Run and Write
 * methods; two timers then poll the running object, the checklist on a slow tick and the sequence
 * on a fine one. A checklist and a sequence exclude each other, since both start methods refuse
 * while either runs. Finished work is copied into steps_ and sequences_, which outlive the objects
 * that produced it and feed WriteReport. Checklist calls take milliseconds, while sequence calls
 * take the clock's microseconds.
 */
#include "commission/CommissionWindow.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "cli/ConfigError.h"
#include "cli/OutputFile.h"
#include "commission/CommissionFacts.h"
#include "commission/DiskFile.h"
#include "commission/Report.h"
#include "commission/ResultsDocument.h"
#include "core/AxisNames.h"
#include "core/StopAll.h"
#include "driver/MotionDriver.h"
#include "driver/SimulatedMachine.h"
#include "platform/FunctionKeys.h"
#include "platform/Prompts.h"

namespace pavo {

namespace {

// Upper bound on the module indexes probed by FillAxes, also passed on when the report lists the
// modules.
constexpr int kMostModules = 8;
constexpr int64_t kShowEveryMs = 100;
// The order here is the order of the combo's items. OnComboSelChange indexes this array by the
// selected item, while OnInitDialog and LoadSequence select the item by the kind's enum value, so
// both orders must agree.
constexpr SequenceKind kKinds[] = {SequenceKind::Reversing, SequenceKind::SpeedLadder,
                                   SequenceKind::AccelLadder, SequenceKind::HomeRepeatability,
                                   SequenceKind::HomeBacklash};

// The axis is a bit mask, not an index, so it is converted before its letter is looked up.
std::string AxisLabel(uint8_t slot, uint16_t axis) {
    return "Slot " + std::to_string(slot) + ": " +
           std::string(1, AxisNames::Letter(AxisNames::IndexOfMask(axis)));
}

// A value in the profile's unit as the technician types it: "1000", "2.5".
std::string Number(double value) {
    char text[48];
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string s = text;
    // The text has a decimal point at this stage, so stripping stops there and whole zeros
    // survive: 1000 prints as "1000.000", shrinks to "1000." and then loses the point, while 2.5
    // goes from "2.500" to "2.5".
    while (s.back() == '0') {
        s.pop_back();
    }
    if (s.back() == '.') {
        s.pop_back();
    }
    return s;
}

// A number with nothing after it; false for empty or partial text.
bool ParseNumber(const std::string& text, double& value) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // The end pointer must reach the end of the text, so "12abc" fails. The finite test turns away
    // "inf" and "nan", which strtod accepts. The output is written even when the result is false,
    // so callers must test the result first.
    return end == text.c_str() + text.size() && std::isfinite(value);
}

}  // namespace

// The driver is held by reference and must outlive this window, because the destructor may still
// send it a stop. Reports go to the home folder by default, or to the working folder if HOME is
// unset or empty.
CommissionWindow::CommissionWindow(MotionDriver& driver, Clock clock)
    : pf::ToolWindow(kTemplate), driver_(driver), clock_(std::move(clock)) {
    const char* home = std::getenv("HOME");
    folder_ = home != nullptr && *home != '\0' ? home : ".";
}

// Ends whatever is still held when the object goes, including a sequence started through the
// public methods while no window was open.
CommissionWindow::~CommissionWindow() {
    Halt(true);
}

// Rebuilds every control from the members, which keep their values while the window is closed.
// FillAxes must come before UpdateDistanceLabel, as it may choose the axis whose unit the label
// shows.
bool CommissionWindow::OnInitDialog() {
    status_.Create(*this);
    status_.SetPanes({0});
    status_.SetPaneName(0, "Commissioning");
    SetItemAccessibleName(IDC_AXIS, "Axis");
    SetItemAccessibleName(IDC_TIMEOUT, "Timeout (s)");
    SetItemAccessibleName(IDC_KIND, "Kind");
    SetItemAccessibleName(IDC_SEQ_PATH, "Template file");
    SetItemAccessibleName(IDC_TECHNICIAN, "Technician");
    SetItemAccessibleName(IDC_REMARKS, "Remarks");
    SetItemAccessibleName(IDC_FOLDER, "Output folder");
    for (SequenceKind kind : kKinds) {
        ComboAddString(IDC_KIND, SequenceSpec::KindTitle(kind));
    }
    ComboSetCurSel(IDC_KIND, static_cast<int>(spec_.kind));
    FillAxes();
    // A null machine means real hardware, where inputs cannot be tripped by software, so the box
    // is disabled and shown unchecked. The trip_ member itself keeps its value.
    const bool simulated = driver_.Machine() != nullptr;
    EnableItem(IDC_TRIP, simulated);
    SetCheck(IDC_TRIP, simulated && trip_ ? 1 : 0);
    SetItemText(IDC_TIMEOUT, std::to_string(timeoutMs_ / 1000));
    SetItemText(IDC_TECHNICIAN, technician_);
    SetItemText(IDC_REMARKS, remarks_);
    SetItemText(IDC_FOLDER, folder_);
    SetItemText(IDC_SEQ_PATH, path_);
    UpdateDistanceLabel();
    SetTimer(kTickTimer, kTickMs);
    // A sequence already held when the dialog opens needs its timer here, as otherwise nothing
    // would poll it.
    if (sequence_) {
        SetFineTimer(kSequenceTimer, kSequenceMs);
    }
    ShowChecklist();
    ShowSequence();
    UpdateControls();
    Say(" ");
    return true;
}

void CommissionWindow::OnDestroy() {
    // Nothing moves with no window to show it or to stop it from.
    Halt(true);
}

// Lists each axis found and keeps axes_ parallel to the combo: item i stands for axes_[i], which
// OnComboSelChange relies on. Both must be cleared and filled together.
void CommissionWindow::FillAxes() {
    ComboResetContent(IDC_AXIS);
    axes_.clear();
    for (int32_t i = 0; i < kMostModules; ++i) {
        kv4mx_cardinfo info{};
        // The first index that gives no card information ends the search, so modules are expected
        // at consecutive indexes from 0.
        if (driver_.kv4mx_get_cardinfo(i, &info, 0) != 0) {
            break;
        }
        // At most four axes per module become masks 1, 2, 4 and 8; a module reporting two axes
        // adds only 1 and 2.
        for (int a = 0; a < 4 && a < info.axes; ++a) {
            const auto mask = static_cast<uint16_t>(1u << a);
            axes_.emplace_back(info.slot, mask);
            ComboAddString(IDC_AXIS, AxisLabel(info.slot, mask));
        }
    }
    // Only a window with no choice yet falls back to the first axis found; an earlier choice
    // survives reopening, even if its axis is no longer listed.
    if (!chosen_ && !axes_.empty()) {
        slot_ = axes_.front().first;
        axis_ = axes_.front().second;
        chosen_ = true;
    }
    for (size_t i = 0; i < axes_.size(); ++i) {
        if (axes_[i] == std::make_pair(slot_, axis_)) {
            ComboSetCurSel(IDC_AXIS, static_cast<int>(i));
        }
    }
}

// Ignored while something runs, so the axis on display stays the one being tested. Slots above
// 0xFF are refused because the cast to eight bits would turn them into another slot number.
void CommissionWindow::SetTarget(const WorkTarget& target) {
    if (!target.AnyAxis() || target.slot > 0xFF || ChecklistRunning() || SequenceRunning()) {
        return;
    }
    // The first axis of the target wins and the second is used only when the first is 0. Bits
    // above the low four are dropped, and Choose ignores a mask that becomes 0.
    const uint32_t axis = target.axes[0] != 0 ? target.axes[0] : target.axes[1];
    Choose(static_cast<uint8_t>(target.slot), static_cast<uint16_t>(axis & 0xF));
}

void CommissionWindow::Choose(uint8_t slot, uint16_t axis) {
    if (axis == 0) {
        return;
    }
    slot_ = slot;
    // Shifting 1 by the index leaves exactly one bit, the form in which axes_ and the checklist
    // hold an axis, so the equality tests below can work.
    axis_ = static_cast<uint16_t>(1u << AxisNames::IndexOfMask(axis));
    chosen_ = true;
    if (IsWindowOpen()) {
        // The selection is cleared first, so an axis missing from the list shows as no selection
        // instead of leaving the previous axis displayed.
        ComboSetCurSel(IDC_AXIS, -1);
        for (size_t i = 0; i < axes_.size(); ++i) {
            if (axes_[i] == std::make_pair(slot_, axis_)) {
                ComboSetCurSel(IDC_AXIS, static_cast<int>(i));
            }
        }
        UpdateDistanceLabel();
        // A checklist of another axis is dropped so that its verdicts are not shown under the new
        // one. Its results are not lost, since KeepChecklist has copied them into steps_.
        if (!checklist_ || checklist_->Slot() != slot_ || checklist_->Axis() != axis_) {
            checklist_.reset();
            ShowChecklist();
        }
    }
}

AxisSettings CommissionWindow::SettingsOfAxis() const {
    if (settingsOf_) {
        // With a settings source installed its answer is final: an unknown axis gets default
        // settings and the configuration file is not consulted.
        if (const auto s = settingsOf_(slot_, axis_)) {
            return *s;
        }
        return {};
    }
    // Beside no program: the configuration file, as a run without windows takes it.
    try {
        const auto config = CommissionFacts::Configuration::Load();
        if (config.document && config.document->slots[slot_ & 7].present) {
            return config.document->slots[slot_ & 7].axes[AxisNames::IndexOfMask(axis_)];
        }
    } catch (const std::exception&) {
        // A file that cannot be read bounds nothing; the report names the fault.
    }
    return {};
}

// A profile that cannot be loaded is reported in the status bar and then treated as absent, so
// callers go on without one instead of failing.
std::optional<MachineProfile> CommissionWindow::Profile() {
    try {
        return MachineProfile::Load();
    } catch (const std::exception& e) {
        Say(std::string("The machine profile is not used: ") + e.what());
        return std::nullopt;
    }
}

AxisBounds CommissionWindow::Bounds() {
    const AxisSettings settings = SettingsOfAxis();
    const auto profile = Profile();
    // Either source may be missing: an absent profile is passed as null, and unknown settings as
    // defaults. Both pointers refer to locals and are valid only during this call.
    return CommissionFacts::Bounds(&settings, profile ? &*profile : nullptr, slot_, axis_);
}

// Reloads the profile for the chosen axis and rewrites the distance from distance_, which is kept
// in pulses. A typed distance is stored only when a checklist starts, so choosing another axis
// replaces unsaved typing with the last accepted distance in the new unit.
void CommissionWindow::UpdateDistanceLabel() {
    const auto profile = Profile();
    unit_ = profile ? profile->For(slot_, axis_) : AxisProfile{};
    const std::string label = "Move (" + std::string(unit_.UnitName()) + ")";
    SetText(IDC_DISTANCE_LABEL, label);
    SetItemAccessibleName(IDC_DISTANCE, label);
    SetText(IDC_DISTANCE, Number(unit_.ToUnits(distance_)));
}

// Checks every typed value before storing any of them, so a refused start leaves timeoutMs_ and
// distance_ as they were. Both values are read from the dialog's controls.
bool CommissionWindow::StartChecklist() {
    if (ChecklistRunning() || SequenceRunning() || !chosen_) {
        return false;
    }
    double seconds = 0, distance = 0;
    if (!ParseNumber(GetItemText(IDC_TIMEOUT), seconds) || seconds < 1 || seconds > kMaxTimeoutS) {
        Say("Timeout: 1 to " + std::to_string(kMaxTimeoutS) + " s");
        return false;
    }
    if (!ParseNumber(GetItemText(IDC_DISTANCE), distance) || distance <= 0) {
        Say("Move: a distance above 0 in " + std::string(unit_.UnitName()));
        return false;
    }
    // The typed unit becomes whole pulses: 2.5 at 400 pulses per unit gives 1000. A distance that
    // rounds to 0 pulses is refused although it was above 0, and the upper limit keeps the cast to
    // int32_t in range.
    const double pulses = std::round(distance * unit_.pulsesPerUnit);
    if (pulses < 1 || pulses > 1e9) {
        Say("Move: 1 to 1000000000 pulses");
        return false;
    }
    // Fractions of a second are kept: 2.5 s is stored as 2500 ms.
    timeoutMs_ = static_cast<int64_t>(std::llround(seconds * 1000));
    distance_ = static_cast<int32_t>(pulses);

    const AxisSettings s = SettingsOfAxis();
    AxisChecklist::Settings settings;
    settings.timeoutMs = timeoutMs_;
    settings.distance = distance_;
    // The list is positional, so it must follow the input order that AxisChecklist uses. The first
    // two entries share the one limitLogic setting.
    settings.bounds = Bounds();
    // Each input's logic as set up; EMG has none to set and reads as its level.
    settings.activeHigh = {s.limitLogic == 1,
                           s.limitLogic == 1,
                           s.nearHomeLogic == 1,
                           s.homeLogic == 1,
                           s.indexLogic == 1,
                           s.alarmLogic == 1,
                           true,
                           s.inpLogic == 1};
    SimulatedMachine* machine = driver_.Machine();
    trip_ = GetCheck(IDC_TRIP) == 1;
    if (machine != nullptr && trip_) {
        // The callback holds copies of the slot and axis, so it keeps acting on the axis under
        // test whatever slot_ and axis_ become later.
        const uint8_t slot = slot_;
        const uint16_t axis = axis_;
        settings.trip = [machine, slot, axis](uint16_t bit, bool on) {
            machine->kv4mx_sim_actuate(slot, axis, bit, on ? 1 : 0);
        };
    }
    checklist_ = std::make_unique<AxisChecklist>(driver_, slot_, axis_, std::move(settings));
    checklist_->Start(NowMs());
    Say("Checklist of " + AxisLabel(slot_, axis_) + " started");
    // Called straight after the start so that the axis's earlier results leave steps_ at once; a
    // report written during the run then does not mix old steps with new ones.
    KeepChecklist();
    ShowChecklist();
    UpdateControls();
    return true;
}

// Replaces the stored steps of this axis with the checklist's current ones, so it can be called
// repeatedly without creating duplicates. Steps of other axes stay, and a repeated axis moves to
// the end of the list.
void CommissionWindow::KeepChecklist() {
    if (!checklist_) {
        return;
    }
    const uint8_t slot = checklist_->Slot();
    const uint16_t axis = checklist_->Axis();
    std::erase_if(steps_, [&](const ChecklistStep& s) { return s.slot == slot && s.axis == axis; });
    steps_.insert(steps_.end(), checklist_->Results().begin(), checklist_->Results().end());
}

void CommissionWindow::TickChecklist() {
    if (!ChecklistRunning()) {
        return;
    }
    // Comparing the number of results before and after the poll shows whether a step has ended;
    // only then are the stored results rebuilt.
    const size_t ended = checklist_->Results().size();
    checklist_->Poll(NowMs());
    if (checklist_->Results().size() != ended) {
        KeepChecklist();
    }
    // Reached once per run, on the poll that ends it, because later ticks return at the top of the
    // method. The closing message is therefore not repeated.
    if (!checklist_->Running()) {
        int passed = 0;
        for (int i = 0; i < AxisChecklist::kSteps; ++i) {
            passed += checklist_->StateOf(i) == AxisChecklist::State::Passed ? 1 : 0;
        }
        Say("Checklist of " + AxisLabel(checklist_->Slot(), checklist_->Axis()) + ": " +
            std::to_string(passed) + " of " + std::to_string(AxisChecklist::kSteps) +
            " steps passed");
        UpdateControls();
    }
    ShowChecklist();
}

void CommissionWindow::ShowChecklist() {
    if (!IsWindowOpen()) {
        return;
    }
    for (int i = 0; i < AxisChecklist::kSteps; ++i) {
        // The step controls are addressed by offset, so their ids must be consecutive. Ten ids
        // fit, 1910 to 1919, before IDC_PROMPT at 1920.
        SetText(IDC_STEP_FIRST + i,
                std::string(AxisChecklist::StateName(checklist_ ? checklist_->StateOf(i)
                                                                : AxisChecklist::State::NotRun)));
    }
    const bool running = ChecklistRunning();
    SetText(IDC_PROMPT, running ? std::string(AxisChecklist::StepName(checklist_->Current())) +
                                      ": " + checklist_->Prompt()
                                : " ");
    const std::string level = running ? checklist_->Level() : "";
    SetText(IDC_LEVEL, level.empty() ? " " : level);
    const std::string why = checklist_ ? checklist_->Diagnosis() : "";
    SetText(IDC_DIAGNOSIS, why.empty() ? " " : why);
    // Steps done of steps: a stopped step, or one still to come, is not done.
    int done = 0;
    for (int i = 0; checklist_ && i < AxisChecklist::kSteps; ++i) {
        const AxisChecklist::State state = checklist_->StateOf(i);
        done += state != AxisChecklist::State::NotRun && state != AxisChecklist::State::Running &&
                        state != AxisChecklist::State::Stopped
                    ? 1
                    : 0;
    }
    // The multiplication comes first because dividing done by kSteps in integers would give 0
    // until the last step was done. Failed and skipped steps count as done too.
    SetItemProgress(IDC_CHECKLIST_BAR, done * pf::kProgressFull / AxisChecklist::kSteps);
}

// Replaces the held sequence with the one in the file. A slot and axis in the file do not select
// anything here, since RunSequence and SaveSequence write the chosen ones into their own copies.
bool CommissionWindow::LoadSequence() {
    path_ = GetItemText(IDC_SEQ_PATH);
    if (path_.empty()) {
        Say("Name the template file to load");
        return false;
    }
    try {
        // A missing file comes back as no text and gets its own message, while other failures to
        // read or parse arrive as exceptions below.
        const auto text = DiskFile::Read(path_);
        if (!text) {
            Say(path_ + ": no such file");
            return false;
        }
        const Json json = JsonFields::Parse(*text, path_);
        // The assignment happens only if FromJson returns, which is what keeps the old sequence
        // intact when it throws.
        spec_ = SequenceSpec::FromJson(json, path_, "");
    } catch (const std::exception& e) {
        Say(e.what());  // the sequence held stays as it was
        return false;
    }
    ComboSetCurSel(IDC_KIND, static_cast<int>(spec_.kind));
    Say("Loaded " + spec_.Title() + " from " + path_);
    return true;
}

bool CommissionWindow::SaveSequence() {
    path_ = GetItemText(IDC_SEQ_PATH);
    if (path_.empty()) {
        Say("Name the template file to save");
        return false;
    }
    // Works on a copy, so the held sequence is not tied to the axis it was saved for.
    SequenceSpec spec = spec_;
    spec.slot = slot_;
    spec.axis = axis_;
    std::string error;
    if (!OutputFile::Write(path_, spec.ToJson().dump(2) + "\n", error)) {
        Say(error);
        return false;
    }
    Say("Saved " + spec.Title() + " to " + path_);
    return true;
}

bool CommissionWindow::RunSequence() {
    if (ChecklistRunning() || SequenceRunning() || !chosen_) {
        return false;
    }
    SequenceSpec spec = spec_;
    spec.slot = slot_;
    spec.axis = axis_;
    // The sequence stays local until it has started, because a non-null sequence_ is what
    // SequenceRunning reports as running.
    auto sequence = std::make_unique<Sequence>(driver_, spec, Bounds());
    sequencePermille_ = 0;
    if (!sequence->Start(clock_())) {
        // A refused start still counts as a run: its verdict and diagnosis are stored, shown as
        // the latest result and included in the report.
        sequences_.push_back(sequence->Result());
        Say(spec.Title() + " on " + AxisLabel(slot_, axis_) + ": " +
            std::string(SequenceResult::VerdictName(sequence->Result().verdict)) + ": " +
            sequence->Result().diagnosis);
        ShowSequence();
        return false;
    }
    sequence_ = std::move(sequence);
    SetFineTimer(kSequenceTimer, kSequenceMs);
    Say(spec.Title() + " on " + AxisLabel(slot_, axis_) + " started");
    // Backdating the last display by a second makes the first timer tick refresh the text at once
    // instead of waiting for kShowEveryMs.
    lastShownMs_ = -1000;
    ShowSequence();
    UpdateControls();
    return true;
}

// Polls when the sequence is due, then either ends it or updates the display. The finish test
// comes before FollowSequence, so the bar keeps the last position noted while the run was still
// going.
void CommissionWindow::TickSequence() {
    if (!sequence_) {
        KillTimer(kSequenceTimer);
        return;
    }
    const int64_t now = clock_();
    // The timer ticks every millisecond, but the sequence sets its own pace through NextPollUs, in
    // microseconds like the clock.
    if (now >= sequence_->NextPollUs()) {
        sequence_->Poll(now);
    }
    if (sequence_->Finished()) {
        EndSequence();
        return;
    }
    FollowSequence();
    // Limits the text and bar to about ten updates a second: with the last display at 5150 ms, the
    // next one comes at 5250 ms or later.
    if (now / 1000 - lastShownMs_ >= kShowEveryMs) {
        lastShownMs_ = now / 1000;
        ShowSequence();
    }
}

void CommissionWindow::FollowSequence() {
    if (sequence_ && !sequence_->Finished()) {
        sequencePermille_ =
            static_cast<int>(std::lround(sequence_->Progress() * pf::kProgressFull));
    }
}

void CommissionWindow::EndSequence() {
    if (IsWindowOpen()) {
        KillTimer(kSequenceTimer);
    }
    // The result is copied before the sequence is destroyed, and the copy serves the messages
    // below.
    const SequenceResult result = sequence_->Result();
    sequences_.push_back(result);
    sequence_.reset();
    if (result.verdict == Verdict::Pass) {
        sequencePermille_ = pf::kProgressFull;  // a failed or stopped run shows where it ended
    }
    Say(result.spec.Title() + " on " + AxisLabel(result.spec.slot, result.spec.axis) + ": " +
        std::string(SequenceResult::VerdictName(result.verdict)));
    // Must follow the reset: with sequence_ empty, ShowSequence displays the stored verdict
    // instead of "Running" and UpdateControls enables the start buttons again.
    ShowSequence();
    UpdateControls();
}

void CommissionWindow::ShowSequence() {
    if (!IsWindowOpen()) {
        return;
    }
    SetItemProgress(IDC_SEQ_BAR, sequencePermille_);
    if (sequence_) {
        std::string text = sequence_->ProgressText();
        if (const auto left = sequence_->SecondsLeft(clock_())) {
            // Rounds up, so 3.2 seconds remaining reads as 4 and 0 appears only when no time is
            // left.
            text += ", " + std::to_string(std::lround(std::ceil(*left))) + " s left";
        }
        SetText(IDC_SEQ_PROGRESS, text);  // the bar under it shows the share done
        SetText(IDC_SEQ_VERDICT, "Running");
        SetText(IDC_SEQ_DIAGNOSIS, " ");
        return;
    }
    if (sequences_.empty()) {
        SetText(IDC_SEQ_PROGRESS, " ");
        SetText(IDC_SEQ_VERDICT, " ");
        SetText(IDC_SEQ_DIAGNOSIS, " ");
        return;
    }
    // With nothing running, the latest stored result is shown with the slot and axis it ran on,
    // which may differ from the current choice.
    const SequenceResult& r = sequences_.back();
    SetText(IDC_SEQ_PROGRESS, r.spec.Title() + ", " + AxisLabel(r.spec.slot, r.spec.axis));
    SetText(IDC_SEQ_VERDICT, "Verdict: " + std::string(SequenceResult::VerdictName(r.verdict)));
    SetText(IDC_SEQ_DIAGNOSIS, r.diagnosis.empty() ? " " : r.diagnosis);
}

void CommissionWindow::StopEverything() {
    Halt(false);
}

// Stops whatever runs. Without closing, a sequence that is not yet at rest stays in sequence_ and
// TickSequence polls it until it finishes; with closing, it is recorded and released here. The
// checklist ends at once in both cases.
void CommissionWindow::Halt(bool closing) {
    if (sequence_) {
        // The sequence stops its axis at this poll, and ends once the axis is at rest.
        sequence_->RequestStop();
        sequence_->Poll(clock_());
        // Notes the position before the run ends, so the bar can show where it was stopped.
        FollowSequence();
        if (closing && !sequence_->Finished()) {
            // Nobody polls it any more: it ends here, its axis already told to stop.
            SequenceResult result = sequence_->Result();
            result.verdict = Verdict::Stopped;
            result.diagnosis = "stopped: the window was closed";
            sequences_.push_back(result);
            sequence_.reset();
        } else if (sequence_->Finished()) {
            EndSequence();
        }
    }
    if (ChecklistRunning()) {
        checklist_->Stop();
        KeepChecklist();
        ShowChecklist();
        Say("Checklist stopped");
    }
    if (IsWindowOpen()) {
        UpdateControls();
    }
}

// Needs at least one checklist step or sequence result. A configuration that cannot be loaded
// stops the report, whereas an unusable profile is only written as null.
bool CommissionWindow::WriteReport() {
    technician_ = GetItemText(IDC_TECHNICIAN);
    remarks_ = GetItemText(IDC_REMARKS);
    folder_ = GetItemText(IDC_FOLDER);
    if (steps_.empty() && sequences_.empty()) {
        Say("Nothing to report yet: run the checklist or a sequence first");
        return false;
    }
    ResultsDocument::Facts facts;
    facts.programVersion = version_;
    facts.driverPath = driverPath_;
    if (!driverPath_.empty()) {
        facts.driver = CommissionFacts::Driver(driverPath_);
    }
    facts.modules = CommissionFacts::Modules(driver_, kMostModules);
    facts.date = ResultsDocument::UtcNow();
    facts.technician = technician_;
    facts.remarks = remarks_;
    try {
        const auto config = CommissionFacts::Configuration::Load();
        // In the program the start window sent the file's settings to the modules.
        facts.configuration = CommissionFacts::ConfigurationFacts(
            config, config.document.has_value() && settingsOf_ != nullptr, "");
    } catch (const std::exception& e) {
        Say(std::string("No report: ") + e.what());
        return false;
    }
    const auto profile = Profile();
    facts.profile = profile ? Json::parse(profile->ToJson()) : Json(nullptr);
    const Json doc = ResultsDocument::Build(facts, sequences_, steps_);

    std::string stamp = facts.date;
    // Colons are not allowed in Windows file names, so a time such as 03:04:05 becomes 030405.
    // Both files share this base and differ only in extension.
    std::erase(stamp, ':');
    const std::filesystem::path folder(folder_.empty() ? "." : folder_);
    const std::string base = (folder / ("commissioning-" + stamp)).string();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);  // a failure is reported by the write
    std::string error;
    if (!Report::Write(doc, base + ".html", base + ".json", error)) {
        Say(error);
        return false;
    }
    // Set only after a successful write, so a failed attempt leaves the names of the previous
    // report in place.
    lastHtml_ = base + ".html";
    lastJson_ = base + ".json";
    Say("Report written to " + lastHtml_ + " and " + lastJson_);
    return true;
}

// Must be called after each change in what runs. Loading stays possible during a checklist, as it
// touches only the held sequence. IDC_STOP serves the checklist alone; a sequence is ended through
// IDC_STOP_ALL, which is not disabled here.
void CommissionWindow::UpdateControls() {
    const bool checklist = ChecklistRunning();
    const bool sequence = SequenceRunning();
    const bool idle = !checklist && !sequence && chosen_;
    EnableItem(IDC_AXIS, !checklist && !sequence);
    EnableItem(IDC_START, idle);
    EnableItem(IDC_RUN, idle);
    EnableItem(IDC_LOAD, !sequence);
    EnableItem(IDC_KIND, !sequence);
    EnableItem(IDC_SKIP, checklist);
    EnableItem(IDC_STOP, checklist);
}

void CommissionWindow::OnClicked(int id) {
    switch (id) {
        case IDC_START:
            StartChecklist();
            break;
        case IDC_SKIP:
            if (ChecklistRunning()) {
                checklist_->Skip(NowMs());
                KeepChecklist();
                ShowChecklist();
            }
            break;
        case IDC_STOP:
            if (ChecklistRunning()) {
                checklist_->Stop();
                KeepChecklist();
                ShowChecklist();
                Say("Checklist stopped");
                UpdateControls();
            }
            break;
        case IDC_LOAD:
            LoadSequence();
            break;
        case IDC_SAVE:
            SaveSequence();
            break;
        case IDC_RUN:
            RunSequence();
            break;
        case IDC_WRITE:
            WriteReport();
            break;
        case IDC_TRIP:
            trip_ = GetCheck(IDC_TRIP) == 1;
            break;
        case IDC_STOP_ALL:
            // What runs here ends even where no stop-all key is installed.
            StopEverything();
            pf::FunctionKeys::Invoke(StopAll::kKey, *this);
            break;
        case pf::IDOK:
            break;  // Enter in an edit: the value is taken when it is used
        default:
            pf::ToolWindow::OnClicked(id);
    }
}

void CommissionWindow::OnEditChange(int id) {
    if (id == IDC_TIMEOUT) {
        const std::string text = GetItemText(id);
        double v = 0;
        // Looser than the check in StartChecklist, since the text is still being typed: empty text
        // and values below 1 pass. A value such as 36000 exceeds the limit, so the last accepted
        // timeout is put back.
        if (!text.empty() && (!ParseNumber(text, v) || v < 0 || v > kMaxTimeoutS)) {
            pf::MessageBeep();
            SetItemText(id, std::to_string(timeoutMs_ / 1000));
        }
    } else if (id == IDC_TECHNICIAN) {
        // These texts are stored on each edit so that OnInitDialog can restore them when the
        // window is opened again.
        technician_ = GetItemText(id);
    } else if (id == IDC_REMARKS) {
        remarks_ = GetItemText(id);
    } else if (id == IDC_FOLDER) {
        folder_ = GetItemText(id);
    } else if (id == IDC_SEQ_PATH) {
        path_ = GetItemText(id);
    }
}

void CommissionWindow::OnComboSelChange(int id) {
    if (id == IDC_AXIS) {
        const int i = ComboGetCurSel(IDC_AXIS);
        // The index is checked before use because no item may be selected, as after Choose clears
        // the selection for an unlisted axis.
        if (i >= 0 && static_cast<size_t>(i) < axes_.size()) {
            Choose(axes_[static_cast<size_t>(i)].first, axes_[static_cast<size_t>(i)].second);
        }
    } else if (id == IDC_KIND) {
        const int i = ComboGetCurSel(IDC_KIND);
        if (i >= 0 && static_cast<size_t>(i) < std::size(kKinds)) {
            // A kind chosen starts from its template; Load brings an edited one.
            spec_ = SequenceSpec::Template(kKinds[static_cast<size_t>(i)]);
        }
    }
}

void CommissionWindow::OnTimer(uint32_t timerId) {
    if (timerId == kTickTimer) {
        TickChecklist();
    } else if (timerId == kSequenceTimer) {
        TickSequence();
    }
}

// Writes only on a change, because ShowChecklist runs on every 10 ms tick and would otherwise keep
// rewriting identical text.
void CommissionWindow::SetText(int id, const std::string& text) {
    if (GetItemText(id) != text) {
        SetItemText(id, text);
    }
}

// Messages are dropped while no window is open, so callers can report without checking first.
void CommissionWindow::Say(const std::string& text) {
    if (IsWindowOpen() && status_.IsCreated() && status_.GetPaneText(0) != text) {
        status_.SetPaneText(0, text);
    }
}

}  // namespace pavo
