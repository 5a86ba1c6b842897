/*
 * Puts a driver library through a fixed set of calls and turns the answers into a report and an
 * exit status. Main reads the timeout text and calls Run, which has ChildCheck execute
 * CheckLibrary; that opens the library and hands the driver to Converse. Converse scans, opens,
 * asks each module and its axes, and closes, with its calls going through one Conversation that
 * counts problems. The count comes back as the child's result, with kUnusable set apart for a
 * library that did not open, and Run makes 0 or 1 of it.
 */
#include "cli/DriverCheck.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "cli/CallWatch.h"
#include "cli/ChildCheck.h"
#include "cli/OutputCheck.h"
#include "core/AxisNames.h"
#include "core/CardRecord.h"
#include "core/ErrorText.h"
#include "driver/LibraryDriver.h"

namespace pavo {
namespace {

// The count kv4mx_scan answers when there is no module.
constexpr int kNoModule = -316;
// What the child's body returns for a library that cannot be used at all.
constexpr int kUnusable = -1;

// Each entry of the list expands to "+1", so the total is summed at compile time and follows the
// list: three entries would give 0 +1 +1 +1 = 3.
#define PAVO_COUNT_ENTRY(name, params, args) +1
constexpr int kEntryCount = 0 KV4MX_ENTRIES(PAVO_COUNT_ENTRY);
#undef PAVO_COUNT_ENTRY

// Keeps the low 16 bits and pads to four digits, so 0x2a becomes "0x002a" and the text always fits
// the buffer.
std::string Hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x", value & 0xffffu);
    return text;
}

// The separator goes in only once there is text before it, so one part stands alone and an empty
// list gives an empty string.
std::string Joined(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : separator) + part;
    return text;
}

// Makes the calls, telling the watch of each, and counts and reports the problems.
class Conversation {
public:
    // Holds `out` by reference and `watch` as a plain pointer, so both must outlive the
    // conversation. A null watch is allowed: the calls are then made unannounced.
    Conversation(std::ostream& out, CallWatch* watch) : out_(out), watch_(watch) {}

    // Makes `call`, named `name` and placed at `where` for the watch, and gives its result.
    int16_t Make(const std::string& name, const std::string& where,
                 const std::function<int16_t()>& call) {
        // Announced before the call, since a call that crashes or blocks never gets as far as
        // Returned and could not be named afterwards.
        if (watch_ != nullptr)
            watch_->Calling(name, where);
        const int16_t result = call();
        if (watch_ != nullptr)
            watch_->Returned();
        return result;
    }
    // True when `result` is 0; otherwise reports it against `label`.
    bool Ok(int16_t result, const std::string& label) {
        if (result == 0)
            return true;
        // A code without a known name gives an empty text, and the report then shows the number
        // alone.
        const std::string_view text = ErrorText::Name(result);
        Problem(label + " answered " + std::to_string(result) +
                (text.empty() ? "" : " (" + std::string(text) + ")"));
        return false;
    }
    // Make, then Ok, the label "name(where)".
    bool Ask(const std::string& name, const std::string& where,
             const std::function<int16_t()>& call) {
        // With an empty `where` the label is the bare name, without empty brackets.
        return Ok(Make(name, where, call), where.empty() ? name : name + "(" + where + ")");
    }
    // The one place that raises the count. A fault only written to `out` would not make the check
    // fail.
    void Problem(const std::string& what) {
        ++problems_;
        out_ << "  " << what << "\n";
    }
    int Problems() const { return problems_; }

private:
    std::ostream& out_;
    CallWatch* watch_;
    int problems_ = 0;
};

// What a flag answered: its word for the two values it may hold, the number otherwise.
std::string Flag(unsigned value, const char* zero, const char* one, const char* name) {
    // For example, a done flag of 1 reads "at rest", 0 reads "moving" and 2 reads "done flag 2".
    if (value <= 1)
        return value == 1 ? one : zero;
    return name + std::string(" ") + std::to_string(value);
}

// Prints one line for the axis, made of whatever answered. A failed call is reported and its value
// left out, and the calls after it are still made. `axis` indexes kAxisMaskTable, so it must be a
// valid index there.
void CheckAxis(MotionDriver& driver, Conversation& talk, std::ostream& out, uint8_t slot,
               int axis) {
    const uint16_t mask = kAxisMaskTable[axis];
    const std::string axisName = AxisNames::TreeLabel(axis);
    const std::string where = "slot " + std::to_string(slot) + ", " + axisName;
    // What answered, the ranges first, then the readings.
    std::vector<std::string> ranges, readings;
    kv4mx_range range{};
    if (talk.Ask("kv4mx_get_range_settings", where,
                 [&] { return driver.kv4mx_get_range_settings(slot, mask, &range); })) {
        ranges = {
            "speed " + std::to_string(range.min_speed) + ".." + std::to_string(range.max_speed),
            "acceleration " + std::to_string(range.min_acc) + ".." + std::to_string(range.max_acc),
            "jerk " + std::to_string(range.min_jerk) + ".." + std::to_string(range.max_jerk)};
    }
    // Shared by the four calls that give one 32-bit number. The value is listed only if its call
    // answered 0, so the initial 0 is not shown for a call that failed.
    const auto reading = [&](const char* name, const char* label, auto read) {
        int32_t value = 0;
        if (talk.Ask(name, where, [&] { return read(&value); }))
            readings.push_back(std::string(label) + " " + std::to_string(value));
    };
    reading("kv4mx_get_cmdcounter", "command",
            [&](int32_t* v) { return driver.kv4mx_get_cmdcounter(slot, mask, v); });
    reading("kv4mx_get_enccounter", "encoder",
            [&](int32_t* v) { return driver.kv4mx_get_enccounter(slot, mask, v); });
    reading("kv4mx_get_speed", "speed",
            [&](int32_t* v) { return driver.kv4mx_get_speed(slot, mask, v); });
    reading("kv4mx_get_acc", "acceleration",
            [&](int32_t* v) { return driver.kv4mx_get_acc(slot, mask, v); });
    uint8_t done = 0;
    uint16_t finish = 0;
    if (talk.Ask("kv4mx_motion_done", where,
                 [&] { return driver.kv4mx_motion_done(slot, mask, &done, &finish); }))
        readings.push_back(Flag(done, "moving", "at rest", "done flag"));
    // Shared by the next two calls; each reads it only after its own call has answered 0.
    uint16_t status = 0;
    if (talk.Ask("kv4mx_get_di_status", where,
                 [&] { return driver.kv4mx_get_di_status(slot, mask, &status); }))
        readings.push_back("inputs " + Hex(status));
    if (talk.Ask("kv4mx_get_error_status", where,
                 [&] { return driver.kv4mx_get_error_status(slot, mask, &status); }))
        readings.push_back("errors " + Hex(status));
    uint8_t servo = 0;
    if (talk.Ask("kv4mx_get_out1_status", where,
                 [&] { return driver.kv4mx_get_out1_status(slot, mask, &servo); }))
        readings.push_back(Flag(servo, "servo off", "servo on", "output 1"));

    // Ranges and readings are joined separately, so that commas part the values and a semicolon
    // parts the two groups; an empty group leaves no stray semicolon.
    std::vector<std::string> groups;
    if (!ranges.empty())
        groups.push_back(Joined(ranges, ", "));
    if (!readings.empty())
        groups.push_back(Joined(readings, ", "));
    out << "    " << axisName << ": "
        << (groups.empty() ? "nothing answered" : Joined(groups, "; ")) << "\n";
}

// The check as the child runs it: load, resolve, converse, close.
int CheckLibrary(const std::string& path, std::ostream& out, CallWatch& watch) {
    std::string error;
    // Loading counts as a call too, because a library's own start-up code runs during it and can
    // crash or block.
    watch.Calling("loading the library", "");
    auto driver = LibraryDriver::Open(path, error);
    watch.Returned();
    if (!driver) {
        out << "  cannot be used: " << error << "\n";
        return kUnusable;
    }
    out << "  entries: all " << kEntryCount << " resolved\n";
    const int problems = DriverCheck::Converse(*driver, out, &watch);
    watch.Calling("unloading the library", "");
    // Released by hand so that the unloading happens between Calling and Returned; left to the end
    // of the scope, it would run unwatched.
    driver.reset();
    watch.Returned();
    return problems;
}

}  // namespace

int DriverCheck::Converse(MotionDriver& driver, std::ostream& out, CallWatch* watch) {
    Conversation talk(out, watch);
    int16_t count = 0;
    // Uses Make rather than Ask because kNoModule has to be told apart before Ok reports it as an
    // ordinary error.
    const int16_t scanned =
        talk.Make("kv4mx_scan", "", [&] { return driver.kv4mx_scan(&count, 0); });
    if (scanned == kNoModule) {
        out << "  kv4mx_scan: no module found (" << kNoModule << "); nothing more to ask\n";
        // Nothing went through Problem on this path, so the 1 is given directly; talk.Problems()
        // would be 0 and count as a pass.
        return 1;
    }
    if (!talk.Ok(scanned, "kv4mx_scan"))
        return talk.Problems();
    out << "  kv4mx_scan: " << count << (count == 1 ? " module" : " modules") << "\n";
    // An answer of 0 promises at least one module, so a count of 0 or less contradicts it and
    // leaves nothing to loop over.
    if (count <= 0) {
        talk.Problem("kv4mx_scan answered 0 with a count of " + std::to_string(count) +
                     ", where 0 means at least one module; nothing more to ask");
        return talk.Problems();
    }
    int asked = count;
    // A count above the number of slots is one problem, not the end: with kSlotCount + 2 modules
    // claimed, the last two scan indexes are not asked.
    if (count > kSlotCount) {
        talk.Problem("kv4mx_scan answered 0 with a count of " + std::to_string(count) +
                     ", more than the " + std::to_string(kSlotCount) + " slots; only the first " +
                     std::to_string(kSlotCount) + " are asked");
        asked = kSlotCount;
    }
    if (!talk.Ask("kv4mx_open_all", "", [&] { return driver.kv4mx_open_all(); }))
        return talk.Problems();
    // The module each slot was given to, to see two modules claim one slot.
    std::vector<int> moduleOf(kSlotCount, -1);
    for (int i = 0; i < asked; ++i) {
        kv4mx_cardinfo info{};
        const std::string call = "kv4mx_get_cardinfo(" + std::to_string(i) + ")";
        // Make and Ok are called apart because the two texts differ: the watch is told "scan index
        // 0", while the report says "kv4mx_get_cardinfo(0)".
        const int16_t result = talk.Make("kv4mx_get_cardinfo", "scan index " + std::to_string(i),
                                         [&] { return driver.kv4mx_get_cardinfo(i, &info, 0); });
        if (!talk.Ok(result, call))
            continue;
        // The casts make byte-sized fields print as numbers; a stream would write them as
        // characters.
        out << "  module " << i << ": slot " << int(info.slot) << ", card id " << int(info.card_id)
            << ", " << int(info.axes) << " axes\n";
        // Must come before moduleOf is indexed: the slot is whatever the library wrote, and one
        // out of range would reach past the end of the vector.
        if (info.slot >= kSlotCount) {
            talk.Problem(call + " answered 0 but gave slot " + std::to_string(info.slot) +
                         ", outside 0.." + std::to_string(kSlotCount - 1));
            continue;
        }
        // The axis calls address a module by slot alone, so asking again would only repeat the
        // first module's slot. The first claim stands and the second module's axes are not asked.
        if (moduleOf[info.slot] >= 0) {
            talk.Problem(call + " gave slot " + std::to_string(info.slot) + ", as module " +
                         std::to_string(moduleOf[info.slot]) + " did: two modules on one slot");
            continue;
        }
        moduleOf[info.slot] = i;
        for (int axis = 0; axis < 4; ++axis)
            CheckAxis(driver, talk, out, info.slot, axis);
    }
    // Reached even when modules were passed over above, and a failed close adds to the count like
    // any other call.
    talk.Ask("kv4mx_close_all", "", [&] { return driver.kv4mx_close_all(); });
    return talk.Problems();
}

int DriverCheck::Run(const std::string& path, std::ostream& out, double deadline) {
    out << "Driver library " << path << "\n";
    const ChildCheck::Outcome outcome = ChildCheck::Run(
        [&](std::ostream& report, CallWatch& watch) { return CheckLibrary(path, report, watch); },
        deadline, out);
    // Comes before any look at the result, which stands for a problem count only if the child ran
    // to its end.
    if (!outcome.finished) {
        out << "  " << outcome.failure << "\n"
            << "The check stopped there: the program cannot use this library.\n";
        return 1;
    }
    // CheckLibrary has already printed the reason. Without this test the -1 would be reported
    // below as a number of problems.
    if (outcome.result == kUnusable)
        return 1;
    if (outcome.result == 0) {
        out << "Every call answered 0: the program can use this library.\n";
        return 0;
    }
    out << outcome.result << (outcome.result == 1 ? " problem" : " problems")
        << " found (listed above).\n";
    return 1;
}

int DriverCheck::Main(const std::string& path, const std::string& deadline, std::ostream& out,
                      std::ostream& err) {
    if (path.empty()) {
        err << "kv4mx-pavo: --check-driver-timeout goes with --check-driver PATH\n";
        return 2;
    }
    // An empty text keeps the default, so an option given as empty counts as not given.
    double seconds = kDefaultDeadline;
    if (!deadline.empty()) {
        char* end = nullptr;
        // `end` shows how much was read: at the start means no number at all, short of the
        // terminator means something follows it. "2.5" is taken, "5s" stops at the "s" and is
        // refused, and "inf" fails the upper limit.
        seconds = std::strtod(deadline.c_str(), &end);
        // Between a tenth of a second and an hour; NaN fails both comparisons.
        if (end == deadline.c_str() || *end != '\0' || !(seconds >= 0.1) ||
            !(seconds <= kLongestDeadline)) {
            err << "kv4mx-pavo: --check-driver-timeout " << deadline
                << ": not a number of seconds from 0.1 to " << ChildCheck::Seconds(kLongestDeadline)
                << "\n";
            return 2;
        }
    }
    const int status = Run(path, out, seconds);
    // Flushed after Run so that it covers the whole report; a report that did not get out
    // overrides even a pass.
    return OutputCheck::Flushed(out, err) ? status : 2;
}

}  // namespace pavo
