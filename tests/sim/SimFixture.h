#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/SimHarness.h"

namespace simtest {

constexpr uint8_t kSlot = 1;  // first module of the built-in controller
constexpr uint16_t X = 1, Y = 2, Z = 4, U = 8;

// What an axis reports at one millisecond.
struct Sample {
    int32_t cmd, speed, acc;
};

// The built-in controller opened, with small helpers to read an axis and run the clock.
class SimTest : public ::testing::Test {
protected:
    SimTest() { Open(); }
    explicit SimTest(std::string_view json) : sim_(json) { Open(); }

    void Open() {
        int16_t count = 0;
        if (sim_.Controller().ConfigError().empty()) {
            EXPECT_EQ(0, drv().kv4mx_scan(&count, 0));
            EXPECT_EQ(0, drv().kv4mx_open_all());
        }
    }
    pavo::SimDriver& drv() { return sim_.Driver(); }
    sim::Controller& ctl() { return sim_.Controller(); }
    void Advance(int64_t ms) { sim_.AdvanceMs(ms); }

    // One value out of a reading entry of the driver, which must succeed.
    template <class T>
    T Read(int16_t (pavo::SimDriver::*entry)(uint8_t, uint16_t, T*), uint16_t axis) {
        T v{};
        EXPECT_EQ(0, (drv().*entry)(slot_, axis, &v));
        return v;
    }
    int32_t Cmd(uint16_t axis) { return Read(&pavo::SimDriver::kv4mx_get_cmdcounter, axis); }
    int32_t Enc(uint16_t axis) { return Read(&pavo::SimDriver::kv4mx_get_enccounter, axis); }
    int32_t Speed(uint16_t axis) { return Read(&pavo::SimDriver::kv4mx_get_speed, axis); }
    int32_t Acc(uint16_t axis) { return Read(&pavo::SimDriver::kv4mx_get_acc, axis); }
    bool Done(uint16_t axis, uint16_t* status = nullptr) {
        uint8_t done = 0;
        uint16_t s = 0;
        EXPECT_EQ(0, drv().kv4mx_motion_done(slot_, axis, &done, &s));
        if (status != nullptr) {
            *status = s;
        }
        return done == 1;
    }
    // The machine under the axis: the load's place, the servo's following error.
    int64_t Position(uint16_t axis) {
        int64_t position = 0;
        int32_t error = 0;
        EXPECT_EQ(0, ctl().kv4mx_sim_get_machine(slot_, axis, &position, &error));
        return position;
    }
    int32_t FollowingError(uint16_t axis) {
        int64_t position = 0;
        int32_t error = 0;
        EXPECT_EQ(0, ctl().kv4mx_sim_get_machine(slot_, axis, &position, &error));
        return error;
    }
    uint16_t Inputs(uint16_t axis) { return Read(&pavo::SimDriver::kv4mx_get_di_status, axis); }
    uint16_t Errors(uint16_t axis) { return Read(&pavo::SimDriver::kv4mx_get_error_status, axis); }
    // The finish status once done; 0xFFFF while the axis still moves.
    uint16_t Finish(uint16_t axis) {
        uint16_t s = 0;
        return Done(axis, &s) ? s : 0xFFFF;
    }
    // Runs the clock 1 ms at a time until the axis is done; returns the time taken (ms), or
    // -1 after `limitMs`.
    int64_t RunUntilDone(uint16_t axis, int64_t limitMs = 600000) {
        for (int64_t t = 0; t <= limitMs; ++t) {
            if (Done(axis)) {
                return t;
            }
            Advance(1);
        }
        return -1;
    }
    // Samples the axis every millisecond until it is done (at most `limit` samples).
    std::vector<Sample> Trace(uint16_t axis, size_t limit = 2000000) {
        std::vector<Sample> out;
        while (!Done(axis) && out.size() < limit) {
            out.push_back({Cmd(axis), Speed(axis), Acc(axis)});
            Advance(1);
        }
        return out;
    }
    uint16_t FinishStatus(uint16_t axis) {
        uint16_t s = 0;
        EXPECT_TRUE(Done(axis, &s));
        return s;
    }

    pavo::SimHarness sim_;
    uint8_t slot_ = kSlot;  // the module the helpers read
};

}  // namespace simtest
