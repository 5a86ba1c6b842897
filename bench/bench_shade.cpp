// One button background: the generation SetShade runs for a 150 x 45 button.
#include <benchmark/benchmark.h>

#include "controls/IndexedBitmap.h"
#include "controls/ShadeButton.h"
#include "platform/Random.h"

namespace {

void BM_ShadeButtonBackground(benchmark::State& state) {
    const pavo::ShadeButton::RampColors ramp{{128, 128, 128}, {192, 192, 192}, {255, 255, 255}};
    const auto kind = static_cast<int>(state.range(0));
    pavo::IndexedBitmap bitmap;
    pf::SRand(1);
    for (auto _ : state) {
        const bool made =
            pavo::ShadeButton::Generate(bitmap, 150, 45, kind, 8, 5, {55, 55, 255}, ramp, pf::Rand);
        benchmark::DoNotOptimize(made);
        benchmark::DoNotOptimize(bitmap.Bits());
    }
}

}  // namespace

// Kind 4 is what every window uses; 8 (metal, with its strokes) is the costliest.
BENCHMARK(BM_ShadeButtonBackground)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
