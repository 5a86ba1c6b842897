/*
 * Tries a driver library out by asking it questions and printing the answers. Run opens the
 * library and passes it to Converse, which scans, opens the modules, has CheckAxis query the axes
 * of each module, and closes them again. A Conversation is shared by all these steps: its Ok()
 * prints and counts failed calls, and the final count decides Run's result. Most failures do not
 * stop the check, so one run can report several of them.
 */
#include "cli/DriverCheck.h"

#include <cstdio>
#include <ostream>
#include <string>

#include "core/CardRecord.h"
#include "core/ErrorText.h"
#include "driver/LibraryDriver.h"

namespace pavo {
namespace {

constexpr char kAxisLetters[] = "XYZU";
// The count kv4mx_scan answers when there is no module.
constexpr int kNoModule = -316;

#define PAVO_COUNT_ENTRY(name, params, args) +1
// Each entry in the list expands to +1 after the leading 0, so a list of two would give 0 +1 +1 =
// 2. The count follows the list without being kept by hand.
constexpr int kEntryCount = 0 KV4MX_ENTRIES(PAVO_COUNT_ENTRY);
#undef PAVO_COUNT_ENTRY

// Keeps the low 16 bits only, so the result has exactly four digits.
std::string Hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x", value & 0xffffu);
    return text;
}

// Counts and reports the calls that answer an error.
class Conversation {
public:
    explicit Conversation(std::ostream& out) : out_(out) {}

    // True when `result` is 0; otherwise reports it against `call`.
    bool Ok(int16_t result, const std::string& call) {
        if (result == 0)
            return true;
        ++errors_;
        // A code without a known name is printed as the bare number.
        const std::string_view name = ErrorText::Name(result);
        out_ << "  " << call << " answered " << result;
        if (!name.empty())
            out_ << " (" << name << ")";
        out_ << "\n";
        return false;
    }
    int Errors() const { return errors_; }

private:
    // Only a reference is held, so the stream must outlive the Conversation.
    std::ostream& out_;
    int errors_ = 0;
};

// Collects the answers in `found` and prints them as one line at the end. A failed call adds
// nothing to that line; Ok() reports it at once, so the failures appear above the axis they belong
// to.
void CheckAxis(MotionDriver& driver, Conversation& talk, std::ostream& out, uint8_t slot,
               int axis) {
    const uint16_t mask = kAxisMaskTable[axis];
    const std::string where =
        "(slot " + std::to_string(slot) + ", AXIS-" + kAxisLetters[axis] + ")";
    std::string found = "    AXIS-" + std::string(1, kAxisLetters[axis]) + ":";
    kv4mx_range range{};
    if (talk.Ok(driver.kv4mx_get_range_settings(slot, mask, &range),
                "kv4mx_get_range_settings" + where)) {
        found += " speed " + std::to_string(range.min_speed) + ".." +
                 std::to_string(range.max_speed) + ", acceleration " +
                 std::to_string(range.min_acc) + ".." + std::to_string(range.max_acc) + ", jerk " +
                 std::to_string(range.min_jerk) + ".." + std::to_string(range.max_jerk) + ";";
    }
    // Shared by the four calls below. It is read only after Ok() returned true, so what an earlier
    // call left in it is not shown as a later call's answer.
    int32_t value = 0;
    if (talk.Ok(driver.kv4mx_get_cmdcounter(slot, mask, &value), "kv4mx_get_cmdcounter" + where))
        found += " command " + std::to_string(value);
    if (talk.Ok(driver.kv4mx_get_enccounter(slot, mask, &value), "kv4mx_get_enccounter" + where))
        found += ", encoder " + std::to_string(value);
    if (talk.Ok(driver.kv4mx_get_speed(slot, mask, &value), "kv4mx_get_speed" + where))
        found += ", speed " + std::to_string(value);
    if (talk.Ok(driver.kv4mx_get_acc(slot, mask, &value), "kv4mx_get_acc" + where))
        found += ", acceleration " + std::to_string(value);
    uint8_t done = 0;
    uint16_t finish = 0;
    // `finish` is there because the call takes it; it is not printed. Any `done` other than 1 is
    // shown as moving.
    if (talk.Ok(driver.kv4mx_motion_done(slot, mask, &done, &finish), "kv4mx_motion_done" + where))
        found += done == 1 ? ", at rest" : ", moving";
    uint16_t status = 0;
    if (talk.Ok(driver.kv4mx_get_di_status(slot, mask, &status), "kv4mx_get_di_status" + where))
        found += ", inputs " + Hex(status);
    if (talk.Ok(driver.kv4mx_get_error_status(slot, mask, &status),
                "kv4mx_get_error_status" + where))
        found += ", errors " + Hex(status);
    uint8_t servo = 0;
    if (talk.Ok(driver.kv4mx_get_out1_status(slot, mask, &servo), "kv4mx_get_out1_status" + where))
        found += servo == 1 ? ", servo on" : ", servo off";
    out << found << "\n";
}

}  // namespace

// Returns the number of errors, 0 when the whole conversation went well. It works on the
// MotionDriver interface and does not depend on how the driver was loaded.
int DriverCheck::Converse(MotionDriver& driver, std::ostream& out) {
    Conversation talk(out);
    int16_t count = 0;
    const int16_t scanned = driver.kv4mx_scan(&count, 0);
    // Tested before Ok() so that finding no module gets its own wording instead of a general error
    // line. It still counts as one error.
    if (scanned == kNoModule) {
        out << "  kv4mx_scan: no module found (" << kNoModule << "); nothing more to ask\n";
        return 1;
    }
    if (!talk.Ok(scanned, "kv4mx_scan"))
        return talk.Errors();
    out << "  kv4mx_scan: " << count << (count == 1 ? " module" : " modules") << "\n";
    // The count drives the loop below, so a value outside 1..kSlotCount is refused even though the
    // scan itself answered 0.
    if (count <= 0 || count > kSlotCount) {
        out << "  kv4mx_scan gave a count outside 1.." << kSlotCount << "\n";
        return talk.Errors() + 1;
    }
    if (!talk.Ok(driver.kv4mx_open_all(), "kv4mx_open_all"))
        return talk.Errors();
    // `i` is the module's position in the scan; the slot used for the axis calls comes from the
    // card info. A faulty module is skipped with `continue`, not `return`, so the modules are
    // still closed after the loop.
    for (int i = 0; i < count; ++i) {
        kv4mx_cardinfo info{};
        const std::string call = "kv4mx_get_cardinfo(" + std::to_string(i) + ")";
        if (!talk.Ok(driver.kv4mx_get_cardinfo(i, &info, 0), call))
            continue;
        out << "  module " << i << ": slot " << int(info.slot) << ", card id " << int(info.card_id)
            << ", " << int(info.axes) << " axes\n";
        if (info.slot >= kSlotCount) {
            out << "  " << call << " gave slot " << int(info.slot) << ", outside 0.."
                << kSlotCount - 1 << "\n";
            // The call itself answered 0, so -1 is passed to make this count as an error and reach
            // Run's result.
            talk.Ok(-1, call);
            continue;
        }
        for (int axis = 0; axis < 4; ++axis)
            CheckAxis(driver, talk, out, info.slot, axis);
    }
    // Closing is checked like the other calls, so a failure here also raises the total.
    talk.Ok(driver.kv4mx_close_all(), "kv4mx_close_all");
    return talk.Errors();
}

int DriverCheck::Run(const std::string& path, std::ostream& out) {
    out << "Driver library " << path << "\n";
    std::string error;
    auto driver = LibraryDriver::Open(path, error);
    if (!driver) {
        out << "  cannot be used: " << error << "\n";
        return 1;
    }
    // The number is the compile-time count of the entry list, not something asked of the library.
    out << "  entries: all " << kEntryCount << " resolved\n";
    const int errors = Converse(*driver, out);
    if (errors == 0) {
        out << "Every call answered 0: the program can use this library.\n";
        return 0;
    }
    out << errors << (errors == 1 ? " call" : " calls") << " did not answer 0 (listed above).\n";
    return 1;
}

}  // namespace pavo
