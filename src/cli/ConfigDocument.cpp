/*
 * Converts configurations between the binary image, the JSON document and readable text, with the
 * slots of a ConfigDocument as the common form. FromBytes chooses between FromJson and FromImage
 * by content; ToImage, ToJson, Show and Differences then work on the slots alone. The table in
 * ConfigFields::All drives the JSON form, the comparison and the listing, so those three agree on
 * the fields and their order. In an exact reading a departure from the written form throws, while
 * a reading as loaded records it in `notes` and goes on.
 */
#include "cli/ConfigDocument.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "cli/ConfigError.h"
#include "cli/ConfigFields.h"
#include "core/AxisNames.h"

namespace pavo {
namespace {

using Json = nlohmann::ordered_json;

// FromJson compares both values exactly, so a change to either makes it refuse documents exported
// before the change.
constexpr const char* kFormatName = "kv4mx-pavo configuration";
constexpr int kFormatVersion = 1;

// An axis's key in the document: its letter ("X").
std::string AxisKey(std::size_t axis) {
    return std::string(1, AxisNames::Letter(static_cast<int>(axis)));
}

// Being noreturn lets Parse end in a call to it, and lets the checks below go on as if the
// condition held.
[[noreturn]] void Fail(std::string_view name, const std::string& what) {
    throw ConfigError(std::string(name) + ": " + what);
}

std::string Quoted(std::string_view key) {
    return "\"" + std::string(key) + "\"";
}

// The value's text for a message, cut short when it is long.
std::string Shown(const Json& value) {
    // A text of 45 characters becomes its first 37 and three dots, 40 in all; one of exactly 40
    // stays whole.
    std::string text = value.dump();
    if (text.size() > 40)
        text = text.substr(0, 37) + "...";
    return text;
}

// Refuses keys of `object` that are not in `known`, and reports the first missing one.
void CheckKeys(const Json& object, const std::vector<std::string>& known, std::string_view name,
               const std::string& place) {
    // Unknown keys are looked for first, so a misspelt key is reported by the name the user typed
    // and not as a missing one. `object` must already have passed Object().
    for (const auto& item : object.items()) {
        if (std::find(known.begin(), known.end(), item.key()) == known.end())
            Fail(name, place + ": unknown key " + Quoted(item.key()));
    }
    for (const std::string& key : known) {
        if (!object.contains(key))
            Fail(name, place + ": missing " + Quoted(key));
    }
}

// Gives back the reference it was handed, so a caller can check a value and bind it in one line
// without a copy.
const Json& Object(const Json& value, std::string_view name, const std::string& place) {
    if (!value.is_object())
        Fail(name, place + ": " + Shown(value) + " is not an object");
    return value;
}

// Accepts a whole number from min to max, both included, and throws for anything else, true and
// "5" among them. `max` must not be negative, because it is cast to unsigned below.
int64_t Integer(const Json& value, int64_t min, int64_t max, std::string_view name,
                const std::string& place) {
    const auto outOfRange = [&] {
        Fail(name, place + ": " + Shown(value) + " is out of range " + std::to_string(min) + ".." +
                       std::to_string(max));
    };
    // JSON has one kind of number: 1e3 and 1000 are the same whole number, 1e30 one far too
    // large.
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (std::trunc(number) != number)
            Fail(name, place + ": " + Shown(value) + " is not a whole number");
        // The range is tested while the value is still a double, because casting a double that
        // does not fit into int64_t is undefined. 1e30 passes the whole-number test and is stopped
        // here.
        if (number < static_cast<double>(min) || number > static_cast<double>(max))
            outOfRange();
        return static_cast<int64_t>(number);
    }
    if (!value.is_number_integer())
        Fail(name, place + ": " + Shown(value) + " is not a whole number");
    // The library keeps a non-negative whole number as unsigned. Comparing it as such matters:
    // 18446744073709551615 read as int64_t would come out as -1 and pass for a field that allows
    // negative values.
    const bool fits = value.is_number_unsigned()
                          ? value.get<uint64_t>() <= static_cast<uint64_t>(max)
                          : value.get<int64_t>() >= min && value.get<int64_t>() <= max;
    // The lower bound is tested for unsigned values too: a version of 0 fits below the maximum of
    // 1 but is under the minimum of 1.
    if (!fits || value.get<int64_t>() < min)
        outOfRange();
    return value.get<int64_t>();
}

// Parses `text`, refusing a key given twice in one object: which of the two was meant
// cannot be known, and keeping either would quietly lose the other.
Json Parse(std::string_view text, std::string_view name) {
    // One set of keys for each object still open, innermost last. The same key in two different
    // objects is fine, as "slot" is in each entry of the list.
    std::vector<std::set<std::string>> keys;
    const Json::parser_callback_t refuseRepeats = [&](int, Json::parse_event_t event,
                                                      Json& parsed) {
        if (event == Json::parse_event_t::object_start)
            keys.emplace_back();
        if (event == Json::parse_event_t::object_end && !keys.empty())
            keys.pop_back();
        if (event == Json::parse_event_t::key && !keys.empty()) {
            const std::string key = parsed.get<std::string>();
            // Fail throws a ConfigError, which is no Json::exception, so it passes the catch below
            // and keeps its own wording.
            if (!keys.back().insert(key).second)
                Fail(name, "the key " + Quoted(key) + " is given twice in one object");
        }
        // True keeps the value just parsed; the callback only watches and drops nothing.
        return true;
    };
    try {
        return Json::parse(text.begin(), text.end(), refuseRepeats);
    } catch (const Json::exception& e) {
        // Every error of the reader, a number too large for a double among them. The library's text
        // after its "[json.exception...] " tag names line and column.
        std::string what = e.what();
        const auto tag = what.find("] ");
        if (tag != std::string::npos)
            what = what.substr(tag + 2);
        Fail(name, "not valid JSON: " + what);
    }
}

// What ends each refusal of a file that the program would load but never writes.
constexpr const char* kNotWritten =
    ", which the program never writes (config show and diff read such a file as a load does)";

// "bytes 2, 59": the offsets, the first few of them.
std::string Bytes(const std::vector<std::size_t>& offsets) {
    // Six offsets 1, 2, 3, 59, 60, 61 give "bytes 1, 2, 3, 59 and 2 more".
    constexpr std::size_t kNamed = 4;
    std::string text = offsets.size() == 1 ? "byte " : "bytes ";
    for (std::size_t i = 0; i < offsets.size() && i < kNamed; ++i)
        text += (i == 0 ? "" : ", ") + std::to_string(offsets[i]);
    if (offsets.size() > kNamed)
        text += " and " + std::to_string(offsets.size() - kNamed) + " more";
    return text;
}

// An axis as the file's writer stores it: the soft-limit values travel only with soft
// limits on.
AxisSettings AsWritten(AxisSettings s) {
    // Works on its own copy, so the caller's settings keep what they held. The enable value itself
    // is left alone, even when it is neither 0 nor 1.
    if (!ConfigFields::SoftLimitsOn(s)) {
        s.softLimitSource = 0;
        s.softLimitPlus = 0;
        s.softLimitMinus = 0;
    }
    return s;
}

}  // namespace

std::string ConfigDocument::Place(std::size_t slot, std::size_t axis) {
    return "slot " + std::to_string(slot) + " " + AxisNames::TreeLabel(static_cast<int>(axis));
}

// Reads `size` bytes at `data` slot by slot. With Reading::Exact each departure below throws
// before its note is added, so a document read that way has no notes and ToImage gives its bytes
// back.
ConfigDocument ConfigDocument::FromImage(const uint8_t* data, std::size_t size,
                                         std::string_view name, Reading reading) {
    const bool exact = reading == Reading::Exact;
    // A load reads 928 bytes and refuses a shorter file; it never looks beyond them.
    if (size < ConfigFile::kFileSize || (exact && size != ConfigFile::kFileSize)) {
        Fail(name, std::to_string(size) + " bytes, where a configuration file has exactly " +
                       std::to_string(ConfigFile::kFileSize) +
                       (size > ConfigFile::kFileSize ? kNotWritten : ""));
    }
    ConfigDocument doc;
    if (size > ConfigFile::kFileSize) {
        doc.notes.push_back("bytes beyond " + std::to_string(ConfigFile::kFileSize) +
                            " ignored (the file has " + std::to_string(size) + ")");
    }
    for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
        const uint8_t* record = data + slot * ConfigFile::kRecordSize;
        const std::string where = "slot " + std::to_string(slot);
        if (record[0] > 1) {
            if (exact) {
                Fail(name, where + ": the present byte is " + std::to_string(record[0]) +
                               ", not 0 or 1" + kNotWritten);
            }
            doc.notes.push_back(where + ": present byte " + std::to_string(record[0]) +
                                " read as present");
        }
        Slot& s = doc.slots[slot];
        // A load takes any byte but 0 for a module.
        s.present = record[0] != 0;
        // Offsets count from the start of the record, not of the file. They are collected so that
        // one note covers the whole slot.
        std::vector<std::size_t> stray;
        for (std::size_t i = 1; i < ConfigFile::kRecordSize; ++i) {
            // The position inside an axis block. For bytes ahead of the first block the unsigned
            // subtraction wraps and the result means nothing, which is why `unused` tests for
            // those bytes first.
            const std::size_t inBlock =
                (i - ConfigFile::kFirstAxisBlock) % ConfigFile::kAxisBlockSize;
            const bool unused =
                i < ConfigFile::kFirstAxisBlock || inBlock >= ConfigFile::kAxisBlockUsed;
            // An empty slot's record is all zero, a module's everywhere but in its fields.
            if (record[i] == 0 || (s.present && !unused))
                continue;
            if (exact) {
                Fail(name, where + ": byte " + std::to_string(i) + " of the record is " +
                               std::to_string(record[i]) +
                               (s.present ? ", where the file holds 0"
                                          : ", but the slot is marked empty") +
                               kNotWritten);
            }
            stray.push_back(i);
        }
        if (!stray.empty()) {
            doc.notes.push_back(where +
                                (s.present ? ": padding not zero ("
                                           : ": marked empty but "
                                             "holds settings (") +
                                Bytes(stray) + " of the record; a load ignores them)");
        }
        // The fields of an empty slot are not read, even when its record holds settings; a note
        // already tells of them.
        if (!s.present)
            continue;
        for (std::size_t axis = 0; axis < 4; ++axis) {
            AxisSettings& a = s.axes[axis];
            ConfigFile::ReadAxisBlock(data + ConfigFile::AxisBlockOffset(slot, axis), a);
            // Nothing to report when the limits are on, or when they are off and all three values
            // are 0 as the writer leaves them.
            if (ConfigFields::SoftLimitsOn(a) ||
                (a.softLimitSource == 0 && a.softLimitPlus == 0 && a.softLimitMinus == 0))
                continue;
            if (exact) {
                Fail(name, Place(slot, axis) +
                               ": soft limits are off but its source and limits are not 0" +
                               kNotWritten);
            }
            // The values stay in the document as read. Show and Differences pass over them while
            // the limits are off, and ToImage writes them as 0.
            doc.notes.push_back(Place(slot, axis) +
                                ": source and SL+/SL- held with soft limits off (a load ignores "
                                "them)");
        }
    }
    return doc;
}

ConfigFile::Image ConfigDocument::ToImage() const {
    // Starts as all zeros, so empty slots and any byte not written below come out as 0, which the
    // exact reading demands.
    ConfigFile::Image image{};
    for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
        if (!slots[slot].present)
            continue;
        // A present module is written as 1, whatever non-zero byte a reading as loaded took for
        // it.
        image[slot * ConfigFile::kRecordSize] = 1;
        for (std::size_t axis = 0; axis < 4; ++axis) {
            ConfigFile::WriteAxisBlock(AsWritten(slots[slot].axes[axis]),
                                       image.data() + ConfigFile::AxisBlockOffset(slot, axis));
        }
    }
    return image;
}

// Empty slots are left out, so each entry carries its slot number. The values are written as the
// document holds them, without AsWritten; an exact reading has already refused soft-limit values
// that are set while the limits are off.
std::string ConfigDocument::ToJson() const {
    // The ordered JSON type keeps keys in the order they are inserted, which is what holds the
    // fields in table order.
    Json list = Json::array();
    for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
        if (!slots[slot].present)
            continue;
        Json axes = Json::object();
        for (std::size_t axis = 0; axis < 4; ++axis) {
            Json fields = Json::object();
            for (const auto& f : ConfigFields::All())
                fields[f.key] = f.get(slots[slot].axes[axis]);
            axes[AxisKey(axis)] = std::move(fields);
        }
        list.push_back(Json{{"slot", slot}, {"axes", std::move(axes)}});
    }
    const Json doc = {{"format", kFormatName}, {"version", kFormatVersion}, {"slots", list}};
    return doc.dump(2) + "\n";
}

// Checks from the outside in: Object, then CheckKeys, then the values. After CheckKeys each at()
// below finds its key, so a missing one is reported with its place and not as a library exception.
ConfigDocument ConfigDocument::FromJson(std::string_view text, std::string_view name) {
    const Json doc = Parse(text, name);
    Object(doc, name, "the document");
    CheckKeys(doc, {"format", "version", "slots"}, name, "the document");
    if (doc.at("format") != kFormatName) {
        Fail(name, "\"format\": " + Shown(doc.at("format")) + " is not " + Quoted(kFormatName));
    }
    Integer(doc.at("version"), kFormatVersion, kFormatVersion, name, "\"version\"");
    const Json& list = doc.at("slots");
    if (!list.is_array())
        Fail(name, "\"slots\": " + Shown(list) + " is not a list");

    // Built from the same table that ToJson writes from. A new field in the table thus becomes a
    // required key, and documents exported without it are refused.
    std::vector<std::string> fieldKeys;
    for (const auto& f : ConfigFields::All())
        fieldKeys.emplace_back(f.key);
    std::vector<std::string> axisKeys;
    for (std::size_t axis = 0; axis < 4; ++axis)
        axisKeys.push_back(AxisKey(axis));

    ConfigDocument result;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string entry = "slots[" + std::to_string(i) + "]";
        const Json& item = Object(list[i], name, entry);
        CheckKeys(item, {"slot", "axes"}, name, entry);
        // Entries may come in any order, since the number given here and not the position in the
        // list picks the slot.
        const auto slot = static_cast<std::size_t>(
            Integer(item.at("slot"), 0, kSlotCount - 1, name, entry + " slot"));
        Slot& s = result.slots[slot];
        // `present` doubles as the mark that an earlier entry has already filled this slot.
        if (s.present)
            Fail(name, entry + ": slot " + std::to_string(slot) + " is listed twice");
        s.present = true;
        const std::string slotPlace = "slot " + std::to_string(slot);
        const Json& axes = Object(item.at("axes"), name, slotPlace + " axes");
        CheckKeys(axes, axisKeys, name, slotPlace + " axes");
        for (std::size_t axis = 0; axis < 4; ++axis) {
            const std::string place = Place(slot, axis);
            const Json& fields = Object(axes.at(AxisKey(axis)), name, place);
            CheckKeys(fields, fieldKeys, name, place);
            // The range check has to come before set, which narrows the value to the member's type
            // and would otherwise change a number that is too large without a word.
            for (const auto& f : ConfigFields::All())
                f.set(s.axes[axis],
                      Integer(fields.at(f.key), f.min, f.max, name, place + " " + f.key));
            // Done after the loop, once soft_limit_enable is known. An SL+ of 500 with the limits
            // off becomes 0 here, with no message.
            s.axes[axis] = AsWritten(s.axes[axis]);
        }
    }
    return result;
}

// Looks only at the first character after JSON white space, so it is a hint and no proof; empty
// input gives false.
bool ConfigDocument::LooksLikeJson(std::string_view bytes) {
    const auto first = bytes.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && bytes[first] == '{';
}

// `reading` matters only for an image; a document is checked the same way in both. Text that does
// not start with '{' is taken for an image, so a short one is refused for its size.
ConfigDocument ConfigDocument::FromBytes(std::string_view bytes, std::string_view name,
                                         Reading reading) {
    // A file whose present byte happens to be '{' is still a file.
    if (LooksLikeJson(bytes) && bytes.find('\0') == std::string_view::npos)
        return FromJson(bytes, name);
    return FromImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), name, reading);
}

std::vector<std::string> ConfigDocument::Differences(const ConfigDocument& a,
                                                     const ConfigDocument& b) {
    std::vector<std::string> lines;
    for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
        const Slot& from = a.slots[slot];
        const Slot& to = b.slots[slot];
        // A module on one side only gives a single line; its fields have nothing to be compared
        // with.
        if (from.present != to.present) {
            lines.push_back("slot " + std::to_string(slot) + ": module " +
                            (from.present ? "present -> absent" : "absent -> present"));
            continue;
        }
        if (!from.present)
            continue;
        for (std::size_t axis = 0; axis < 4; ++axis) {
            for (const auto& f : ConfigFields::All()) {
                // An empty optional stands for a value the load ignores. Two empty ones are equal,
                // and an empty one differs from any number, 0 included. If `a` has limits on with
                // SL+ 500 and `b` has them off, the line reads "SL+ 500 -> unused".
                const auto x = ConfigFields::AsLoaded(f, from.axes[axis]);
                const auto y = ConfigFields::AsLoaded(f, to.axes[axis]);
                if (x == y)
                    continue;
                const auto words = [&](const std::optional<int64_t>& loaded,
                                       const AxisSettings& s) -> std::string {
                    // The words come from the stored value and not the loaded one, so filter bits
                    // that a load drops are still named once the fields differ.
                    return loaded ? ConfigFields::Words(f, f.get(s)) : "unused";
                };
                lines.push_back(Place(slot, axis) + ": " + f.label + " " +
                                words(x, from.axes[axis]) + " -> " + words(y, to.axes[axis]));
            }
        }
    }
    return lines;
}

std::string ConfigDocument::Show() const {
    // The longest label sets the column. With "input signal delay" at 18 characters and two spaces
    // on either side, each value starts after 22 characters.
    std::size_t width = 0;
    for (const auto& f : ConfigFields::All())
        width = std::max(width, std::string_view(f.label).size());
    std::string text;
    std::string present;
    for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
        if (slots[slot].present)
            present += (present.empty() ? "" : ", ") + std::to_string(slot);
    }
    text += present.empty() ? "No module.\n" : "Modules in slots " + present + ".\n";
    for (const std::string& note : notes)
        text += "  noticed: " + note + "\n";
    for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
        if (!slots[slot].present)
            continue;
        for (std::size_t axis = 0; axis < 4; ++axis) {
            const AxisSettings& s = slots[slot].axes[axis];
            text += "\n" + Place(slot, axis) + "\n";
            for (const auto& f : ConfigFields::All()) {
                // Tests whether the load takes the field at all, not whether it is 0: an SL+ of 0
                // is still listed while soft limits are on.
                if (!ConfigFields::AsLoaded(f, s))
                    continue;
                std::string label = f.label;
                label.resize(width, ' ');
                text += "  " + label + "  " + ConfigFields::Words(f, f.get(s)) + "\n";
            }
        }
    }
    return text;
}

}  // namespace pavo
