// The four windows opened and closed in a chain, two thousand times over the simulated
// modules: whatever a window allocates is given back when it closes, so the heap in use after
// the last chain is where it stood after the first hundred.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of the bytes its allocator has handed out and not taken back
// (GCC ships the runtime but not the header that declares it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include "app/AppModeWindows.h"
#include "basic/BasicOpDialog.h"
#include "config/ConfigDialog.h"
#include "core/MainDialog.h"
#include "core/PavoApp.h"
#include "hardening/StartWindowRun.h"
#include "interp/InterpDialog.h"
#include "platform/EventLoop.h"
#include "support/ManualClock.h"
#include "support/PromptsRecorder.h"
#include "support/ScratchDisk.h"
#include "support/SimHarness.h"

namespace pavo {
namespace {

constexpr int kOpenConfig = 1000;
constexpr int kChains = 2000;
constexpr int kWarmUpChains = 100;
constexpr std::size_t kAllowedGrowth = 1024 * 1024;

// Bytes the program holds on the heap now: the sanitizers' own allocator's count when it is
// theirs, the C library's otherwise.
std::size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

class HeapChainTest : public ::testing::Test {
protected:
    void SetUp() override { sim.Attach(); }

    // The next mode window ticks a few times, as a technician would watch it, then is left
    // with `leaveWith`.
    void NextWindow(int leaveWith, uint32_t tickMs) {
        pf::RunInNextModal([this, leaveWith, tickMs](pf::Dialog& d) {
            opened.push_back(d.GetWindowText());
            clock.Advance(tickMs * 3);
            d.SendClick(leaveWith);
        });
    }

    // The start window, then every mode window along the chain and back to the start window,
    // which closes.
    void OneChain() {
        RunStartWindow(app, [&](MainDialog& main) {
            NextWindow(pf::IDOK, 100);  // "To Basic Operation"
            main.SendClick(kOpenConfig);
            NextWindow(pf::IDOK, BasicOpDialog::kStatusTimerMs);  // "To Config"
            clock.Advance(MainDialog::kChainTimerMs);
            NextWindow(ConfigDialog::kToInterp, 100);
            clock.Advance(MainDialog::kChainTimerMs);
            NextWindow(pf::IDOK, InterpDialog::kStatusTimerMs);  // "To Config"
            clock.Advance(MainDialog::kChainTimerMs);
            NextWindow(pf::IDCANCEL, 100);  // "Return"
            clock.Advance(MainDialog::kChainTimerMs);
        });
    }

    ManualClock clock;
    SimHarness sim;
    PromptsRecorder prompts;
    AppModeWindows windows;
    PavoApp app{sim.Driver(), &windows};
    ScratchDisk disk;
    std::vector<std::string> opened;
};

TEST_F(HeapChainTest, TwoThousandChainsOfEveryWindowGiveBackWhatTheyTake) {
    const std::vector<std::string> chain = {"Axis Configuration", "Basic Operation",
                                            "Axis Configuration", "Interpolation Move",
                                            "Axis Configuration"};
    std::size_t afterWarmUp = 0;
    for (int i = 0; i < kChains; ++i) {
        opened.clear();
        OneChain();
        ASSERT_EQ(opened, chain) << "chain " << i;
        if (i + 1 == kWarmUpChains) {
            afterWarmUp = HeapInUse();
        }
    }
    const std::size_t atEnd = HeapInUse();
    const std::size_t grown = atEnd > afterWarmUp ? atEnd - afterWarmUp : 0;
    EXPECT_LE(grown, kAllowedGrowth) << "after " << kWarmUpChains << " chains: " << afterWarmUp
                                     << " bytes; after " << kChains << ": " << atEnd;
    EXPECT_TRUE(prompts.Texts().empty());
}

}  // namespace
}  // namespace pavo
