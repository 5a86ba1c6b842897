/*
 * Describes each field of an axis in one table and puts its values into words. A row pairs the
 * JSON key and label with a kind, a control of the window, a range and a getter and setter, so
 * callers can loop over All without knowing the members. Words picks the text by kind and takes
 * item and caption texts from the embedded template, which Texts parses once. AsLoaded gives the
 * value a load would take, or nothing when it ignores the field.
 */
#include "cli/ConfigFields.h"

#include <cstdio>
#include <iterator>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <string_view>

#include "cli/ConfigTemplateText.h"

namespace pavo {
namespace {

using Kind = ConfigFields::Kind;
using Field = ConfigFields::Field;

// The ranges are those of the stored width, not of the window's choices, so a byte field accepts
// 200 even if its combo box has two items.
constexpr int64_t kByteMax = 255;
constexpr int64_t kWordMax = 65535;
constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// The window's filter boxes, one per bit of the filter mask from bit 0 up.
constexpr int kFilterBoxes[] = {1111, 1054, 1112, 1113, 1114};
// Five boxes give (1 << 5) - 1 = 31, the bits 0 to 4. It follows the list above when a box is
// added.
constexpr int64_t kBoxedFilterBits = (int64_t{1} << std::size(kFilterBoxes)) - 1;

// Expands to two arguments, the getter and the setter of a row. The setter narrows to 32 bits, so
// the caller must have checked the value against the row's range.
#define PAVO_INT_FIELD(member)                                 \
    [](const AxisSettings& s) -> int64_t { return s.member; }, \
        [](AxisSettings& s, int64_t v) { s.member = static_cast<int32_t>(v); }

// The order of the rows is the order of the fields in an export, a listing and a comparison. A key
// is part of the exported format, and the three soft-limit keys are also spelled out in
// NeedsSoftLimits. Kinds other than Choice carry 0 as their control, since Words does not look at
// it for them.
const std::vector<Field> kFields = {
    {"pulse_mode", "pulse mode", Kind::Choice, 1216, 0, kByteMax, PAVO_INT_FIELD(pulseMode)},
    {"encoder_mode", "encoder mode", Kind::Choice, 1217, 0, kByteMax, PAVO_INT_FIELD(encoderMode)},
    {"limit_logic", "limit logic", Kind::Choice, 1022, 0, kByteMax, PAVO_INT_FIELD(limitLogic)},
    {"home_logic", "home logic", Kind::Choice, 1038, 0, kByteMax, PAVO_INT_FIELD(homeLogic)},
    {"near_home_logic", "near home logic", Kind::Choice, 1042, 0, kByteMax,
     PAVO_INT_FIELD(nearHomeLogic)},
    {"index_logic", "Z-phase logic", Kind::Choice, 1046, 0, kByteMax, PAVO_INT_FIELD(indexLogic)},
    {"soft_limit_enable", "software limit", Kind::Switch, 0, 0, kByteMax,
     PAVO_INT_FIELD(softLimitEnable)},
    {"soft_limit_source", "compare source", Kind::Choice, 1010, 0, kByteMax,
     PAVO_INT_FIELD(softLimitSource)},
    {"soft_limit_plus", "SL+", Kind::Number, 0, kInt32Min, kInt32Max,
     PAVO_INT_FIELD(softLimitPlus)},
    {"soft_limit_minus", "SL-", Kind::Number, 0, kInt32Min, kInt32Max,
     PAVO_INT_FIELD(softLimitMinus)},
    {"inp_enable", "INP/RDY", Kind::Switch, 0, 0, kByteMax, PAVO_INT_FIELD(inpEnable)},
    {"inp_logic", "INP/RDY logic", Kind::Choice, 1090, 0, kByteMax, PAVO_INT_FIELD(inpLogic)},
    {"spare_1", "spare 1", Kind::Number, 0, 0, kByteMax, PAVO_INT_FIELD(spare1)},
    {"spare_2", "spare 2", Kind::Number, 0, 0, kByteMax, PAVO_INT_FIELD(spare2)},
    {"alarm_enable", "servo alarm", Kind::Switch, 0, 0, kByteMax, PAVO_INT_FIELD(alarmEnable)},
    {"alarm_logic", "servo alarm logic", Kind::Choice, 1089, 0, kByteMax,
     PAVO_INT_FIELD(alarmLogic)},
    {"filter_mask", "input filters", Kind::Filters, 0, 0, kWordMax,
     [](const AxisSettings& s) -> int64_t { return s.filterMask; },
     [](AxisSettings& s, int64_t v) { s.filterMask = static_cast<uint16_t>(v); }},
    // The file holds the delay as an unsigned 16-bit word.
    {"filter_delay", "input signal delay", Kind::Choice, 1024, 0, kWordMax,
     [](const AxisSettings& s) -> int64_t { return static_cast<uint16_t>(s.filterDelay); },
     [](AxisSettings& s, int64_t v) { s.filterDelay = static_cast<int16_t>(v); }},
};

#undef PAVO_INT_FIELD

// The texts of the template's controls: a combo box's items, a check box's caption.
struct TemplateTexts {
    // Both maps are keyed by the control's id in the template.
    std::map<int, std::vector<std::string>> items;
    std::map<int, std::string> captions;
};

const TemplateTexts& Texts() {
    // Parsed at the first call and kept for the rest of the run, so commands that never ask for
    // words do not pay for it.
    static const TemplateTexts texts = [] {
        TemplateTexts t;
        const auto doc = nlohmann::json::parse(kConfigTemplateJson);
        for (const auto& control : doc.at("controls")) {
            // A control without an id could not be looked up from the table, so it is passed over.
            if (!control.contains("id"))
                continue;
            const int id = control.at("id").get<int>();
            if (control.contains("items"))
                t.items[id] = control.at("items").get<std::vector<std::string>>();
            if (control.contains("text"))
                t.captions[id] = control.at("text").get<std::string>();
        }
        return t;
    }();
    return texts;
}

std::string Hex(int64_t value) {
    // Room for "0x", the 16 digits of a 64-bit value and the closing zero, 19 characters in all.
    char text[24];
    std::snprintf(text, sizeof text, "0x%04llx", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

const std::vector<Field>& ConfigFields::All() {
    return kFields;
}

// Takes the value as stored, not as loaded, so that it can also name what a load would change or
// drop.
std::string ConfigFields::Words(const Field& field, int64_t value) {
    switch (field.kind) {
        case Kind::Number:
            return std::to_string(value);
        case Kind::Switch:
            // The window ticks its box, and the module turns the input on, only for 1.
            if (value == 1)
                return "on";
            return value == 0 ? "off" : "off (the file holds " + std::to_string(value) + ")";
        case Kind::Choice: {
            const auto& items = Texts().items;
            const auto found = items.find(field.control);
            // The value is an index into the items. One past the end, or a control without items,
            // falls through to the plain number and does not throw.
            if (found != items.end() && value >= 0 &&
                value < static_cast<int64_t>(found->second.size()))
                return found->second[static_cast<std::size_t>(value)];
            return std::to_string(value) + " (not an item of the window)";
        }
        case Kind::Filters: {
            std::string words;
            // Holds the bits not yet named. For 0x23 the loop names boxes 0 and 1 and leaves 0x20,
            // which is added as "other bits 0x0020".
            int64_t rest = value;
            for (std::size_t bit = 0; bit < std::size(kFilterBoxes); ++bit) {
                if ((value & (int64_t{1} << bit)) == 0)
                    continue;
                rest &= ~(int64_t{1} << bit);
                if (!words.empty())
                    words += "; ";
                // at() throws if the template has no caption for a filter box, so each id in
                // kFilterBoxes must have its text there.
                words += Texts().captions.at(kFilterBoxes[bit]);
            }
            if (rest != 0) {
                words += (words.empty() ? "" : "; ") + std::string("other bits ") + Hex(rest) +
                         " (a load drops them)";
            }
            return words.empty() ? "none" : words;
        }
    }
    return std::to_string(value);
}

bool ConfigFields::NeedsSoftLimits(const Field& field) {
    // The view makes the comparisons below go by the text of the key. A key renamed in the table
    // must be renamed here too, or its value would count as loaded with soft limits off.
    const std::string_view key = field.key;
    return key == "soft_limit_source" || key == "soft_limit_plus" || key == "soft_limit_minus";
}

bool ConfigFields::SoftLimitsOn(const AxisSettings& s) {
    // Only the low byte counts, as that is what the file can hold: 1 is on, while 2 is off just
    // like 0.
    return static_cast<uint8_t>(s.softLimitEnable) == 1;
}

std::optional<int64_t> ConfigFields::AsLoaded(const Field& field, const AxisSettings& s) {
    if (NeedsSoftLimits(field) && !SoftLimitsOn(s))
        return std::nullopt;
    const int64_t value = field.get(s);
    // A mask of 0x21 is taken as 0x01, so two files that differ only in bit 5 compare as equal.
    return field.kind == Kind::Filters ? value & kBoxedFilterBits : value;
}

}  // namespace pavo
