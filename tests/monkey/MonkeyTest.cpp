// A long run of random input over the simulated modules: nothing crashes and the invariants
// of the card table, the windows and their status bars hold after every event.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include <unistd.h>

#include "monkey/LoadAnswers.h"
#include "monkey/Monkey.h"
#include "platform/Disk.h"
#include "support/ManualClock.h"
#include "support/PromptsRecorder.h"
#include "support/ScratchDisk.h"
#include "support/SimHarness.h"

namespace pavo {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kDefaultSeed = 20240611;
constexpr int kDefaultEvents = 20000;

// PAVO_MONKEY_SEED picks another run, PAVO_MONKEY_EVENTS another length.
uint32_t FromEnvironment(const char* name, uint32_t fallback) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return fallback;
    }
    return static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
}

class MonkeyTest : public ::testing::Test {
protected:
    ScratchDisk disk;  // the files the Load dialog offers live below it too
};

TEST_F(MonkeyTest, RandomInputAcrossTheFourWindowsKeepsEveryInvariant) {
    const uint32_t seed = FromEnvironment("PAVO_MONKEY_SEED", kDefaultSeed);
    const int events = static_cast<int>(FromEnvironment("PAVO_MONKEY_EVENTS", kDefaultEvents));

    ManualClock clock;
    SimHarness sim;
    sim.Attach();
    PromptsRecorder prompts;
    const LoadAnswers answers(disk.Root() / "files", seed);
    Monkey monkey(sim.Driver(), prompts, clock, answers, seed);
    monkey.Run(events);

    std::string problems;
    for (size_t i = 0; i < monkey.Problems().size() && i < 10; ++i) {
        problems += monkey.Problems()[i] + "\n";
    }
    EXPECT_TRUE(monkey.Problems().empty())
        << "seed " << seed << " (PAVO_MONKEY_SEED=" << seed << " repeats this run)\n"
        << problems << "last events:\n"
        << monkey.Trail();
    EXPECT_EQ(monkey.Events(), events) << "seed " << seed;

    // The run went everywhere it should have: into every window, along the chain, and as far
    // as moves that ended in both windows that move axes.
    const auto& counts = monkey.Counts();
    auto count = [&counts](const std::string& key) {
        const auto it = counts.find(key);
        return it == counts.end() ? 0 : it->second;
    };
    if (monkey.Problems().empty() && events == kDefaultEvents) {
        for (const char* key :
             {"open Axis Configuration", "open Basic Operation", "open Interpolation", "chained",
              "finish Basic Operation", "finish Interpolation", "load well-made", "load foreign",
              "message"}) {
            EXPECT_GT(count(key), 0) << key << ", seed " << seed;
        }
    }
    for (const auto& [key, n] : counts) {
        std::cout << "  " << key << ": " << n << "\n";
    }
}

}  // namespace
}  // namespace pavo
