/*
 * Samples the motion of the followed axes and shows it as rolling traces, as a capture of the next
 * move or as windows kept by a trigger. Samples come from a window timer, or from a sampling
 * thread through a queue; both ways end in one method that pushes them into the ring buffer and
 * lets the triggers look. The plot, readout and exports then read the ring, or a still capture
 * held apart from it. A few flags (paused, frozen, capturing, triggering, still shown) decide what
 * is taken and drawn, so they are set before the view is updated.
 */
#include "scope/ScopeWindow.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/ConfigFile.h"
#include "core/ErrorText.h"
#include "core/MainDialog.h"
#include "core/Sha256.h"
#include "core/StopAll.h"
#include "platform/App.h"
#include "platform/FunctionKeys.h"
#include "platform/Prompts.h"
#include "platform/WholeFileWriter.h"
#include "scope/CaptureFile.h"
#include "scope/ScopeCsv.h"
#include "scope/ScopeReadout.h"
#include "scope/ScopeTriggerWindow.h"
#include "scope/XyPath.h"

namespace pavo {

namespace {

// Both ends of each range are allowed. OnEditChange replaces a value outside with the nearer end.
constexpr uint32_t kMinPeriodMs = 1, kMaxPeriodMs = 100;
constexpr uint32_t kMinSpanS = 1, kMaxSpanS = 600;
constexpr uint32_t kMinBand = 0, kMaxBand = 1000000;

// The plot's place in the template, dialog units: it takes what the side panel leaves.
constexpr int kPlotLeft = 4, kPlotTop = 4, kPlotRight = 558, kPlotBottom = 363;

// Per target axis: blue, green, red.
constexpr pf::Color kAxisColors[kScopeAxes] = {{25, 80, 200}, {20, 140, 40}, {200, 40, 40}};

// The order is that of the rows built in SetUpTraces and of the unit suffixes in ApplyUnits, which
// are found by index. A row added or moved here has to be changed there too.
enum Row { kPosition, kFollowing, kSpeed, kAcceleration, kSignals };

// A channel without a case of its own lands in the signals row, which is drawn as digital. A new
// channel with a measured value therefore needs a case here.
int RowOf(ScopeChannel c) {
    switch (c) {
        case ScopeChannel::Command:
        case ScopeChannel::Encoder:
            return kPosition;
        case ScopeChannel::FollowingError:
            return kFollowing;
        case ScopeChannel::Speed:
            return kSpeed;
        case ScopeChannel::Acceleration:
            return kAcceleration;
        default:
            return kSignals;
    }
}

// The axis arrays of a target, of the sampler and of the measurements are walked with one index,
// so their lengths must agree.
static_assert(WorkTarget::kAxes == kScopeAxes);

// What the sampler reads for `target`: nothing unless it names an axis.
ScopeTargets SampledAxes(const WorkTarget& target) {
    // The window's name and the letters are left out, so two targets that differ only in those
    // compare equal after this. FollowTarget relies on it to keep the samples.
    ScopeTargets sampled;
    if (target.AnyAxis()) {
        sampled.slot = static_cast<uint8_t>(target.slot);
        for (size_t i = 0; i < kScopeAxes; ++i) {
            sampled.axes[i] = static_cast<uint16_t>(target.axes[i]);
        }
    }
    return sampled;
}

// "Slot 1: X, Y (Interpolation Move)", or nothing for a target without axes.
std::string Describe(const WorkTarget& target) {
    if (!target.AnyAxis()) {
        return "";
    }
    std::string text = "Slot " + std::to_string(target.slot) + ":";
    bool first = true;
    // Letters may have holes: with "X", "" and "Z" in slot 1 the text is "Slot 1: X, Z". The flag
    // flips only once a letter has been written, so no comma leads the list.
    for (const std::string& l : target.letters) {
        if (!l.empty()) {
            text += (first ? " " : ", ") + l;
            first = false;
        }
    }
    if (!target.window.empty()) {
        text += " (" + target.window + ")";
    }
    return text;
}

// Used once, when the first sample time is fixed. Sample times count from that moment, and adding
// wallStartUs_ to one turns it into a date.
int64_t WallMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// "2027-01-04 02:40:11" in local time.
std::string LocalDateTime(int64_t wallUs) {
    // The integer division drops the fraction of a second, as time_t counts whole seconds on this
    // platform.
    const std::time_t t = static_cast<std::time_t>(wallUs / 1000000);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// The about lines a capture file is reopened by.
constexpr const char* kTriggerAtKey = "trigger at (s)";
// Both keys are written by the exports and looked up again by ReadCaptureFile as exact text. With
// other wording, files saved earlier would be read with the current band and without a trigger
// time.
constexpr const char* kBandKey = "settle band (pulses)";
constexpr const char* kValuesInPulses =
    "positions and following error in pulses, speed in PPS, acceleration in PPS/s, whatever "
    "unit the scope showed";

// Six decimals keep each microsecond: 1234567 gives "1.234567", which ReadCaptureFile turns back
// into the same number.
std::string Seconds6(int64_t us) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", double(us) / 1e6);
    return text;
}

// Skips the ten characters of the date and the space after it, so "2027-01-04 02:40:11" leaves
// "02:40:11".
std::string ClockTime(int64_t wallUs) {
    return LocalDateTime(wallUs).substr(11);
}

}  // namespace

ScopeWindow::ScopeWindow(MotionDriver& driver, Clock clock, size_t capacity)
    : pf::ToolWindow(kTemplate),
      driver_(driver),
      clock_(std::move(clock)),
      buffer_(capacity),
      sampler_(driver),
      traces_(buffer_),
      triggerWindow_(std::make_unique<ScopeTriggerWindow>(*this)) {
    // The plot reads through this view for as long as the window lives. ShowStill swaps the traces
    // behind it between the ring and the still capture.
    view_.SetLive(&traces_);
    channels_.onChanged = [this] { ChoiceChanged(); };
    // With HOME unset or empty, exports go to the current directory until the user types a folder.
    const char* home = std::getenv("HOME");
    folder_ = home != nullptr && *home != '\0' ? home : ".";
    // The side panel keeps its size against the right edge; the measurements take the height.
    SetResizable(kMinWidth, kMinHeight);
    for (int id : {IDC_ROLL, IDC_CAPTURE, IDC_PAUSE, IDC_FIT, IDC_XY, IDC_PERIOD_LABEL, IDC_PERIOD,
                   IDC_SPAN_LABEL, IDC_SPAN, IDC_BAND_LABEL, IDC_BAND, IDC_TRIGGER, IDC_UNITS,
                   IDC_CHANNELS}) {
        SetAnchor(id, kRight | kTop);
    }
    // Held to the top and the bottom at once, so these two stretch while the other controls only
    // move.
    SetAnchor(IDC_READOUT_GROUP, kRight | kTop | kBottom);
    SetAnchor(IDC_READOUT, kRight | kTop | kBottom);
    for (int id : {IDC_FOLDER_LABEL, IDC_FOLDER, IDC_EXPORT_CSV, IDC_EXPORT_PNG, IDC_STOP_ALL}) {
        SetAnchor(id, kRight | kBottom);
    }
}

ScopeWindow::~ScopeWindow() {
    thread_.reset();  // no read runs on after the sampler
}

// Switches the window from timer to thread sampling. Nothing is read until the next StartSampling;
// from here on a non-null thread_ is what the other methods test to tell the two ways apart. A
// second call changes nothing.
void ScopeWindow::SampleOnThread() {
    // A few seconds at the shortest period: the display tick, or a stalled one, never fills it.
    constexpr size_t kQueued = 8192;
    if (thread_ == nullptr) {
        // The queue comes first because the thread is built on it.
        queue_ = std::make_unique<SampleQueue>(kQueued);
        thread_ = std::make_unique<SamplingThread>(*queue_);
    }
}

// Starts sampling, or restarts it at the current period. The timer runs on even when paused or
// without an axis, since Sample skips those ticks itself; the thread is not started at all in
// those cases.
void ScopeWindow::StartSampling() {
    if (thread_ == nullptr) {
        SetFineTimer(kSampleTimer, periodMs_);
        return;
    }
    // Stopping also drains the queue, and the samples in it belong to the old offset. They have to
    // be taken before threadOffsetUs_ changes below.
    StopSampling();
    if (!shown_.AnyAxis() || paused_) {
        return;
    }
    const int64_t now = clock_ ? clock_() : 0;
    // Set once and kept through later restarts, so all samples in the ring count from one origin.
    // The wall time is taken at the same moment to pair the two clocks.
    if (!startUs_) {
        startUs_ = now;
        wallStartUs_ = WallMicros();
    }
    // Drain adds this to the thread's own times. With the origin at 5,000,000 and a restart at
    // 8,000,000 the offset is 3,000,000, so a sample the thread stamps 20,000 enters the ring at
    // 3,020,000.
    threadOffsetUs_ = now - *startUs_;
    // The period is passed in microseconds, 10 ms as 10000. The read runs on the sampling thread,
    // which is why FollowTarget stops it before giving the sampler new targets.
    thread_->Start(int64_t(periodMs_) * 1000, [this](int64_t us) { return sampler_.Read(us); });
}

void ScopeWindow::StopSampling() {
    if (thread_ == nullptr) {
        KillTimer(kSampleTimer);
        return;
    }
    // Stop first, then drain: the other way round, samples read in between would stay in the queue
    // and be taken later with another run's offset.
    thread_->Stop();
    Drain();
}

// Moves what the thread has read into the ring, on the window's side, so that the buffer, the
// triggers and the plot are not touched by the sampling thread. Without a queue, in timer mode,
// there is nothing to do.
void ScopeWindow::Drain() {
    if (queue_ == nullptr) {
        return;
    }
    // Dropped is a running total, so a difference from the last value seen means that samples were
    // lost since the previous drain.
    const uint64_t dropped = queue_->Dropped();
    bool gapDue = dropped != droppedSeen_;
    droppedSeen_ = dropped;
    queue_->Drain([&](ScopeSample sample) {
        // An empty ring has no trace to break, so the gap waits until a sample precedes it.
        if (gapDue && !buffer_.Empty()) {
            // Samples the full queue dropped: a break in the traces where they were.
            ScopeSample gap;
            // One period after the newest sample: at 10 ms, a newest time of 1,000,000 puts the
            // gap at 1,010,000. The gap carries no values, only its time.
            gap.timeUs = buffer_.Newest().timeUs + int64_t(periodMs_) * 1000;
            gapDue = false;
            // A gap at or after the coming sample would put the ring's times out of order, so it
            // is left out then. The flag is already cleared, so a drain adds one gap at most.
            if (gap.timeUs < threadOffsetUs_ + sample.timeUs) {
                Take(gap);
            }
        }
        sample.timeUs += threadOffsetUs_;
        Take(sample);
    });
}

// The plot and the status bar are created before the traces, units and view are set, as those
// calls write to them. Sampling starts only once the traces are in place.
bool ScopeWindow::OnInitDialog() {
    SetCheck(IDC_ROLL, capture_ ? 0 : 1);
    SetCheck(IDC_CAPTURE, capture_ ? 1 : 0);
    SetItemText(IDC_PERIOD, std::to_string(periodMs_));
    SetItemText(IDC_SPAN, std::to_string(spanS_));
    SetItemText(IDC_BAND, std::to_string(band_));
    SetItemText(IDC_FOLDER, folder_);
    const pf::Rect place{DluToPixelsX(kPlotLeft), DluToPixelsY(kPlotTop), DluToPixelsX(kPlotRight),
                         DluToPixelsY(kPlotBottom)};
    plot_.Create(*this, place);
    plot_.SetData(&view_);
    // A view the user has moved stays where it is: with userView_ set, UpdateView neither rolls
    // the time axis nor fits a capture until a mode change or Fit clears the flag.
    plot_.onViewChanged = [this] {
        userView_ = true;
        fitAll_ = false;
        UpdateReadout();
    };
    plot_.onCursorsChanged = [this] { UpdateReadout(); };
    status_.Create(*this);
    status_.SetPanes({0});
    status_.SetPaneName(0, "Sampling");
    SetUpTraces();
    ApplyUnits();
    UpdateCaption();
    UpdateControls();
    StartSampling();
    SetTimer(kDisplayTimer, kDisplayMs);
    UpdateView();
    UpdateReadout();
    ShowStatus();
    return true;
}

void ScopeWindow::OnDestroy() {
    StopSampling();  // nothing is sampled while the window is closed
    if (triggerWindow_->IsWindowOpen()) {
        triggerWindow_->Close();
    }
    channels_.Close();  // it chooses for this window only
    // The callbacks update the readout, which is a control of the window being closed, so they are
    // taken away here. OnInitDialog sets them again at the next opening.
    plot_.onViewChanged = nullptr;
    plot_.onCursorsChanged = nullptr;
}

// The margins right of and below the plot are taken from the template and stay constant, so the
// plot gets all the growth. With a right margin of 200 pixels, a window 1000 wide ends the plot at
// 800.
void ScopeWindow::OnSize(int width, int height) {
    const int right = DluToPixelsX(Template().width) - DluToPixelsX(kPlotRight);
    const int bottom = DluToPixelsY(Template().height) - DluToPixelsY(kPlotBottom);
    plot_.Move({DluToPixelsX(kPlotLeft), DluToPixelsY(kPlotTop), width - right, height - bottom});
}

void ScopeWindow::OnClicked(int id) {
    switch (id) {
        case IDC_ROLL:
            SetCapture(false);
            break;
        case IDC_CAPTURE:
            SetCapture(true);
            break;
        case IDC_PAUSE:
            TogglePause();
            break;
        case IDC_FIT:
            Fit();
            break;
        case IDC_XY:
            // Only the wish is stored here. UpdateView draws the path if the axes allow it and the
            // time traces otherwise.
            xy_ = GetCheck(IDC_XY) == 1;
            UpdateView();
            break;
        case IDC_EXPORT_CSV:
            ExportCsv();
            break;
        case IDC_EXPORT_PNG:
            ExportPng();
            break;
        case IDC_STOP_ALL:
            // The button invokes the function key's action instead of stopping anything by itself.
            pf::FunctionKeys::Invoke(StopAll::kKey, *this);
            break;
        case IDC_TRIGGER:
            triggerWindow_->Open();
            break;
        case IDC_UNITS:
            machineUnits_ = GetCheck(IDC_UNITS) == 1;
            // The scales go into the view before the redraw and the readout, both of which read
            // values through it.
            ApplyUnits();
            UpdateView();
            UpdateReadout();
            break;
        case IDC_CHANNELS:
            OpenChannels();
            break;
        case pf::IDOK:
            break;  // Enter in an edit: the edit's value is taken as it is typed
        default:
            pf::ToolWindow::OnClicked(id);
    }
}

// Takes a number as it is typed, without an Enter. Setting the text from code arrives here as
// well, so the method must cope with being entered again and with values that have not changed.
void ScopeWindow::OnEditChange(int id) {
    if (id == IDC_FOLDER) {
        folder_ = GetItemText(IDC_FOLDER);
        return;
    }
    if (id != IDC_PERIOD && id != IDC_SPAN && id != IDC_BAND) {
        return;
    }
    const std::string text = GetItemText(id);
    if (text.empty()) {
        return;  // being typed
    }
    const uint32_t lo = id == IDC_PERIOD ? kMinPeriodMs : id == IDC_SPAN ? kMinSpanS : kMinBand;
    const uint32_t hi = id == IDC_PERIOD ? kMaxPeriodMs : id == IDC_SPAN ? kMaxSpanS : kMaxBand;
    // The largest limit, 1000000, has seven digits; longer text counts as too large without being
    // parsed, which also keeps strtoul from overflowing. A period of "250" exceeds 100, so it
    // beeps and the edit is set to 100; text that is no number parses as 0.
    const unsigned long v = text.size() > 7 ? hi + 1ul : std::strtoul(text.c_str(), nullptr, 10);
    if (v < lo || v > hi) {
        pf::MessageBeep();
        SetItemText(id, std::to_string(v < lo ? lo : hi));  // comes back here in range
        return;
    }
    if (id == IDC_PERIOD) {
        // Restarting only on a real change matters because filling the edit at opening also comes
        // through here.
        if (periodMs_ != v) {
            periodMs_ = static_cast<uint32_t>(v);
            if (IsWindowOpen()) {
                StartSampling();
            }
        }
    } else if (id == IDC_SPAN) {
        spanS_ = static_cast<uint32_t>(v);
        UpdateView();
    } else if (band_ != int32_t(v)) {
        band_ = static_cast<int32_t>(v);
        // The band changes only when an axis counts as settled, so the capture itself stays and
        // just the settling is measured again. This does nothing unless a live capture is frozen.
        MeasureSettling();
        if (stillShown_ && stillIndex_) {
            still_.Remeasure(band_);  // a file keeps the band it was saved with
        }
        UpdateReadout();
    }
    ShowStatus();
}

void ScopeWindow::OnTimer(uint32_t timerId) {
    if (timerId == kSampleTimer) {
        Sample();
    } else if (timerId == kDisplayTimer) {
        // The drain comes before the redraw so that this tick already shows the samples it
        // fetched. In timer mode the queue is absent and the call returns at once.
        Drain();
        UpdateView(true);
        if (!plot_.ShowsXy() && (plot_.Cursor(0) || plot_.Cursor(1)) && !frozen_ && !paused_) {
            UpdateReadout();  // the values under the cursors move on with the samples
        }
        ShowStatus();
    }
}

// Takes what a mode window selects. While a capture is frozen only target_ changes: shown_ keeps
// naming the captured axes, and the readout says which axes Run will follow.
void ScopeWindow::SetTarget(const WorkTarget& target) {
    if (!target.choosesAxes) {
        target_.window = target.window;  // the same axes go on beside it
    } else {
        target_ = target;
    }
    if (!frozen_) {
        FollowTarget();
        ApplyUnits();
    }
    UpdateCaption();
    UpdateControls();
    UpdateReadout();
}

// Makes shown_ what target_ asks for. The same slot and axes keep their samples and only take over
// the names; other axes clear the ring, the measurements and the cursors.
void ScopeWindow::FollowTarget() {
    if (SampledAxes(target_) == SampledAxes(shown_)) {
        shown_ = target_;
        return;
    }
    // Other axes: their traces start afresh.
    const bool threadRuns = thread_ != nullptr && thread_->Running();
    if (threadRuns) {
        StopSampling();  // the sampler is set only while no read runs
    }
    shown_ = target_;
    sampler_.SetTargets(SampledAxes(shown_));
    // The failure count in the status bar is then about the new axes alone.
    sampler_.ResetFailures();
    buffer_.Clear();
    measured_ = {};
    settled_ = {};
    frozen_ = false;
    if (capture_) {
        // Armed after the ring is cleared, so that the capture cannot start from samples of the
        // old axes.
        trigger_.Arm(buffer_, kPreTriggerUs, kTailUs);
    }
    anyTrigger_.AxesChanged(buffer_);  // no edge between the old axes' last sample and the new
    ClearCursors();
    SetUpTraces();
    if (IsWindowOpen()) {
        // The thread was stopped above, or never started for want of an axis, so it is started
        // here. The timer needs nothing, as it runs all the time the window is open.
        if (thread_ != nullptr) {
            StartSampling();
        }
        UpdateView();
    }
}

void ScopeWindow::ClearCursors() {
    plot_.SetCursor(0, std::nullopt);
    plot_.SetCursor(1, std::nullopt);
}

// One tick of timer sampling: reads the axes directly and hands the sample on without a queue. The
// thread's samples reach Take by way of Drain instead.
void ScopeWindow::Sample() {
    if (!shown_.AnyAxis() || paused_ || frozen_) {
        return;
    }
    const int64_t now = clock_ ? clock_() : 0;
    // The same origin as in StartSampling, fixed here when the timer takes the first sample.
    if (!startUs_) {
        startUs_ = now;
        wallStartUs_ = WallMicros();
    }
    Take(sampler_.Read(now - *startUs_));
}

// The one way into the ring for both kinds of sampling. A sample is pushed first, because the
// triggers look at the buffer and not at the sample.
void ScopeWindow::Take(const ScopeSample& sample) {
    if (paused_ || frozen_) {
        return;  // taken as the thread went on
    }
    buffer_.Push(sample);
    if (capture_ && trigger_.Observe(buffer_)) {
        // Observe also reports steps before the end, which only refresh the readout. Once the
        // capture is complete, frozen_ makes this method turn away further samples, so the ring
        // cannot overwrite the move.
        if (trigger_.Captured()) {
            frozen_ = true;
            for (int i = 0; i < kScopeAxes; ++i) {
                // Axis number 0 marks an unused place, which gets an empty measurement rather than
                // one of meaningless samples.
                measured_[size_t(i)] =
                    shown_.axes[size_t(i)] == 0 ? MoveMeasurements{} : trigger_.Measured(i);
            }
            // Needs frozen_ and measured_ as set above: it returns early when not frozen and skips
            // axes without a valid move.
            MeasureSettling();
            ClearCursors();  // they were placed on other samples
            // With both flags cleared and frozen_ set, UpdateView fits the whole capture into the
            // plot.
            userView_ = false;
            fitAll_ = false;
            UpdateView();
            UpdateControls();
        }
        UpdateReadout();
    }
    // SetCapture and ArmTrigger each clear the other's flag, so a sample feeds one of the two
    // triggers and not both.
    if (triggering_) {
        ObserveAnyTrigger();
    }
}

// Builds two lists in step: what each trace reads, for traces_, and how it looks, for the plot.
// The k-th entry of one must belong to the k-th of the other, so a channel is skipped in both or
// in neither.
void ScopeWindow::SetUpTraces() {
    // Every channel the driver reads is a whole number.
    std::vector<pf::PlotRow> rows = {
        {"Position", "pulses", false, 3, true}, {"Following error", "pulses", false, 2, true},
        {"Speed", "PPS", false, 3, true},       {"Acceleration", "PPS/s", false, 2, true},
        {"Signals", "", true, 1, false},
    };
    std::vector<pf::PlotTrace> plotted;
    std::vector<ScopeTraces::Trace> traces;
    for (int i = 0; i < kScopeAxes; ++i) {
        if (shown_.axes[size_t(i)] == 0) {
            continue;
        }
        const std::string& label = shown_.letters[size_t(i)];
        for (int c = 0; c < kScopeChannels; ++c) {
            const auto channel = static_cast<ScopeChannel>(c);
            if (!choice_.Shown(i, channel)) {
                continue;
            }
            traces.push_back({i, channel});
            pf::PlotTrace t;
            t.name = label + " " + std::string(ChannelInfo(channel).name);
            t.color = kAxisColors[i];
            t.row = RowOf(channel);
            t.dashed = channel == ScopeChannel::Encoder;
            // Works on the entry just pushed, so the push has to come first. It writes to both
            // lists: the scale to the data, the note to the look.
            ApplyChoice(i, channel, traces.back(), t);
            plotted.push_back(std::move(t));
        }
    }
    traces_.SetTraces(std::move(traces));
    // Must run while both lists are still here, as they are moved into the plot just below.
    MarkScaledRows(rows, plotted);
    plot_.SetRows(std::move(rows));
    plot_.SetTraces(std::move(plotted));
    // Comes after SetTraces, since it reads the plot's list back and appends the reference's
    // copies to it.
    PlaceReference();
    ShowAxesInChannelList();
}

void ScopeWindow::MarkScaledRows(std::vector<pf::PlotRow>& rows,
                                 const std::vector<pf::PlotTrace>& plotted) const {
    // A value axis that no longer reads true says so: "Speed (PPS; X speed ×0.01)".
    for (size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].digital) {
            continue;
        }
        // Under auto scale a row has no common unit any more, whatever the single traces' notes
        // say, so the notes are not gathered.
        if (choice_.autoScale) {
            rows[r].unit = "each trace normalised 0..1";
            rows[r].integral = false;
            continue;
        }
        std::string scaled;
        // Gathers the legend text of each trace in this row that has a note. Two scaled traces in
        // the position row give "pulses; " followed by both, with a comma between.
        for (const pf::PlotTrace& t : plotted) {
            if (t.row == int(r) && !t.note.empty()) {
                scaled += (scaled.empty() ? "" : ", ") + pf::LegendText(t);
            }
        }
        if (!scaled.empty()) {
            rows[r].unit += "; " + scaled;
            rows[r].integral = false;  // a scaled whole number need not be one
        }
    }
}

// The data trace gets the numbers and the plotted one the note that tells the user of them, so a
// scaled trace is always labelled as such.
void ScopeWindow::ApplyChoice(int axis, ScopeChannel channel, ScopeTraces::Trace& trace,
                              pf::PlotTrace& plotted) const {
    const TraceChoice::Channel& chosen = choice_.At(axis, channel);
    trace.scale = chosen.scale;
    trace.offset = chosen.offset;
    plotted.note = choice_.Note(axis, channel);
}

void ScopeWindow::ShowAxesInChannelList() {
    std::array<std::string, kScopeAxes> letters;
    std::array<pf::Color, kScopeAxes> colors{};
    for (size_t i = 0; i < kScopeAxes; ++i) {
        // An empty letter marks a place without an axis. Its colour is passed all the same, so the
        // colours keep their places.
        letters[i] = shown_.axes[i] != 0 ? shown_.letters[i] : std::string();
        colors[i] = kAxisColors[i];
    }
    channels_.SetAxes(letters, colors);
}

void ScopeWindow::OpenChannels() {
    ShowAxesInChannelList();
    channels_.Open();
}

void ScopeWindow::ChoiceChanged() {
    SetUpTraces();
    if (IsWindowOpen()) {
        UpdateView();
        UpdateReadout();
    }
}

// Fits each trace to the samples in view, so it has to follow any change of the range or of the
// time view. Without auto scale it removes an earlier fit.
void ScopeWindow::FitTraces() {
    if (!choice_.autoScale || traces_.Count() == 0) {
        traces_.Unfit();
        return;
    }
    const auto a = traces_.IndexAt(plot_.ViewStart());
    const auto b = traces_.IndexAt(plot_.ViewEnd());
    // The end is exclusive, hence the plus one: a view from sample 120 to 480 fits 120 up to 481.
    // When no sample is found at the right edge the range is empty.
    traces_.FitEach(a ? *a : 0, b ? *b + 1 : 0);
}

// Marks where each captured axis ended its command and where it settled. Rolling traces get none,
// because the results belong to one frozen move.
std::vector<pf::PlotMarker> ScopeWindow::SettlingMarkers() const {
    std::vector<pf::PlotMarker> markers;
    if (!frozen_) {
        return markers;
    }
    for (size_t i = 0; i < kScopeAxes; ++i) {
        if (!settled_[i] || !settled_[i]->valid) {
            continue;
        }
        const Settling& s = *settled_[i];
        // The settling times count from the end of the command, so they are added to it in
        // seconds. A command ending at 2,500,000 with INP 0.040 s later puts that mark at 2.54.
        const double end = double(s.commandEndUs) / 1e6;
        const std::string& letter = shown_.letters[i];
        markers.push_back({end, letter + " cmd end", kAxisColors[i]});
        if (s.inpS) {
            markers.push_back({end + *s.inpS, letter + " INP", kAxisColors[i]});
        }
        if (s.bandS) {
            markers.push_back({end + *s.bandS, letter + " in band", kAxisColors[i]});
        }
    }
    return markers;
}

// Turns the deviation from the ideal path into a small plot beside the XY path. An invalid error
// gives an empty profile without a title.
pf::PlotXyPanel::Profile ScopeWindow::ContourProfile(const ContourError& error) {
    pf::PlotXyPanel::Profile profile;
    if (!error.valid) {
        return profile;
    }
    char text[96];
    std::snprintf(text, sizeof text, "contour error (%s): peak %.1f, RMS %.1f pulses",
                  error.ofEncoders ? "encoders" : "command", error.peak, error.rms);
    profile.title = text;
    // The position along the path is an angle for an arc and a length for a line, so the axis
    // label has to follow the kind of path.
    profile.along = error.arc ? "degrees turned" : "pulses along the line";
    profile.points.reserve(error.profile.size());
    for (const ContourError::Point& p : error.profile) {
        profile.points.push_back({p.along, p.error});
    }
    return profile;
}

// Brings the plot in line with the flags: a still capture first, then the live XY path, then the
// live time traces. The argument tells that only new samples have arrived, which allows the
// cheaper ways out below.
void ScopeWindow::UpdateView(bool rolled) {
    if (stillShown_) {
        if (rolled) {
            return;  // new samples go to the ring; the capture on screen is as it was
        }
        // A kept capture stands still: the whole of it, unless the user zoomed.
        plot_.SetMarkers({});  // those of the live capture are not of this one
        if (xy_ && StillPlanes()) {
            const ScopeBuffer& b = still_.Buffer();
            ShowXy(b, b.FirstSeq(), b.EndSeq(), still_.letters, StillAxes());
            plot_.Refresh();
            UpdateReadout();  // the planes' contour errors
            return;
        }
        plot_.SetXyPanels({});
        // A zoom made by the user survives the redraw; ShowStill clears the flag when another
        // capture comes on screen.
        if (!userView_) {
            plot_.Fit();
        }
        plot_.Refresh();
        return;
    }
    // The traces' range holds in the XY view too: exports and cursors read it.
    if (frozen_) {
        traces_.SetRange(trigger_.StartSeq(), trigger_.EndSeq());
    } else {
        // The widest range stands for whatever the ring holds at the moment, so it needs no update
        // as samples come and go.
        traces_.SetRange(0, UINT64_MAX);
    }
    if (xy_ && shown_.interpolation) {
        UpdateXy();
        plot_.Refresh();
        if (plot_.ShowsXy()) {
            UpdateReadout();  // the contour error as the path grows
        }
        return;
    }
    plot_.SetXyPanels({});
    // A cursor on samples the ring no longer holds would read nothing.
    if (traces_.Count() == 0) {
        ClearCursors();
    } else {
        const double first = traces_.Time(0), last = traces_.Time(traces_.Count() - 1);
        for (int k = 0; k < 2; ++k) {
            const auto t = plot_.Cursor(k);
            if (t && (*t < first || *t > last)) {
                plot_.SetCursor(k, std::nullopt);
            }
        }
    }
    // Fit holds on while rolling: fitAll_ stays set, so every tick fits all samples in the ring
    // until the user moves the view or the mode changes.
    if (fitAll_ || (frozen_ && !userView_)) {
        plot_.Fit();
    } else if (!userView_ && !buffer_.Empty()) {
        // Rolling keeps the newest sample at the right edge: with it at 42.5 s and a span of 10 s,
        // the view runs from 32.5 to 42.5.
        const double end = double(buffer_.Newest().timeUs) / 1e6;
        plot_.SetTimeView(end - spanS_, end);
    }
    // After the time view is settled, because the fit looks only at the samples inside it.
    FitTraces();
    plot_.SetMarkers(SettlingMarkers());
    if (rolled && !choice_.autoScale) {
        plot_.RefreshAppended();  // what the plot summed up of the samples still held stays
    } else {
        plot_.Refresh();  // fitted traces change their values as the view moves
    }
}

// A capture from a file brings letters but no axis numbers, so a non-empty letter is what marks an
// axis as used.
std::array<bool, kScopeAxes> ScopeWindow::StillAxes() const {
    std::array<bool, kScopeAxes> used{};
    for (size_t i = 0; i < kScopeAxes; ++i) {
        used[i] = !still_.letters[i].empty();
    }
    return used;
}

bool ScopeWindow::StillPlanes() const {
    return stillShown_ && !XyPath::Planes(StillAxes()).empty();
}

// Chooses the samples of the live path: the captured move when frozen, otherwise the last roll
// span. The range is half-open, from first up to but not including end.
void ScopeWindow::UpdateXy() {
    uint64_t first = buffer_.FirstSeq(), end = buffer_.EndSeq();
    if (frozen_) {
        first = trigger_.StartSeq();
        end = trigger_.EndSeq();
    } else if (!buffer_.Empty()) {
        // A span of 10 s goes back 10,000,000 microseconds from the newest sample.
        first = XyPath::FirstSince(buffer_, buffer_.Newest().timeUs - int64_t(spanS_) * 1000000);
    }
    std::array<bool, kScopeAxes> used{};
    for (size_t i = 0; i < kScopeAxes; ++i) {
        used[i] = shown_.axes[i] != 0;
    }
    ShowXy(buffer_, first, end, shown_.letters, used);
}

// Draws one panel for each pair of used axes and keeps the contour errors in contours_, from which
// UpdateReadout writes them. The list is rebuilt at each call so that it matches the panels on
// screen.
void ScopeWindow::ShowXy(const ScopeBuffer& buffer, uint64_t first, uint64_t end,
                         const std::array<std::string, kScopeAxes>& letters,
                         const std::array<bool, kScopeAxes>& used) {
    std::vector<pf::PlotXyPanel> panels;
    contours_.clear();
    for (auto [a, b] : XyPath::Planes(used)) {
        const XyPath path = XyPath::Build(buffer, first, end, a, b);
        contours_.push_back(
            {letters[size_t(a)] + " / " + letters[size_t(b)], ContourError::Of(path)});
        pf::PlotXyPanel panel;
        panel.xLabel = letters[size_t(a)];
        panel.yLabel = letters[size_t(b)];
        panel.title = panel.xLabel + " / " + panel.yLabel + " (command" +
                      (path.encoder.empty() ? "" : ", encoder dashed orange") + ")";
        for (const auto& p : path.command)
            panel.path.push_back({p.x, p.y});
        for (const auto& p : path.encoder)
            panel.second.push_back({p.x, p.y});
        if (path.start)
            panel.start = pf::PlotXyPanel::Point{path.start->x, path.start->y};
        if (path.finish)
            panel.finish = pf::PlotXyPanel::Point{path.finish->x, path.finish->y};
        if (path.centre)
            panel.centre = pf::PlotXyPanel::Point{path.centre->x, path.centre->y};
        // Reads the error pushed for this same plane at the top of the loop.
        panel.profile = ContourProfile(contours_.back().error);
        panels.push_back(std::move(panel));
    }
    plot_.SetXyPanels(std::move(panels));
}

// Names target_, the axes selected now, and not shown_. While a capture is frozen the two can
// differ, and the readout names the captured axes.
void ScopeWindow::UpdateCaption() {
    const std::string target = Describe(target_);
    std::string caption = "Motion Scope - " + (target.empty() ? "no axis selected" : target);
    if (stillShown_) {
        caption += " - showing " + still_.what;
    }
    SetWindowText(caption);
}

void ScopeWindow::UpdateControls() {
    // With the trigger on, neither Roll nor Capture is marked, as the window is in a third mode.
    SetCheck(IDC_ROLL, capture_ || triggering_ ? 0 : 1);
    SetCheck(IDC_CAPTURE, capture_ ? 1 : 0);
    // The button reads "Run" in each state that a click would leave for live sampling, matching
    // the branches of TogglePause.
    SetItemText(IDC_PAUSE, paused_ || frozen_ || stillShown_ ? "Run" : "Pause");
    // A capture kept apart may be of two or three axes whatever the window beside does.
    const bool planes = shown_.interpolation || StillPlanes();
    EnableItem(IDC_XY, planes);
    // The box is cleared while no plane can be drawn, but xy_ keeps the user's choice and it comes
    // back with suitable axes.
    SetCheck(IDC_XY, xy_ && planes ? 1 : 0);
}

// Goes to roll or to capture of the next move, from any state: it ends the trigger, a still
// capture, a freeze and a pause, then drops the old results. ArmTrigger and TogglePause use it as
// their reset too.
void ScopeWindow::SetCapture(bool capture) {
    capture_ = capture;
    triggering_ = false;  // the trigger keeps its captures, listed until it is armed again
    anyTrigger_.Stop();
    ShowStill(false);
    // Cleared before FollowTarget, which may now take over axes selected while the capture stood
    // still.
    frozen_ = false;
    // Remembered because a pause has stopped the thread, and paused_ must be false before
    // StartSampling, which refuses to start otherwise. If FollowTarget has already started the
    // thread, the second start stops it first.
    const bool wasPaused = paused_;
    paused_ = false;
    FollowTarget();
    if (wasPaused && thread_ != nullptr && IsWindowOpen()) {
        StartSampling();
    }
    ClearCursors();
    measured_ = {};
    settled_ = {};
    userView_ = false;
    fitAll_ = false;
    if (capture) {
        trigger_.Arm(buffer_, kPreTriggerUs, kTailUs);
    } else {
        trigger_.Disarm();
    }
    UpdateControls();
    UpdateView();
    UpdateReadout();
}

// One button with three uses: it leaves a still capture, or leaves a frozen move and waits for the
// next, or else pauses and resumes.
void ScopeWindow::TogglePause() {
    if (stillShown_) {
        // Run after a kept capture: back to the live traces, the trigger armed again if done.
        ShowStill(false);
        std::string error;
        // A trigger that has used up its captures is armed again with the same settings; one still
        // waiting is left alone, so its list stays.
        if (triggering_ && !anyTrigger_.Armed()) {
            ArmTrigger(triggerSettings_, error);
        }
        UpdateControls();
        UpdateReadout();
        return;
    }
    if (frozen_) {
        SetCapture(true);  // Run after a capture: wait for the next move
        return;
    }
    // Stopped before paused_ is set: the stop drains the queue through Take, which throws samples
    // away once the flag is on.
    if (thread_ != nullptr && IsWindowOpen() && !paused_) {
        StopSampling();  // no reads while paused; what was read before is kept
    }
    paused_ = !paused_;
    // Started after the flag is cleared, as StartSampling does nothing while paused.
    if (thread_ != nullptr && IsWindowOpen() && !paused_) {
        StartSampling();
    }
    if (!paused_) {
        FollowTarget();
    }
    UpdateControls();
    ShowStatus();
}

void ScopeWindow::Fit() {
    userView_ = false;
    // Stays set, so a rolling view keeps showing the whole ring until the user zooms or changes
    // the mode.
    fitAll_ = true;
    UpdateView();
    UpdateReadout();
}

// Puts the whole text together anew from the current state: the mode, the capture's measurements,
// then contour errors or cursor values, and the reference last.
void ScopeWindow::UpdateReadout() {
    const CaptureTrigger::State state = trigger_.GetState();
    std::string text = triggering_ ? TriggerModeText()
                                   : ScopeReadout::Mode(capture_, spanS_, state,
                                                        state == CaptureTrigger::State::Captured &&
                                                            trigger_.StartLost(buffer_));
    if (stillShown_) {
        text += StillReadout();
    } else if (frozen_) {
        // The ring may have overwritten the start of a long capture. The date is then that of the
        // oldest sample still held.
        const uint64_t start = std::max(trigger_.StartSeq(), buffer_.FirstSeq());
        std::string of = "Of " + Describe(shown_);
        if (buffer_.Holds(start)) {
            of += ", " + LocalDateTime(wallStartUs_ + buffer_.BySeq(start).timeUs);
        }
        of += ".";
        // Other axes were selected while the capture was frozen, so the text says what pressing
        // Run will switch to.
        if (SampledAxes(shown_) != SampledAxes(target_)) {
            const std::string now = Describe(target_);
            of += " Run follows " + (now.empty() ? std::string("no axis") : now) + ".";
        }
        text += of + "\n";
        text +=
            ScopeReadout::Measurements(measured_, shown_.letters, settled_, band_, ReadoutUnits());
    }
    if (plot_.ShowsXy()) {
        text += ScopeReadout::Contours(contours_);
    } else if (view_.Reference() != nullptr || machineUnits_) {
        text += ScopeReadout::Compared(plot_.Cursor(0), plot_.Cursor(1), ShownTraces(), view_,
                                       ShownLetters(), UnitNames());
    } else {
        text +=
            ScopeReadout::Cursors(plot_.Cursor(0), plot_.Cursor(1), ShownTraces(), ShownLetters());
    }
    text += ReferenceReadout();
    // This runs at many display ticks, so the control is written only when the text has changed.
    if (GetItemText(IDC_READOUT) != text) {
        SetItemText(IDC_READOUT, text);
    }
}

void ScopeWindow::MeasureSettling() {
    // Cleared before the check, so that results of an earlier capture do not outlive it.
    settled_ = {};
    if (!frozen_) {
        return;
    }
    for (int i = 0; i < kScopeAxes; ++i) {
        if (measured_[size_t(i)].valid) {
            settled_[size_t(i)] =
                Settling::Measure(buffer_, i, trigger_.StartSeq(), trigger_.EndSeq(), band_);
        }
    }
    plot_.SetMarkers(SettlingMarkers());
    plot_.Refresh();
}

void ScopeWindow::ShowStatus() {
    std::string text;
    if (!target_.AnyAxis()) {
        text = "No axis to follow";
    } else {
        // Pause is named before capture when both hold. A usual text is "Sampling every 10 ms,
        // 5000 samples; no failed reads".
        text = (paused_   ? "Paused"
                : frozen_ ? "Captured"
                          : "Sampling") +
               std::string(" every ") + std::to_string(periodMs_) + " ms, " +
               std::to_string(buffer_.Size()) + " samples; ";
        const uint64_t failed = sampler_.FailedReads();
        if (failed == 0) {
            text += "no failed reads";
        } else {
            const std::string_view name = ErrorText::Name(sampler_.LastFailure());
            text += std::to_string(failed) + " failed reads, the last " +
                    std::string(sampler_.LastFailedRead()) + " " +
                    std::to_string(sampler_.LastFailure()) +
                    (name.empty() ? std::string() : " " + std::string(name));
        }
        if (thread_ != nullptr) {
            // Adds the periods the thread did not keep to the samples the full queue refused, as
            // both leave gaps in the traces.
            const uint64_t missed = thread_->Missed() + queue_->Dropped();
            if (missed != 0) {
                text += "; " + std::to_string(missed) + " missed slots (gaps)";
            }
        }
    }
    if (!note_.empty()) {
        text += "  |  " + note_;
    }
    if (status_.GetPaneText(0) != text) {
        status_.SetPaneText(0, text);
    }
}

// Makes a name from the local time, such as scope-20270104-024011.csv. The folder may not exist
// yet, in which case the first name is free.
std::string ScopeWindow::ExportPath(const char* extension) const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "scope-%Y%m%d-%H%M%S", &local);
    const std::filesystem::path folder(folder_.empty() ? "." : folder_);
    std::filesystem::path path = folder / (std::string(stamp) + extension);
    std::error_code ec;
    // A second export within the same second gets "-2" before the extension, the next "-3", and so
    // on up to "-999".
    for (int n = 2; std::filesystem::exists(path, ec) && n < 1000; ++n) {
        path = folder / (std::string(stamp) + "-" + std::to_string(n) + extension);
    }
    return path.string();
}

// Shared by both exports. The result goes to note_ for the status bar either way, but lastExport_
// changes only after a write that succeeded.
bool ScopeWindow::Save(const char* extension, const std::string& bytes, const std::string& what) {
    std::error_code ec;
    if (!folder_.empty()) {
        std::filesystem::create_directories(folder_, ec);  // a failure is reported by the save
    }
    const std::string path = ExportPath(extension);
    std::string error;
    // Whole or not at all: a failed export leaves nothing half-written, and nothing of its own.
    if (!pf::WholeFileWriter::WriteWhole(path, bytes, error,
                                         pf::WholeFileWriter::Paths::HostOnly)) {
        note_ = "Export failed: " + error;
        ShowStatus();
        return false;
    }
    lastExport_ = path;
    note_ = "Saved " + what + " to " + path;
    ShowStatus();
    return true;
}

// Exports what is on screen: a still capture, a frozen move, the path's span or the time view. For
// the ring this comes down to a half-open range of sequence numbers.
bool ScopeWindow::ExportCsv() {
    if (stillShown_) {
        return Save(".csv",
                    ScopeCsv::Write(still_.Buffer(), still_.Buffer().FirstSeq(),
                                    still_.Buffer().EndSeq(), still_.letters, AboutStill()),
                    std::to_string(still_.Buffer().Size()) + " samples");
    }
    uint64_t first = buffer_.FirstSeq(), end = buffer_.EndSeq();
    if (frozen_) {
        // Cut to what the ring still holds, since the first samples of a capture may have been
        // overwritten.
        first = std::max(first, trigger_.StartSeq());
        end = std::min(end, trigger_.EndSeq());
    } else if (plot_.ShowsXy()) {
        // The path in view: the roll span's samples.
        if (!buffer_.Empty()) {
            first =
                XyPath::FirstSince(buffer_, buffer_.Newest().timeUs - int64_t(spanS_) * 1000000);
        }
    } else {
        // What is in view.
        traces_.SetRange(0, UINT64_MAX);
        // Indexes count from the oldest sample held, so its sequence number is added. With the
        // ring starting at 10000 and a view of 250 to 749, samples 10250 up to 10750 are written,
        // 500 in all. No sample at the right edge gives an empty range, reported below.
        const auto a = traces_.IndexAt(plot_.ViewStart());
        const auto b = traces_.IndexAt(plot_.ViewEnd());
        first = a ? first + *a : first;
        end = b ? buffer_.FirstSeq() + *b + 1 : first;
    }
    if (first >= end) {
        note_ = "Export failed: there are no samples to export";
        ShowStatus();
        return false;
    }
    return Save(".csv", ScopeCsv::Write(buffer_, first, end, shown_.letters, AboutExport(first)),
                std::to_string(end - first) + " samples");
}

// Collects the lines that tell a reader where the samples came from. The caller must pass a
// sequence number the ring still holds, as its time becomes the capture start.
ScopeCsv::About ScopeWindow::AboutExport(uint64_t firstSeq) const {
    std::string axes;
    for (size_t i = 0; i < kScopeAxes; ++i) {
        if (shown_.axes[i] != 0) {
            axes += (axes.empty() ? "" : ", ") + shown_.letters[i] + " (axis " +
                    std::to_string(shown_.axes[i]) + ")";
        }
    }
    std::string mode = capture_ ? "capture armed, not yet triggered" : "roll";
    std::optional<int64_t> triggerUs;
    if (frozen_) {
        mode = "capture of the next move: from " + std::to_string(kPreTriggerUs / 1000) +
               " ms before DRV rose to " + std::to_string(kTailUs / 1000) +
               " ms after the move was done";
        // The trigger's sample may have left the ring; the file then goes without a trigger time.
        if (buffer_.Holds(trigger_.TriggerSeq())) {
            triggerUs = buffer_.BySeq(trigger_.TriggerSeq()).timeUs;
        }
    } else if (triggering_) {
        mode = "trigger armed, not triggered in these samples: " +
               ScopeTrigger::Describe(triggerSettings_, shown_.letters);
    }
    ScopeCsv::About about = {
        {"program",
         "kv4mx Pavo " + (version_.empty() ? std::string("(version unknown)") : version_)},
        {"module slot", std::to_string(shown_.slot)},
        {"axes", axes},
        {"sample period (ms)", std::to_string(periodMs_)},
        {"trigger", mode},
        {"capture start", LocalDateTime(wallStartUs_ + buffer_.BySeq(firstSeq).timeUs)},
    };
    // Counted from the first exported sample: a trigger at 3,200,000 in an export that starts at
    // 2,700,000 is written as 0.500000.
    if (triggerUs) {
        about.push_back({kTriggerAtKey, Seconds6(*triggerUs - buffer_.BySeq(firstSeq).timeUs)});
    }
    about.push_back({kBandKey, std::to_string(band_)});
    about.push_back({"values", kValuesInPulses});
    if (!shown_.window.empty()) {
        about.push_back({"window", shown_.window});
    }
    // The settings the modules ran with, as Save Config would write them now.
    pf::App* app = pf::App::Instance();
    // Without an application, or with another kind of main window, the configuration line is left
    // out and the export goes on.
    if (const auto* main =
            app != nullptr ? dynamic_cast<MainDialog*>(app->GetMainWnd()) : nullptr) {
        // The hash is over the encoded configuration, so exports made under the same settings
        // carry the same line and can be told from others.
        const ConfigFile::Image image = ConfigFile::Encode(main->Table(), main->Table().Slots());
        about.push_back({"configuration sha256",
                         Sha256::Hex(std::string_view(reinterpret_cast<const char*>(image.data()),
                                                      image.size()))});
    }
    return about;
}

bool ScopeWindow::ExportPng() {
    std::string bytes;
    // The picture says what it is: the caption, the traces' legend and the measurements.
    if (!plot_.RenderPng(bytes, GetWindowText(), GetItemText(IDC_READOUT))) {
        note_ = "Export failed: the picture could not be rendered";
        ShowStatus();
        return false;
    }
    return Save(".png", bytes, "the picture");
}

void ScopeWindow::SetUnits(UnitSource units) {
    units_ = std::move(units);
    // While closed, the source is only stored; OnInitDialog applies it when the window opens.
    if (IsWindowOpen()) {
        ApplyUnits();
        UpdateView();
        UpdateReadout();
    }
}

std::array<std::string, kScopeAxes> ScopeWindow::UnitNames() const {
    std::array<std::string, kScopeAxes> names;
    // With machine units off the loop does not run, so all names stay empty, which the readout and
    // ApplyUnits take as pulses.
    for (size_t i = 0; i < kScopeAxes && machineUnits_; ++i) {
        if (axisUnits_[i]) {
            names[i] = axisUnits_[i]->name;
        }
    }
    return names;
}

std::array<double, kScopeAxes> ScopeWindow::Scales() const {
    // One pulse per unit leaves values as they are, for axes without a unit and for all axes when
    // machine units are off.
    std::array<double, kScopeAxes> scales{1, 1, 1};
    for (size_t i = 0; i < kScopeAxes && machineUnits_; ++i) {
        if (axisUnits_[i]) {
            scales[i] = axisUnits_[i]->pulsesPerUnit;
        }
    }
    return scales;
}

ScopeReadout::Units ScopeWindow::ReadoutUnits() const {
    ScopeReadout::Units units;
    const auto names = UnitNames();
    const auto scales = Scales();
    for (size_t i = 0; i < kScopeAxes; ++i) {
        units[i] = {names[i], scales[i]};
    }
    return units;
}

// Looks up each followed axis's unit, then sets the scales and the names of the value axes to
// match. The lookup also runs while the window is closed, but the controls and the plot are
// touched only when it is open.
void ScopeWindow::ApplyUnits() {
    // Asked once here, not at every redraw: the source may read a file.
    bool any = false;
    for (size_t i = 0; i < kScopeAxes; ++i) {
        axisUnits_[i].reset();
        if (units_ && shown_.axes[i] != 0) {
            const auto u = units_(uint8_t(shown_.slot), uint16_t(shown_.axes[i]));
            // A unit is accepted only with a name and a positive scale, because values are
            // converted by it. One called "pulses" would change nothing, so it does not enable the
            // box.
            if (u && u->pulsesPerUnit > 0 && !u->name.empty() && u->name != "pulses") {
                axisUnits_[i] = u;
                any = true;
            }
        }
    }
    if (!IsWindowOpen()) {
        return;
    }
    EnableItem(IDC_UNITS, any);
    SetCheck(IDC_UNITS, machineUnits_ ? 1 : 0);
    const auto names = UnitNames();
    view_.SetScales(Scales());
    // The value axes name the unit when every axis drawn has the same one.
    std::string unit;
    bool same = true, first = true;
    for (size_t i = 0; i < kScopeAxes; ++i) {
        if (shown_.axes[i] != 0) {
            // The first axis sets the unit and the others must equal it: mm, mm and mm agree,
            // while mm, mm and deg give "mixed units". Axes that all lack a unit agree too, on an
            // empty name, and show pulses.
            same = same && (first || unit == names[i]);
            unit = names[i];
            first = false;
        }
    }
    std::vector<pf::PlotRow> rows = plot_.Rows();
    const char* suffixes[] = {"", "", "/s", "/s\u00b2"};
    const char* pulses[] = {"pulses", "pulses", "PPS", "PPS/s"};
    // By row index, so mm gives mm, mm, mm/s and mm/s². The signals row, the fifth, has no unit
    // and is left out.
    for (size_t r = 0; r < 4 && r < rows.size(); ++r) {
        const bool units = same && !unit.empty();
        rows[r].unit = units ? unit + suffixes[r] : (same ? pulses[r] : "mixed units");
        // Only plain pulses are whole numbers; a converted value has decimals to show.
        rows[r].integral = !units && same;
    }
    plot_.SetRows(std::move(rows));
}

std::string ScopeWindow::TriggerModeText() const {
    const size_t n = anyTrigger_.Captures().size();
    std::string text =
        "Trigger: " + ScopeTrigger::Describe(triggerSettings_, shown_.letters) + ".\n";
    // Asked before Armed, so that a window being recorded is not described as still waiting.
    if (anyTrigger_.Recording()) {
        text += "Triggered, recording the window...\n";
    } else if (anyTrigger_.Armed()) {
        text += "Armed, waiting.\n";
    } else {
        text += "Done (Run arms it again).\n";
    }
    if (n != 0) {
        text += std::to_string(n) + (n == 1 ? " capture" : " captures") +
                " kept (Trigger... lists them).\n";
    }
    return text;
}

std::string ScopeWindow::StillReadout() const {
    std::string text = "Of " + still_.what + ".\n";
    // Only a file brings about lines. ShowCapture clears them for a capture of the trigger's list,
    // so nothing is added for those.
    for (const auto& [key, value] : still_.about) {
        if (key == "axes" || key == "sample period (ms)" || key == "trigger" ||
            key == "capture start" || key == kBandKey) {
            text += key + ": " + value + "\n";
        }
    }
    // A file states the band its settling was measured with, which goes before the one set in the
    // window now.
    int32_t band = band_;
    for (const auto& [key, value] : still_.about) {
        if (key == kBandKey) {
            band = std::atoi(value.c_str());
        }
    }
    // A capture of the list is of the axes followed, in their units; a file's axes may be others.
    return text + ScopeReadout::Measurements(still_.Measured(), still_.letters, still_.Settled(),
                                             stillIndex_ ? band_ : band,
                                             stillIndex_ ? ReadoutUnits() : ScopeReadout::Units{});
}

ScopeCsv::About ScopeWindow::AboutStill() const {
    if (!stillIndex_) {
        return still_.about;  // a file says again what it said
    }
    const ScopeTrigger::Capture& c = anyTrigger_.Captures()[*stillIndex_];
    // Starts from the lines for the live ring, which share the axes, period and settings, and then
    // replaces those that differ for this capture.
    ScopeCsv::About about = AboutExport(buffer_.FirstSeq());
    for (auto& [key, value] : about) {
        if (key == "trigger") {
            value = (c.forced ? "forced; set to " : "") +
                    ScopeTrigger::Describe(triggerSettings_, shown_.letters);
        } else if (key == "capture start") {
            value = LocalDateTime(wallStartUs_ + c.samples.front().timeUs);
        }
    }
    // Removed first, so that the key occurs once and with this capture's own time.
    std::erase_if(about, [](const auto& kv) { return kv.first == kTriggerAtKey; });
    about.push_back({kTriggerAtKey, Seconds6(c.triggerUs - c.samples.front().timeUs)});
    return about;
}

double ScopeWindow::LongestWindowS() const {
    // Half of what the ring holds at the present period: 60000 samples at 10 ms last 600 s, so the
    // answer is 300.
    return double(buffer_.Capacity()) * periodMs_ / 1000.0 / 2;
}

bool ScopeWindow::ArmTrigger(const ScopeTrigger::Settings& settings, std::string& error) {
    if (!shown_.AnyAxis()) {
        error = "The scope follows no axis: choose one in a mode window first.";
        return false;
    }
    if (capture_ || paused_ || frozen_) {
        // Must come before the lines below, because SetCapture clears triggering_ and stops the
        // trigger.
        SetCapture(false);  // the trigger takes over from Capture next move; sampling runs
    }
    triggerSettings_ = settings;
    triggering_ = true;
    capture_ = false;
    anyTrigger_.Arm(buffer_, settings);
    ShowStill(false);
    // ShowStill returns early when no still capture was on screen, so the index is dropped here in
    // any case. It would point into the list of the previous arming.
    stillIndex_.reset();
    UpdateControls();
    UpdateReadout();
    return true;
}

void ScopeWindow::ObserveAnyTrigger() {
    const size_t before = anyTrigger_.Captures().size();
    if (!anyTrigger_.Observe(buffer_)) {
        return;
    }
    const size_t n = anyTrigger_.Captures().size();
    // A new capture with an unchanged count means that every older one has moved down by one. In a
    // full list of 10, the capture shown at index 4 is then at 3, while the one at index 0 is gone
    // and the newest takes its place on screen.
    const bool dropped = n == before;  // the list was full: its oldest went
    // The newest goes on screen, unless the user is looking at an older one or at a file.
    if (!stillShown_ ||
        (stillIndex_ && (*stillIndex_ + 1 == before || (dropped && *stillIndex_ == 0)))) {
        ShowCapture(n - 1);
    } else if (stillIndex_ && dropped) {
        --*stillIndex_;
    }
    triggerWindow_->Refresh();
}

// Numbered from one for the user, for example "3: 02:40:11 (forced), 1200 samples". An index past
// the end gives an empty name.
std::string ScopeWindow::CaptureName(size_t index) const {
    const auto& list = anyTrigger_.Captures();
    if (index >= list.size()) {
        return "";
    }
    const ScopeTrigger::Capture& c = list[index];
    return std::to_string(index + 1) + ": " + ClockTime(wallStartUs_ + c.triggerUs) +
           (c.forced ? " (forced)" : "") + ", " + std::to_string(c.samples.size()) + " samples";
}

void ScopeWindow::ShowCapture(size_t index) {
    const auto& list = anyTrigger_.Captures();
    if (index >= list.size()) {
        return;
    }
    const ScopeTrigger::Capture& c = list[index];
    still_.Load(c.samples, band_, c.triggerUs);
    still_.letters = shown_.letters;
    // Left empty on purpose of the readout and the export: AboutStill builds the lines for a list
    // capture when they are needed.
    still_.about.clear();
    still_.what = "capture " + std::to_string(index + 1) + " of " + std::to_string(list.size()) +
                  ", " + Describe(shown_) + ", triggered " +
                  LocalDateTime(wallStartUs_ + c.triggerUs) + (c.forced ? " (forced)" : "");
    // Set before ShowStill, whose readout uses the index to choose the window's band and units
    // over a file's.
    stillIndex_ = index;
    ShowStill(true);
}

// Puts the still capture on screen or takes it off, and resets what belonged to the samples shown
// before. Sampling into the ring is not affected.
void ScopeWindow::ShowStill(bool show) {
    // Nothing to leave, so the user's zoom and cursors on the live traces are kept.
    if (!show && !stillShown_) {
        return;
    }
    stillShown_ = show && still_.Loaded();
    if (!stillShown_) {
        stillIndex_.reset();
    }
    // ShownTraces follows stillShown_, so the flag has to be settled first.
    view_.SetLive(&ShownTraces());
    still_.Traces().SetTraces(traces_.Traces());
    ClearCursors();  // they were placed on other samples
    userView_ = false;
    fitAll_ = false;
    PlaceReference();
    if (IsWindowOpen()) {
        UpdateCaption();
        UpdateControls();
        UpdateView();
        UpdateReadout();
    }
}

// Reads a saved capture for OpenCapture or for a reference. The target is written only after every
// check has passed, so a failure leaves the capture held before as it was.
bool ScopeWindow::ReadCaptureFile(const std::string& path, StillCapture& into, std::string& error) {
    if (path.empty()) {
        error = "Type a capture file's name (in the export folder) or its path.";
        return false;
    }
    std::filesystem::path full(path);
    if (full.is_relative()) {
        full = std::filesystem::path(folder_.empty() ? "." : folder_) / full;
    }
    std::ifstream in(full, std::ios::binary);
    std::stringstream bytes;
    // An empty file fails here too, since inserting no characters sets the stream's fail bit.
    if (!in || !(bytes << in.rdbuf())) {
        error = "Cannot read " + full.string() + ".";
        return false;
    }
    std::string why;
    const auto file = CaptureFile::Read(bytes.str(), why);
    if (!file || file->samples.empty()) {
        error = full.string() +
                " is no capture of the scope: " + (file ? std::string("it has no samples") : why) +
                ".";
        return false;
    }
    int32_t band = band_;
    if (const auto b = file->About(kBandKey)) {
        band = std::atoi(b->c_str());
    }
    std::optional<int64_t> triggerUs;
    if (const auto t = file->About(kTriggerAtKey)) {
        // Rounded, because a decimal such as 0.29 has no exact binary form and cutting it off
        // could lose a microsecond.
        triggerUs = std::llround(std::atof(t->c_str()) * 1e6);
    }
    into.Load(file->samples, band, triggerUs);
    into.letters = file->labels;
    into.about = file->about;
    into.what = "the file " + full.string();
    return true;
}

bool ScopeWindow::OpenCapture(const std::string& path, std::string& error) {
    if (!ReadCaptureFile(path, still_, error)) {
        return false;
    }
    // No index means the capture is a file: it keeps its own band and about lines and is not tied
    // to the trigger's list.
    stillIndex_.reset();
    still_.Traces().SetTraces(traces_.Traces());
    stillShown_ = false;
    ShowStill(true);
    return true;
}

bool ScopeWindow::ReferenceFromFile(const std::string& path, std::string& error) {
    if (!ReadCaptureFile(path, reference_, error)) {
        return false;
    }
    // Rebuilding the traces ends in PlaceReference, which brings the new reference into the plot.
    SetUpTraces();
    UpdateView();
    UpdateReadout();
    return true;
}

// Keeps the capture on screen as the reference. The samples are gathered into a list of their own,
// because the ring moves on and the still capture may be replaced.
bool ScopeWindow::SetReference(std::string& error) {
    std::vector<ScopeSample> samples;
    std::optional<int64_t> triggerUs;
    std::string what;
    if (stillShown_) {
        samples = still_.Samples();
        triggerUs = still_.TriggerUs();
        what = still_.what;
    } else if (frozen_) {
        for (uint64_t q = std::max(trigger_.StartSeq(), buffer_.FirstSeq());
             q < std::min(trigger_.EndSeq(), buffer_.EndSeq()); ++q) {
            samples.push_back(buffer_.BySeq(q));
        }
        if (buffer_.Holds(trigger_.TriggerSeq())) {
            triggerUs = buffer_.BySeq(trigger_.TriggerSeq()).timeUs;
        }
        what = "the move captured " + LocalDateTime(wallStartUs_ + (triggerUs ? *triggerUs : 0));
    }
    // Reached with an empty list when the traces are rolling, as only a still or frozen capture
    // supplies samples.
    if (samples.empty()) {
        error = "There is no capture on screen to set as the reference.";
        return false;
    }
    const auto letters = ShownLetters();
    reference_.Load(samples, band_, triggerUs);
    reference_.letters = letters;
    reference_.what = what;
    SetUpTraces();
    UpdateView();
    UpdateReadout();
    return true;
}

void ScopeWindow::ClearReference() {
    reference_.Clear();
    SetUpTraces();
    UpdateView();
    UpdateReadout();
}

// Draws the reference under a capture with both triggers at the same time. It may be called again
// at any change, as it first strips the copies it added before.
void ScopeWindow::PlaceReference() {
    // Only the live traces first; the reference's copies follow them.
    std::vector<pf::PlotTrace> list = plot_.Traces();
    // The live traces come first in the plot's list: four of them with four copies are cut back to
    // four.
    list.resize(std::min(list.size(), traces_.Traces().size()));
    reference_.Traces().SetTraces(traces_.Traces());
    still_.Traces().SetTraces(traces_.Traces());
    // Under a capture, its trigger on the capture's trigger.
    std::optional<int64_t> liveTriggerUs;
    if (stillShown_) {
        liveTriggerUs = still_.TriggerUs();
    } else if (frozen_ && buffer_.Holds(trigger_.TriggerSeq())) {
        liveTriggerUs = buffer_.BySeq(trigger_.TriggerSeq()).timeUs;
    }
    // Two captures can be laid together only by their triggers, so rolling traces, or a capture
    // whose trigger has left the ring, show no reference.
    if (!reference_.Loaded() || !liveTriggerUs) {
        view_.SetReference(nullptr, 0);
        plot_.SetTraces(std::move(list));
        return;
    }
    // The shift in seconds: a live trigger at 5,200,000 and the reference's at 1,200,000 move the
    // reference by 4.0.
    view_.SetReference(&reference_.Traces(), double(*liveTriggerUs - reference_.TriggerUs()) / 1e6);
    const size_t live = list.size();
    // The count is fixed beforehand because the list grows in the loop. Each entry is copied
    // before the push, which may move the list's memory.
    for (size_t k = 0; k < live; ++k) {
        // The first axis's blue of 25, 80, 200 becomes 140, 167, 227 in its copy.
        pf::PlotTrace t = list[k];
        t.name += " (reference)";
        // Dimmer: halfway to white, under the live trace drawn after it in the same colour.
        t.color = {uint8_t((t.color.r + 255) / 2), uint8_t((t.color.g + 255) / 2),
                   uint8_t((t.color.b + 255) / 2)};
        t.dashed = true;
        list.push_back(std::move(t));
    }
    plot_.SetTraces(std::move(list));
}

// Says that a reference is held even when it is not drawn, so that rolling traces do not look as
// if it had been lost.
std::string ScopeWindow::ReferenceReadout() const {
    if (!reference_.Loaded()) {
        return "";
    }
    return "\nReference: " + reference_.what +
           (view_.Reference() != nullptr ? " (dimmer, dashed; triggers laid together).\n"
                                         : " (drawn under a capture).\n");
}

}  // namespace pavo
