#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/WorkTarget.h"
#include "platform/Plot.h"
#include "platform/StatusBar.h"
#include "platform/ToolWindow.h"
#include "scope/CaptureTrigger.h"
#include "scope/MoveMeasurements.h"
#include "scope/SampleQueue.h"
#include "scope/SamplingThread.h"
#include "scope/ScopeBuffer.h"
#include "scope/ScopeChannels.h"
#include "scope/ScopeCsv.h"
#include "scope/ScopeReadout.h"
#include "scope/ScopeSampler.h"
#include "scope/ScopeTraces.h"
#include "scope/ScopeTrigger.h"
#include "scope/ScopeView.h"
#include "scope/Settling.h"
#include "scope/StillCapture.h"
#include "scope/TraceChoice.h"

namespace pavo {

class MotionDriver;
class ScopeTriggerWindow;

// The Motion Scope: traces of the target's axes sampled from its own timer with driver reads
// only, in Roll mode (the last seconds scroll by) or capturing the next move, with
// measurements, two time cursors, an XY view for interpolations and export to CSV and PNG.
// A tool window beside the mode windows; it keeps its samples and settings from one mode
// window to the next, and while it is closed.
class ScopeWindow : public pf::ToolWindow {
public:
    using Clock = std::function<int64_t()>;  // microseconds, never decreasing

    enum Id {
        IDC_ROLL = 1201,
        IDC_CAPTURE = 1202,
        IDC_PAUSE = 1204,
        IDC_PERIOD = 1205,
        IDC_SPAN = 1206,
        IDC_FIT = 1207,
        IDC_XY = 1208,
        IDC_EXPORT_CSV = 1209,
        IDC_EXPORT_PNG = 1210,
        IDC_FOLDER = 1211,
        IDC_READOUT = 1212,
        IDC_STOP_ALL = 1213,
        IDC_PERIOD_LABEL = 1214,
        IDC_SPAN_LABEL = 1215,
        IDC_READOUT_GROUP = 1216,
        IDC_FOLDER_LABEL = 1217,
        IDC_BAND_LABEL = 1218,
        IDC_BAND = 1219,
        IDC_TRIGGER = 1220,
        IDC_UNITS = 1221,
        IDC_CHANNELS = 1240,
    };
    // The smallest the user may make it, in dialog units above the status bar: every control
    // still shows, and the window fits a 1280 x 800 screen at twice the usual scale.
    static constexpr int kMinWidth = 250, kMinHeight = 199;
    static constexpr int kTemplate = 170;
    static constexpr uint32_t kSampleTimer = 1;
    static constexpr uint32_t kDisplayTimer = 2;
    static constexpr uint32_t kDisplayMs = 100;
    static constexpr int64_t kPreTriggerUs = 200000;
    static constexpr int64_t kTailUs = 200000;

    ScopeWindow(MotionDriver& driver, Clock clock, size_t capacity = ScopeBuffer::kDefaultCapacity);
    ~ScopeWindow() override;

    // State, for the launcher and for tests.
    bool Capturing() const { return capture_; }
    bool Paused() const { return paused_; }
    bool Frozen() const { return frozen_; }
    uint32_t PeriodMs() const { return periodMs_; }
    const ScopeBuffer& Buffer() const { return buffer_; }
    const ScopeSampler& Sampler() const { return sampler_; }
    const CaptureTrigger& Trigger() const { return trigger_; }
    const WorkTarget& Target() const { return target_; }
    const std::array<MoveMeasurements, kScopeAxes>& Measurements() const { return measured_; }
    // How each axis of the capture settled, into a band of ± BandPulses().
    const std::array<std::optional<Settling>, kScopeAxes>& Settled() const { return settled_; }
    int32_t BandPulses() const { return band_; }
    pf::Plot& GetPlot() { return plot_; }
    std::string StatusText() const { return status_.GetPaneText(0); }
    // The last file exported.
    const std::string& LastExport() const { return lastExport_; }
    // The axes the samples shown are of: the target's, or a capture's kept from an earlier one.
    const WorkTarget& Shown() const { return shown_; }

    // Named in what an export says it came from.
    void SetProgramVersion(std::string version) { version_ = std::move(version); }
    // Samples on a thread of its own on real-time deadlines, so nothing the window does delays
    // a sample, the window taking them in on its display tick; else (a clock that is not the
    // real one) from its own timer. Set before the window opens. The driver is then called
    // from two threads at once.
    void SampleOnThread();
    bool SamplesOnThread() const { return thread_ != nullptr; }

    // What the active window works on, whenever that changes, open or closed. Other axes start
    // their traces afresh; a window that works on no axis leaves the axes as they are (the
    // caption then names that window).
    // A capture on screen is kept, and says what it was of, until the user starts another.
    void SetTarget(const WorkTarget& target);

    // The unit an axis is measured in on the machine: "mm" and pulses per mm.
    struct AxisUnit {
        std::string name;
        double pulsesPerUnit = 1;
    };
    // The machine's unit of axis `axisMask` of module `slot`, when it has one.
    using UnitSource = std::function<std::optional<AxisUnit>(uint8_t slot, uint16_t axisMask)>;
    // Asked when the window opens and the axes change.
    void SetUnits(UnitSource units);
    bool MachineUnits() const { return machineUnits_; }

    // The trigger on any channel, set in the window beside (Trigger...).
    ScopeTriggerWindow& TriggerWindow() { return *triggerWindow_; }
    const ScopeTrigger::Settings& TriggerSettings() const { return triggerSettings_; }
    const ScopeTrigger& AnyTrigger() const { return anyTrigger_; }
    bool Triggering() const { return triggering_; }
    // False, and `error` saying why, when no axis is followed.
    bool ArmTrigger(const ScopeTrigger::Settings& settings, std::string& error);
    void ForceTrigger() { anyTrigger_.Force(); }
    // The longest window the ring holds at the sample period.
    double LongestWindowS() const;
    // "2: 12:01:07, X ALM rises": capture `index` of the trigger's list.
    std::string CaptureName(size_t index) const;
    // Shows capture `index` of the trigger's list on the plot, with its readout.
    void ShowCapture(size_t index);
    std::optional<size_t> ShownCapture() const { return stillShown_ ? stillIndex_ : std::nullopt; }
    // A capture kept apart from the ring is on screen (from the list, or a file).
    bool ShowsStill() const { return stillShown_; }
    const StillCapture& Still() const { return still_; }

    // Capture files: `path` is taken in the export folder unless it is absolute. False, and
    // `error` saying why, for a file that cannot be read or is not one of ours.
    bool OpenCapture(const std::string& path, std::string& error);
    bool ReferenceFromFile(const std::string& path, std::string& error);
    // The capture on screen becomes the reference; false when none is on screen.
    bool SetReference(std::string& error);
    void ClearReference();
    bool HasReference() const { return reference_.Loaded(); }
    const StillCapture& Reference() const { return reference_; }

    // What is drawn of each channel, and the channel list that chooses it (Channels...).
    const TraceChoice& Choice() const { return choice_; }
    ScopeChannels& ChannelList() { return channels_; }
    void OpenChannels();

    // The actions behind the buttons.
    void SetCapture(bool capture);
    void TogglePause();
    void Fit();
    bool ExportCsv();
    bool ExportPng();

protected:
    bool OnInitDialog() override;
    void OnClicked(int id) override;
    void OnEditChange(int id) override;
    void OnTimer(uint32_t timerId) override;
    void OnSize(int width, int height) override;
    void OnDestroy() override;

private:
    void Sample();
    // A sample taken into the ring, and looked at by the capture.
    void Take(const ScopeSample& sample);
    void StartSampling();
    void StopSampling();
    // Takes in what the sampling thread queued.
    void Drain();
    // Starts the traces afresh on the target's axes when they are not the ones shown.
    void FollowTarget();
    void ClearCursors();
    void SetUpTraces();
    // `rolled` when the samples only moved on since the last time (the display tick).
    void UpdateView(bool rolled = false);
    // The trace of `axis`, `channel` drawn as the channel list says.
    void ApplyChoice(int axis, ScopeChannel channel, ScopeTraces::Trace& trace,
                     pf::PlotTrace& plotted) const;
    void ChoiceChanged();
    void MarkScaledRows(std::vector<pf::PlotRow>& rows,
                        const std::vector<pf::PlotTrace>& plotted) const;
    void ShowAxesInChannelList();
    // Each trace fitted into its row over what is in view, when the channel list asks for it.
    void FitTraces();
    // Where each axis of a capture ended its command, reached INP and settled into the band.
    std::vector<pf::PlotMarker> SettlingMarkers() const;
    // The contour error of a plane, for the row under its XY panel.
    static pf::PlotXyPanel::Profile ContourProfile(const ContourError& error);
    void UpdateCaption();
    void UpdateControls();
    void UpdateReadout();
    void MeasureSettling();
    void UpdateXy();
    // The XY panels of `buffer`'s samples [first, end) on the axes `used`, named by `letters`.
    void ShowXy(const ScopeBuffer& buffer, uint64_t first, uint64_t end,
                const std::array<std::string, kScopeAxes>& letters,
                const std::array<bool, kScopeAxes>& used);
    // The axes a capture kept apart has samples of, and whether two of them make a plane.
    std::array<bool, kScopeAxes> StillAxes() const;
    bool StillPlanes() const;
    void ShowStatus();
    std::string ExportPath(const char* extension) const;
    ScopeCsv::About AboutExport(uint64_t firstSeq) const;
    bool Save(const char* extension, const std::string& bytes, const std::string& what);
    // The trigger's part of a sample taken in.
    void ObserveAnyTrigger();
    // Shows the stored capture in still_ (or stops showing it).
    void ShowStill(bool show);
    bool ReadCaptureFile(const std::string& path, StillCapture& into, std::string& error);
    // The traces on screen: the ring's, or the stored capture's.
    const ScopeTraces& ShownTraces() const { return stillShown_ ? still_.Traces() : traces_; }
    // Lays the reference's trigger on the trigger of what is on screen.
    void PlaceReference();
    std::string ReferenceReadout() const;
    void ApplyUnits();
    std::array<double, kScopeAxes> Scales() const;
    // Per scope axis the unit shown: empty for pulses.
    std::array<std::string, kScopeAxes> UnitNames() const;
    // The same with pulses per unit, as the measurements are shown.
    ScopeReadout::Units ReadoutUnits() const;
    const std::array<std::string, kScopeAxes>& ShownLetters() const {
        return stillShown_ ? still_.letters : shown_.letters;
    }
    std::string TriggerModeText() const;
    std::string StillReadout() const;
    ScopeCsv::About AboutStill() const;

    MotionDriver& driver_;
    Clock clock_;
    ScopeBuffer buffer_;
    ScopeSampler sampler_;
    std::unique_ptr<SampleQueue> queue_;
    std::unique_ptr<SamplingThread> thread_;
    int64_t threadOffsetUs_ = 0;  // the thread's time 0 in sample time
    uint64_t droppedSeen_ = 0;
    CaptureTrigger trigger_;
    ScopeTraces traces_;
    pf::Plot plot_;
    pf::StatusBar status_;
    WorkTarget target_;
    WorkTarget shown_;
    std::array<MoveMeasurements, kScopeAxes> measured_{};
    std::array<std::optional<Settling>, kScopeAxes> settled_{};
    std::vector<ScopeReadout::Plane> contours_;  // of the XY view's planes
    TraceChoice choice_;
    ScopeChannels channels_{choice_};

    // Settings, kept while the window is closed.
    bool capture_ = false;
    uint32_t periodMs_ = 10;
    uint32_t spanS_ = 20;
    int32_t band_ = Settling::kDefaultBand;
    bool xy_ = false;
    std::string folder_;

    bool paused_ = false;
    bool frozen_ = false;    // a capture is complete and shown
    bool userView_ = false;  // the user zoomed or panned: the view stays where it was put
    bool fitAll_ = false;    // Fit: everything recorded, growing as samples come
    std::optional<int64_t> startUs_;
    int64_t wallStartUs_ = 0;  // the system clock when sample time 0 was taken
    std::string version_;
    std::string note_;  // the outcome of the last export
    std::string lastExport_;

    // The trigger on any channel, and what it caught.
    ScopeTrigger anyTrigger_;
    ScopeTrigger::Settings triggerSettings_;
    bool triggering_ = false;
    StillCapture still_;
    bool stillShown_ = false;
    std::optional<size_t> stillIndex_;  // in the trigger's list; nothing for a file
    StillCapture reference_;
    ScopeView view_;
    std::unique_ptr<ScopeTriggerWindow> triggerWindow_;
    UnitSource units_;
    std::array<std::optional<AxisUnit>, kScopeAxes> axisUnits_;  // of the axes shown
    bool machineUnits_ = false;
};

}  // namespace pavo
