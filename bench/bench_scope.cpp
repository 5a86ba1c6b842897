// The Motion Scope: one sample of three moving axes (driver reads and the ring buffer), a
// full redraw of four traces of 60 000 samples 1000 pixels wide, and the Basic Operation
// window's status tick while the scope samples beside it every 10 ms.
#include <cmath>
#include <vector>

#include "WindowBench.h"
#include "basic/BasicOpDialog.h"
#include "platform/DialogTemplate.h"
#include "platform/Plot.h"
#include "platform/testing/PlotProbe.h"
#include "scope/ScopeBuffer.h"
#include "scope/ScopeSampler.h"
#include "scope/ScopeWindow.h"

namespace {

using pavo::bench::SimulatedController;

constexpr uint8_t kSlot = 1;

void BM_ScopeSample3Axes(benchmark::State& state) {
    SimulatedController controller;
    pavo::MotionDriver& driver = controller.Driver();
    for (uint16_t axis : {1, 2, 4}) {
        driver.kv4mx_servo_on(kSlot, axis, 1, 1);
        driver.kv4mx_velocity_move(kSlot, axis, 10, 1000, 1000, 0);
    }
    pavo::ScopeSampler sampler(driver);
    pavo::ScopeTargets targets;
    targets.slot = kSlot;
    targets.axes = {1, 2, 4};
    sampler.SetTargets(targets);
    pavo::ScopeBuffer buffer;
    int64_t t = 0;
    for (auto _ : state) {
        buffer.Push(sampler.Read(t += 10000));
    }
    if (sampler.FailedReads() != 0)
        state.SkipWithError("a read failed");
}

// Four traces of 60 000 samples: two ramps with noise, a sine, a step signal.
class Traces : public pf::PlotData {
public:
    static constexpr size_t kSamples = 60000;
    Traces() : v_(4, std::vector<double>(kSamples)) {
        for (size_t i = 0; i < kSamples; ++i) {
            v_[0][i] = double(i) * 3 + double(i % 7);
            v_[1][i] = double(i) * 3 - double(i % 5);
            v_[2][i] = 40000 * std::sin(double(i) / 900);
            v_[3][i] = (i / 2000) % 2;
        }
    }
    size_t Count() const override { return kSamples; }
    double Time(size_t i) const override { return double(i) * 0.01; }
    double Value(int trace, size_t i) const override { return v_[size_t(trace)][i]; }

private:
    std::vector<std::vector<double>> v_;
};

constexpr std::string_view kHost = R"({"id": 990, "caption": "Plot", "size": [700, 400],
  "controls": []})";

void BM_ScopeRedraw4x60000(benchmark::State& state) {
    Traces data;
    pf::Dialog host(pf::ParseDialogTemplate(kHost, "host"));
    pf::Plot plot;
    pf::RunInNextModal([&](pf::Dialog& d) {
        plot.Create(d, {0, 0, 1000 + 78, 600});  // the time area is 1000 px wide
        plot.SetRows({{"Position", "pulses", false, 2},
                      {"Speed", "PPS", false, 1},
                      {"Signals", "", true, 1}});
        plot.SetTraces({{"command", {25, 80, 200}, 0, false},
                        {"encoder", {25, 80, 200}, 0, true},
                        {"speed", {20, 140, 40}, 1, false},
                        {"DRV", {200, 40, 40}, 2, false}});
        plot.SetData(&data);
        plot.Fit();
        pf::PlotProbe probe(plot);
        for (auto _ : state) {
            probe.DrawOffscreen();
        }
        d.EndDialog(pf::IDCANCEL);
    });
    host.DoModal();
}

void BM_ScopeBesideBasicOpStatusTick(benchmark::State& state) {
    SimulatedController controller;
    controller.Driver().kv4mx_servo_on(kSlot, 1, 1, 1);
    pavo::MotionParams& p = controller.Main().Table().Record(kSlot).motion[0];
    p.driveMode = 1;
    p.startSpeed = 10;
    p.driveSpeed = 100;
    p.accel = 125;

    pavo::BasicOpDialog dlg(kSlot, 1);
    pavo::ScopeWindow scope(controller.Driver(),
                            [] { return int64_t(pf::VirtualTime::NowMs()) * 1000; });
    scope.SetTarget(pavo::WorkTarget::OfAxes("Basic Operation", kSlot, {1, 0, 0}));
    int64_t samples = 0;
    pf::RunInNextModal([&](pf::Dialog&) {
        dlg.SendClick(pavo::BasicOpDialog::kButtonForward);
        // Half way between two status ticks, so a scope sample never falls on one.
        pf::VirtualTime::Advance(5);
        scope.Open();
        for (auto _ : state) {
            state.PauseTiming();
            if (dlg.m_Params.moving != 1)
                dlg.SendClick(pavo::BasicOpDialog::kButtonForward);
            pf::VirtualTime::Advance(pavo::BasicOpDialog::kStatusTimerMs - 1);  // scope samples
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

BENCHMARK(BM_ScopeSample3Axes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScopeRedraw4x60000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScopeBesideBasicOpStatusTick)->Unit(benchmark::kMicrosecond);

PAVO_WINDOW_BENCHMARK_MAIN()
