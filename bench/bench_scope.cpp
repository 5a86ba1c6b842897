// The Motion Scope as the program runs it, over the in-process simulator in virtual time, with
// the followed axes really moving (point-to-point moves back and forth):
// - one sample of three moving axes (the simulator catching up, the driver reads, the ring);
// - the real window's redraw from a full ring of 60 000 samples, every channel of one and of
//   three axes, a ten-minute view 1000 pixels wide;
// - the whole process's CPU time per second of the windows' own timers with the scope open
//   beside Basic Operation, against the same window without the scope;
// - the Basic Operation window's status tick alone while the scope samples beside it.
#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "WindowBench.h"
#include "basic/BasicOpDialog.h"
#include "platform/DialogTemplate.h"
#include "platform/Plot.h"
#include "platform/Screens.h"
#include "platform/testing/PlotProbe.h"
#include "scope/ScopeBuffer.h"
#include "scope/ScopeSampler.h"
#include "scope/ScopeWindow.h"

namespace {

using pavo::BasicOpDialog;
using pavo::bench::SimulatedController;

constexpr uint8_t kSlot = 1;
constexpr uint16_t kAxes[pavo::kScopeAxes] = {1, 2, 4};

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Keeps axes moving: a T-profile move of 100 000 pulses (about 2.6 s), then back again.
class Shuttle {
public:
    Shuttle(pavo::MotionDriver& driver, std::vector<uint16_t> axes)
        : driver_(driver), axes_(std::move(axes)), forward_(axes_.size(), true) {
        for (uint16_t axis : axes_) {
            driver_.kv4mx_servo_on(kSlot, axis, 1, 1);
        }
        Keep();
    }
    // Starts the next move of every axis that is done; false when a call failed.
    bool Keep() {
        bool ok = true;
        for (size_t i = 0; i < axes_.size(); ++i) {
            uint8_t done = 0;
            uint16_t finish = 0;
            ok &= driver_.kv4mx_motion_done(kSlot, axes_[i], &done, &finish) == 0;
            if (done == 1) {
                const int32_t pulses = forward_[i] ? 100000 : -100000;
                ok &= driver_.kv4mx_t_move(kSlot, axes_[i], 10000, 50000, 80000, 80000, pulses,
                                           0) == 0;
                forward_[i] = !forward_[i];
            }
        }
        return ok;
    }

private:
    pavo::MotionDriver& driver_;
    std::vector<uint16_t> axes_;
    std::vector<bool> forward_;
};

void BM_ScopeSample3AxesMoving(benchmark::State& state) {
    SimulatedController controller;
    pavo::MotionDriver& driver = controller.Driver();
    Shuttle shuttle(driver, {1, 2, 4});
    pavo::ScopeSampler sampler(driver);
    pavo::ScopeTargets targets;
    targets.slot = kSlot;
    targets.axes = {1, 2, 4};
    sampler.SetTargets(targets);
    pavo::ScopeBuffer buffer;
    int64_t t = 0;
    int64_t moved = 0;
    for (auto _ : state) {
        pf::VirtualTime::Advance(10);  // the modules move on by one sample period
        buffer.Push(sampler.Read(t += 10000));
        const pavo::AxisReading& x = buffer.Newest().axes[0];
        if (x.done == 1) {
            state.PauseTiming();
            shuttle.Keep();
            state.ResumeTiming();
        }
        moved += x.speed != 0;
    }
    state.counters["moving_share"] =
        static_cast<double>(moved) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    if (sampler.FailedReads() != 0)
        state.SkipWithError("a read failed");
}

constexpr std::string_view kHost = R"({"id": 990, "caption": "Host", "size": [100, 40],
  "controls": []})";

// The scope following the first `axes` axes of the module (X, Y, Z), as beside Basic Operation.
// The scope on the first `axes` axes of the module, as Basic Operation's would be.
std::unique_ptr<pavo::ScopeWindow> MakeScope(SimulatedController& controller, int axes) {
    auto scope = std::make_unique<pavo::ScopeWindow>(
        controller.Driver(), [] { return int64_t(pf::VirtualTime::NowMs()) * 1000; });
    std::array<uint32_t, pavo::WorkTarget::kAxes> targets{};
    for (int i = 0; i < axes; ++i) {
        targets[size_t(i)] = kAxes[i];
    }
    scope->SetTarget(pavo::WorkTarget::OfAxes("Basic Operation", kSlot, targets));
    return scope;
}

int WidenPlot(pavo::ScopeWindow& scope) {
    const pf::Rect plot = scope.GetPlot().Place();
    const pf::Rect frame = pf::Screens::Frame(scope);
    pf::Screens::SetFrame(scope, {frame.left, frame.top, frame.right + 1078 - plot.Width(),
                                  frame.bottom + 600 - plot.Height()});
    pf::ProcessEvents();
    return scope.GetPlot().Place().Width() - 78;
}

// Runs the windows' timers for `ms` of virtual time, keeping the shuttle going once a second;
// with `paint`, the toolkit paints after every `stepMs` as it would between timer events.
void RunFor(uint64_t ms, uint64_t stepMs, bool paint, Shuttle& shuttle,
            const std::function<void()>& keep) {
    for (uint64_t t = 0; t < ms; t += stepMs) {
        pf::VirtualTime::Advance(stepMs);
        if (paint)
            pf::ProcessEvents();
        if ((t + stepMs) % 1000 == 0) {
            shuttle.Keep();
            keep();
        }
    }
}

// The real window's whole redraw (every band, lane, label and line) from its ring, full with
// ten minutes of samples at 10 ms, the plot's time area 1000 pixels wide showing all of it: the
// picture kept from the last paint is forgotten each time, so everything is drawn and read.
void BM_ScopeRedrawFromRing(benchmark::State& state) {
    const int axes = static_cast<int>(state.range(0));
    SimulatedController controller;
    Shuttle shuttle(controller.Driver(), std::vector<uint16_t>(kAxes, kAxes + axes));
    const auto window = MakeScope(controller, axes);
    pavo::ScopeWindow& scope = *window;
    pf::Dialog host(pf::ParseDialogTemplate(kHost, "host"));
    size_t held = 0;
    int timeArea = 0;
    double bytesPerChannelSample = 0;
    pf::RunInNextModal([&](pf::Dialog& d) {
        scope.Open();
        scope.SetItemText(pavo::ScopeWindow::IDC_SPAN, "600");
        RunFor(601000, 1000, false, shuttle, [] {});
        timeArea = WidenPlot(scope);
        pf::Plot& plot = scope.GetPlot();
        held = scope.Buffer().Size();
        bytesPerChannelSample = double(scope.Buffer().MemoryBytes()) /
                                double(scope.Buffer().Capacity() * size_t(pavo::kScopeChannels) *
                                       size_t(pavo::kScopeAxes));
        pf::PlotProbe probe(plot);
        for (auto _ : state) {
            probe.DrawOffscreen(true);
        }
        scope.Close();
        d.EndDialog(pf::IDCANCEL);
    });
    host.DoModal();
    state.counters["samples"] = double(held);
    state.counters["time_px"] = double(timeArea);
    state.counters["bytes_per_channel_sample"] = bytesPerChannelSample;
    if (held != pavo::ScopeBuffer::kDefaultCapacity)
        state.SkipWithError("the ring is not full");
    if (scope.Sampler().FailedReads() != 0)
        state.SkipWithError("a read failed");
}

// The whole process's CPU time per second of virtual time while Basic Operation runs
// point-to-point moves back and forth on X and its status timer ticks (the other followed
// axes moved alike), the toolkit painting after every timer event as the event loop would:
// first `seconds` without the scope, then as long with it open, its ring full (ten minutes of
// samples or as many as the ring holds), following `axes` axes every `period` ms with a view
// of `span` s, its plot 1000 pixels wide. The scope's share is the difference, in percent
// of one core.
void BM_ScopeCpuBesideBasicOp(benchmark::State& state) {
    const int axes = static_cast<int>(state.range(0));
    const auto periodMs = static_cast<uint64_t>(state.range(1));
    const std::string span = std::to_string(state.range(2));
    constexpr uint64_t kSeconds = 20;

    SimulatedController controller;
    controller.Driver().kv4mx_servo_on(kSlot, 1, 1, 1);
    pavo::MotionParams& p = controller.Main().Table().Record(kSlot).motion[0];
    p.driveMode = 0;  // point-to-point, T-profile, 100 000 pulses
    p.outputPulses = 100000;
    Shuttle shuttle(controller.Driver(), std::vector<uint16_t>(kAxes + 1, kAxes + axes));

    BasicOpDialog dlg(kSlot, 1);
    const auto window = MakeScope(controller, axes);
    pavo::ScopeWindow& scope = *window;
    bool forward = true;
    const auto keepX = [&] {
        if (dlg.m_Params.moving != 1) {
            dlg.SendClick(forward ? BasicOpDialog::kButtonForward : BasicOpDialog::kButtonReverse);
            forward = !forward;
        }
    };
    double without = 0, with = 0;
    int timeArea = 0;
    for (auto _ : state) {
        pf::RunInNextModal([&](pf::Dialog&) {
            pf::ProcessEvents();
            keepX();
            RunFor(2000, periodMs, true, shuttle, keepX);  // settled
            double cpu = ProcessCpuSeconds();
            RunFor(kSeconds * 1000, periodMs, true, shuttle, keepX);
            without = ProcessCpuSeconds() - cpu;

            scope.Open();
            scope.SetItemText(pavo::ScopeWindow::IDC_PERIOD, std::to_string(periodMs));
            scope.SetItemText(pavo::ScopeWindow::IDC_SPAN, span);
            const uint64_t fillMs =
                std::min<uint64_t>(601000, pavo::ScopeBuffer::kDefaultCapacity * periodMs + 1000);
            RunFor(fillMs, 1000, false, shuttle, keepX);  // the ring fills, unpainted
            timeArea = WidenPlot(scope);
            RunFor(1000, periodMs, true, shuttle, keepX);
            cpu = ProcessCpuSeconds();
            RunFor(kSeconds * 1000, periodMs, true, shuttle, keepX);
            with = ProcessCpuSeconds() - cpu;
            scope.Close();
            dlg.EndDialog(pf::IDCANCEL);
        });
        dlg.DoModal();
    }
    const double toPercent = 100.0 / double(kSeconds);
    state.counters["window_cpu_percent"] = without * toPercent;
    state.counters["with_scope_cpu_percent"] = with * toPercent;
    state.counters["scope_cpu_percent"] = (with - without) * toPercent;
    state.counters["samples"] = double(scope.Buffer().Size());
    state.counters["time_px"] = double(timeArea);
    if (dlg.m_LastResult != 0)
        state.SkipWithError("a driver call of the window failed");
    if (scope.Sampler().FailedReads() != 0)
        state.SkipWithError("a read failed");
}

void BM_ScopeBesideBasicOpStatusTick(benchmark::State& state) {
    SimulatedController controller;
    controller.Driver().kv4mx_servo_on(kSlot, 1, 1, 1);
    pavo::MotionParams& p = controller.Main().Table().Record(kSlot).motion[0];
    p.driveMode = 1;
    p.startSpeed = 10;
    p.driveSpeed = 100;
    p.accel = 125;

    BasicOpDialog dlg(kSlot, 1);
    const auto window = MakeScope(controller, 1);
    pavo::ScopeWindow& scope = *window;
    int64_t samples = 0;
    pf::RunInNextModal([&](pf::Dialog&) {
        dlg.SendClick(BasicOpDialog::kButtonForward);
        // Half way between two status ticks, so a scope sample never falls on one.
        pf::VirtualTime::Advance(5);
        scope.Open();
        for (auto _ : state) {
            state.PauseTiming();
            if (dlg.m_Params.moving != 1)
                dlg.SendClick(BasicOpDialog::kButtonForward);
            pf::VirtualTime::Advance(BasicOpDialog::kStatusTimerMs - 1);  // scope samples
            state.ResumeTiming();
            pf::VirtualTime::Advance(1);  // the status tick
        }
        samples = static_cast<int64_t>(scope.Buffer().EndSeq());
        scope.Close();
        dlg.EndDialog(pf::IDCANCEL);
    });
    dlg.DoModal();
    state.counters["scope_samples"] = static_cast<double>(samples);
    if (dlg.m_LastResult != 0)
        state.SkipWithError("a driver call of the tick failed");
}

}  // namespace

BENCHMARK(BM_ScopeSample3AxesMoving)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScopeRedrawFromRing)->ArgName("axes")->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScopeCpuBesideBasicOp)
    ->ArgNames({"axes", "period_ms", "span_s"})
    ->Args({1, 10, 20})
    ->Args({3, 10, 600})
    ->Args({3, 1, 600})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScopeBesideBasicOpStatusTick)->Unit(benchmark::kMicrosecond);

PAVO_WINDOW_BENCHMARK_MAIN()
