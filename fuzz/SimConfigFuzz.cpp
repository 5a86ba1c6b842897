// libFuzzer target: any byte string as the simulated controller's file. The reader either
// refuses it with one line naming the file, or yields a controller whose modules keep the
// rules the simulator relies on; that controller must then open and answer its entries.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string_view>

#include "sim/Controller.h"
#include "sim/ManualClock.h"
#include "sim/SimConfig.h"

namespace {

// Aborts instead of returning a failure, because libFuzzer records a crash together with the input
// that caused it. Unlike assert, it still checks in builds with NDEBUG.
void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

void CheckModules(const sim::SimConfig& c) {
    Check(c.modules.size() <= 8, "at most 8 modules");
    std::set<int> slots, ids;
    for (const auto& m : c.modules) {
        Check(m.slot <= 7, "slot 0..7");
        Check(slots.insert(m.slot).second, "each slot once");
        Check(ids.insert(m.cardId).second, "each card id once");
        for (const auto& a : m.axes) {
            Check(a.minSpeed >= 1 && a.minSpeed <= a.maxSpeed && a.maxSpeed <= 4000000, "speeds");
            Check(a.minAcc >= 1 && a.minAcc <= a.maxAcc, "accelerations");
            Check(a.minJerk >= 1 && a.minJerk <= a.maxJerk, "jerks");
            // Strict, unlike the regions below: two equal limits fail, while a region may be a
            // single position.
            Check(a.limitMinus < a.limitPlus, "limits ordered");
            Check(a.nearHomeLow <= a.nearHomeHigh && a.homeLow <= a.homeHigh, "regions ordered");
            Check(a.indexEvery >= 1, "index spacing");
            const sim::AxisFaults& f = a.faults;
            Check(f.encoderRatioPpm >= 1 && f.encoderRatioPpm <= 100000000, "gearing");
            // No input may be stuck both ways, and only bits 1 to 8 may be set. With stuckActive
            // 0x06 and stuckInactive 0x04 the masks share 0x04 and fail; 0x0200 in either one
            // fails the second test.
            Check((f.stuckActive & f.stuckInactive) == 0 &&
                      ((f.stuckActive | f.stuckInactive) & ~0x01FE) == 0,
                  "stuck inputs");
            Check(f.backlash >= 0 && f.homeJitter >= 0 && f.alarmFollowingError >= 0, "faults");
            Check(f.stallSharePpm >= 0 && f.stallSharePpm <= 1000000, "stall share");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    sim::SimConfig config = sim::SimConfig::FromJson(text, "fuzz.json");
    if (!config.error.empty()) {
        Check(config.error.starts_with("fuzz.json: "), "a fault names the file");
        Check(config.error.size() <= 1024, "a fault line is short");
        // Read as unsigned char, since with a signed char the bytes of UTF-8 text from 0x80 up
        // would be negative and fail b >= 0x20.
        for (unsigned char b : config.error) {
            Check(b >= 0x20 && b != 0x7F, "a fault is one line, its controls escaped");
        }
        // Every byte of these sequences is 0x80 or more, so the loop above lets them through; they
        // have to be searched for whole.
        for (const char* separator :
             {"\xC2\x80", "\xC2\x85", "\xC2\x9F", "\xE2\x80\xA8", "\xE2\x80\xA9"}) {
            Check(config.error.find(separator) == std::string::npos,
                  "C1 controls and Unicode line breaks escaped");
        }
        Check(config.modules.empty(), "a refused file has no modules");
        return 0;
    }
    CheckModules(config);
    sim::ManualClock clock;
    sim::Controller controller(clock, config);
    // Starts at -1 so that a scan which leaves the count untouched cannot pass for one that found
    // 0 modules.
    int16_t count = -1;
    int16_t scan = controller.kv4mx_scan(&count, 0);
    if (config.modules.empty()) {
        Check(scan == -316 && count == 0, "no modules: no card found");
        return 0;
    }
    Check(scan == 0 && count == static_cast<int16_t>(config.modules.size()), "scan counts");
    Check(controller.kv4mx_open_all() == 0, "opens");
    for (const auto& m : config.modules) {
        for (uint16_t axis : {1, 2, 4, 8}) {
            kv4mx_range range{};
            Check(controller.kv4mx_get_range_settings(m.slot, axis, &range) == 0, "range");
            Check(controller.kv4mx_servo_on(m.slot, axis, 1, 1) == 0, "servo");
            // Speeds and accelerations come from the range just read, so the move must be accepted
            // whatever limits the file gave the axis.
            Check(controller.kv4mx_t_move(m.slot, axis, static_cast<uint32_t>(range.min_speed),
                                          static_cast<uint32_t>(range.max_speed),
                                          static_cast<uint32_t>(range.max_acc),
                                          static_cast<uint32_t>(range.max_acc), 1000, 0) == 0,
                  "a move within the range starts");
        }
    }
    clock.AdvanceMs(50);
    for (const auto& m : config.modules) {
        int32_t cmd = 0;
        Check(controller.kv4mx_get_cmdcounter(m.slot, 1, &cmd) == 0, "reads");
        // How far the axis gets in 50 ms depends on the file, so only the bounds are checked: the
        // start at 0 and the 1000 asked for.
        Check(cmd >= 0 && cmd <= 1000, "never beyond the move");
    }
    return 0;
}
