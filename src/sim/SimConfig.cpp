/*
 * Builds the simulator's module configuration, either the built-in one or one read from a JSON
 * file, and reports a bad file as a single line of text. FromEnvironment chooses the source, reads
 * the file with size and type limits, and passes its text to FromJson. There KeyTracker watches
 * for repeated keys while the library parses, and Parse then walks the finished document, the Read
 * helpers filling in one part each. The first problem throws a Fault, which FromJson turns into
 * the error of an otherwise default SimConfig, so a half-read configuration never gets out.
 * Optional keys that are absent leave their field at its default.
 */
#include "sim/SimConfig.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <vector>

namespace sim {

namespace {

using nlohmann::json;

// Each piece of a fault line (the file's name, the place, the fault) is shown in at most this
// many bytes, and a key within a place in at most kKeyBytes, so the line stays short whatever
// the file holds.
constexpr size_t kPieceBytes = 300;
constexpr size_t kKeyBytes = 80;

// The length of the well-formed UTF-8 sequence at text[i] and its code point; 0 when the
// bytes there are not one.
size_t Utf8At(std::string_view text, size_t i, char32_t& cp) {
    const auto b = static_cast<unsigned char>(text[i]);
    // C0 and C1 could only start overlong forms, and F5 and above would pass U+10FFFF, so they get
    // length 0, as do continuation bytes standing where a lead byte belongs.
    size_t n = b < 0x80                ? 1
               : b >= 0xC2 && b < 0xE0 ? 2
               : b >= 0xE0 && b < 0xF0 ? 3
               : b >= 0xF0 && b < 0xF5 ? 4
                                       : 0;
    // A sequence cut short by the end of the text counts as malformed; testing it here keeps
    // text[i + k] below within bounds.
    if (n == 0 || i + n > text.size()) {
        return 0;
    }
    // The shifted mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for
    // three, 0x07 for four. E2 80 A8 gives 2, then 0x80, then 0x2028.
    cp = n == 1 ? b : b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xC0) != 0x80) {
            return 0;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // Indexed by n: the smallest code point that needs that many bytes. E0 80 80 decodes to 0,
    // below 0x800, so this overlong form is refused, and so are the surrogates D800..DFFF.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return n;
}

// Text as a fault line shows it: on one line whatever it holds, and within `budget` bytes (the
// rest cut off as "..."). Control characters (C0, DEL, C1) and the Unicode line and paragraph
// separators are written as escapes (\n, \x01, \u0085, \u2028), a byte that is not UTF-8
// as \xHH.
std::string Shown(std::string_view text, size_t budget) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        size_t n = Utf8At(text, i, cp);
        std::string piece;
        if (n == 0) {
            const auto b = static_cast<unsigned char>(text[i]);
            piece = std::string("\\x") + hex[b >> 4] + hex[b & 15];
            // Only the one bad byte is consumed, so decoding resumes at the next byte, and the
            // loop moves on although Utf8At returned 0.
            n = 1;
        } else if (cp == '\n') {
            piece = "\\n";
        } else if (cp < 0x20 || cp == 0x7F) {
            piece = std::string("\\x") + hex[cp >> 4] + hex[cp & 15];
        } else if ((cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029) {
            // Four hex digits are enough, as the largest code point that comes here is 0x2029.
            piece = "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) {
                piece += hex[(cp >> shift) & 15];
            }
        } else {
            piece = text.substr(i, n);
        }
        // Room is kept for the "..." of a cut, unless this is the last piece.
        const bool last = i + n == text.size();
        // Pieces go in whole, so neither an escape nor a multi-byte character is split by the cut.
        // With a budget of 80, pieces before the last may fill 77 bytes, which leaves three for
        // the dots. The budget must be at least 3, or the unsigned subtraction wraps round.
        if (out.size() + piece.size() > (last ? budget : budget - 3)) {
            out += "...";
            break;
        }
        out += piece;
        i += n;
    }
    return out;
}

// A fault at a place of the document; caught once, at the top.
struct Fault {
    // A path such as modules[0].axes[1].range; empty when the fault concerns the document as a
    // whole.
    std::string place;
    std::string what;
};

// Checks of one value of the document; a fault names the place it was found.
class Reader {
public:
    static void OnlyKeys(const json& obj, const std::string& place,
                         std::initializer_list<std::string_view> keys) {
        // Callers depend on this test: after OnlyKeys returns they use contains and operator[] on
        // the value without checking its type again.
        if (!obj.is_object()) {
            throw Fault{place, "expected an object"};
        }
        // The library keeps object keys sorted, so of several unknown keys the alphabetically
        // first is reported, not the first in the file.
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            bool known = false;
            for (auto k : keys) {
                known = known || it.key() == k;
            }
            if (!known) {
                throw Fault{Join(place, it.key()), "unknown key"};
            }
        }
    }

    // The key may come straight from the document, so it is escaped and shortened here. The
    // escapes are plain printable characters, so FaultLine can pass the place through Shown again
    // without escaping it twice.
    static std::string Join(const std::string& place, std::string_view key) {
        std::string shown = Shown(key, kKeyBytes);
        return place.empty() ? shown : place + "." + shown;
    }

    static int64_t Integer(const json& v, const std::string& place, int64_t lo, int64_t hi) {
        // This holds for signed and unsigned integers alike, but 2.0 and 1e3 are parsed as
        // floating point and refused.
        if (!v.is_number_integer()) {
            throw Fault{place, "expected an integer"};
        }
        // An unsigned value above INT64_MAX would turn negative in the conversion:
        // 18446744073709551615 would become -1 and could pass a range that includes it. Clamped to
        // INT64_MAX, it fails against any smaller hi.
        int64_t x = v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT64_MAX)
                        ? INT64_MAX
                        : v.get<int64_t>();
        if (x < lo || x > hi) {
            throw Fault{place, "must lie in " + std::to_string(lo) + ".." + std::to_string(hi)};
        }
        return x;
    }
};

constexpr int64_t kPosMax = 1000000000;  // machine positions are kept well inside 32 bits

// Equal ends are accepted, so [5, 5] is valid. The outputs are written before they are compared,
// which does no harm because a fault discards the whole configuration.
void ReadPair(const json& v, const std::string& place, int64_t& lo, int64_t& hi) {
    if (!v.is_array() || v.size() != 2) {
        throw Fault{place, "expected [low, high]"};
    }
    lo = Reader::Integer(v[0], place + "[0]", -kPosMax, kPosMax);
    hi = Reader::Integer(v[1], place + "[1]", -kPosMax, kPosMax);
    if (lo > hi) {
        throw Fault{place, "low is above high"};
    }
}

void ReadRange(const json& v, const std::string& place, AxisConfig& a) {
    Reader::OnlyKeys(v, place,
                     {"min_speed", "max_speed", "min_acc", "max_acc", "min_jerk", "max_jerk"});
    struct Item {
        const char* key;
        int32_t* field;
    } items[] = {{"min_speed", &a.minSpeed}, {"max_speed", &a.maxSpeed}, {"min_acc", &a.minAcc},
                 {"max_acc", &a.maxAcc},     {"min_jerk", &a.minJerk},   {"max_jerk", &a.maxJerk}};
    for (auto& it : items) {
        if (v.contains(it.key)) {
            *it.field = static_cast<int32_t>(
                Reader::Integer(v[it.key], Reader::Join(place, it.key), 1, INT32_MAX));
        }
    }
    // Compared after all keys are read, and on the fields rather than the keys, so a minimum given
    // alone is checked against the default maximum.
    if (a.minSpeed > a.maxSpeed || a.minAcc > a.maxAcc || a.minJerk > a.maxJerk) {
        throw Fault{place, "a minimum is above its maximum"};
    }
    // The table above allows up to INT32_MAX, which keeps the cast to int32_t lossless; this
    // tighter cap is for the speed only. It bounds min_speed as well, already known not to exceed
    // max_speed.
    if (a.maxSpeed > 4000000) {
        throw Fault{Reader::Join(place, "max_speed"), "must lie in 1..4000000"};
    }
}

// Levels must be the integers 0 or 1; true and false are refused, because the library does not
// count booleans as integers.
void ReadLevels(const json& v, const std::string& place, AxisConfig& a) {
    Reader::OnlyKeys(v, place, {"limit", "home", "near_home", "index", "alarm", "inp"});
    struct Item {
        const char* key;
        int* field;
    } items[] = {{"limit", &a.limitLevel},        {"home", &a.homeLevel},
                 {"near_home", &a.nearHomeLevel}, {"index", &a.indexLevel},
                 {"alarm", &a.alarmLevel},        {"inp", &a.inpLevel}};
    for (auto& it : items) {
        if (v.contains(it.key)) {
            *it.field =
                static_cast<int>(Reader::Integer(v[it.key], Reader::Join(place, it.key), 0, 1));
        }
    }
}

bool ReadBool(const json& v, const std::string& place) {
    if (!v.is_boolean()) {
        throw Fault{place, "expected true or false"};
    }
    return v.get<bool>();
}

// A number within lo..hi, in millionths.
int64_t ReadMillionths(const json& v, const std::string& place, double lo, double hi,
                       const char* range) {
    if (!v.is_number()) {
        throw Fault{place, "expected a number"};
    }
    double x = v.get<double>();
    // Written as a negated "inside" test so that a NaN, for which both comparisons are false,
    // would be refused too.
    if (!(x >= lo && x <= hi)) {
        throw Fault{place, std::string("must lie in ") + range};
    }
    // Rounds to the nearest millionth, so 0.25 becomes 250000 and decimal fractions that a double
    // holds slightly low are not truncated.
    return std::llround(x * 1e6);
}

void ReadStuck(const json& v, const std::string& place, AxisFaults& f) {
    static constexpr struct {
        const char* key;
        uint16_t bit;
    } kInputs[] = {{"limit_plus", 0x0002}, {"limit_minus", 0x0004}, {"emergency", 0x0008},
                   {"alarm", 0x0010},      {"home", 0x0020},        {"near_home", 0x0040},
                   {"index", 0x0080},      {"inp", 0x0100}};
    // This list must match the table above: an input added only to the table would be refused as
    // unknown, and one added only here would be accepted and then ignored.
    Reader::OnlyKeys(
        v, place,
        {"limit_plus", "limit_minus", "emergency", "alarm", "home", "near_home", "index", "inp"});
    for (const auto& in : kInputs) {
        if (!v.contains(in.key)) {
            continue;
        }
        const json& state = v[in.key];
        std::string at = Reader::Join(place, in.key);
        // Comparing a json value with a string is false for any other type, so numbers, booleans
        // and null end in the fault below without a type check.
        if (state == "active") {
            f.stuckActive |= in.bit;
        } else if (state == "inactive") {
            f.stuckInactive |= in.bit;
        } else {
            throw Fault{at, "expected \"active\" or \"inactive\""};
        }
    }
}

void ReadLostPulses(const json& v, const std::string& place, AxisFaults& f) {
    Reader::OnlyKeys(v, place, {"above_speed", "above_acc", "share"});
    if (v.contains("above_speed")) {
        f.stallSpeed = Reader::Integer(v["above_speed"], Reader::Join(place, "above_speed"), 0,
                                       fault_max::StallSpeed);
    }
    if (v.contains("above_acc")) {
        f.stallAcc = Reader::Integer(v["above_acc"], Reader::Join(place, "above_acc"), 0,
                                     fault_max::StallAcc);
    }
    if (v.contains("share")) {
        f.stallSharePpm = ReadMillionths(v["share"], Reader::Join(place, "share"), 0, 1, "0..1");
    }
    // Asked last, since Stalls() is answered from f, which the keys above fill in.
    if (!f.Stalls()) {
        throw Fault{place, "needs above_speed or above_acc"};
    }
}

void ReadFaults(const json& v, const std::string& place, AxisFaults& f) {
    Reader::OnlyKeys(v, place,
                     {"encoder_reversed", "encoder_ratio", "limits_swapped", "stuck", "backlash",
                      "lost_pulses", "home_jitter", "alarm_following_error"});
    if (v.contains("encoder_reversed")) {
        f.encoderReversed =
            ReadBool(v["encoder_reversed"], Reader::Join(place, "encoder_reversed"));
    }
    if (v.contains("encoder_ratio")) {
        // The lower bound of 0.000001 becomes 1 millionth, so an accepted ratio is never rounded
        // to 0.
        f.encoderRatioPpm = ReadMillionths(v["encoder_ratio"], Reader::Join(place, "encoder_ratio"),
                                           0.000001, 100, "0.000001..100");
    }
    if (v.contains("limits_swapped")) {
        f.limitsSwapped = ReadBool(v["limits_swapped"], Reader::Join(place, "limits_swapped"));
    }
    if (v.contains("stuck")) {
        ReadStuck(v["stuck"], Reader::Join(place, "stuck"), f);
    }
    if (v.contains("backlash")) {
        f.backlash =
            Reader::Integer(v["backlash"], Reader::Join(place, "backlash"), 0, fault_max::Backlash);
    }
    if (v.contains("lost_pulses")) {
        ReadLostPulses(v["lost_pulses"], Reader::Join(place, "lost_pulses"), f);
    }
    if (v.contains("home_jitter")) {
        f.homeJitter = Reader::Integer(v["home_jitter"], Reader::Join(place, "home_jitter"), 0,
                                       fault_max::HomeJitter);
    }
    if (v.contains("alarm_following_error")) {
        f.alarmFollowingError = Reader::Integer(v["alarm_following_error"],
                                                Reader::Join(place, "alarm_following_error"), 0,
                                                fault_max::FollowingError);
    }
}

void ReadAxis(const json& v, const std::string& place, AxisConfig& a) {
    Reader::OnlyKeys(
        v, place,
        {"range", "limit_minus", "limit_plus", "near_home", "home", "index_every", "levels",
         "alarm", "emergency", "position", "servo_lag_ms", "inp_band", "faults"});
    if (v.contains("range")) {
        ReadRange(v["range"], Reader::Join(place, "range"), a);
    }
    if (v.contains("limit_minus")) {
        a.limitMinus = Reader::Integer(v["limit_minus"], Reader::Join(place, "limit_minus"),
                                       -kPosMax, kPosMax);
    }
    if (v.contains("limit_plus")) {
        a.limitPlus =
            Reader::Integer(v["limit_plus"], Reader::Join(place, "limit_plus"), -kPosMax, kPosMax);
    }
    // Stands outside both ifs so that a limit given alone is also checked against the other's
    // default. Equal limits are refused here, unlike the pairs read by ReadPair.
    if (a.limitMinus >= a.limitPlus) {
        throw Fault{place, "limit_minus must lie below limit_plus"};
    }
    if (v.contains("near_home")) {
        ReadPair(v["near_home"], Reader::Join(place, "near_home"), a.nearHomeLow, a.nearHomeHigh);
    }
    if (v.contains("home")) {
        ReadPair(v["home"], Reader::Join(place, "home"), a.homeLow, a.homeHigh);
    }
    if (v.contains("index_every")) {
        a.indexEvery =
            Reader::Integer(v["index_every"], Reader::Join(place, "index_every"), 1, kPosMax);
    }
    if (v.contains("levels")) {
        ReadLevels(v["levels"], Reader::Join(place, "levels"), a);
    }
    if (v.contains("alarm")) {
        a.alarm = ReadBool(v["alarm"], Reader::Join(place, "alarm"));
    }
    if (v.contains("emergency")) {
        a.emergency = ReadBool(v["emergency"], Reader::Join(place, "emergency"));
    }
    // Bounded only by kPosMax and not compared with the limits, so an axis may be configured to
    // start beyond one of them.
    if (v.contains("position")) {
        a.position =
            Reader::Integer(v["position"], Reader::Join(place, "position"), -kPosMax, kPosMax);
    }
    if (v.contains("servo_lag_ms")) {
        const json& lag = v["servo_lag_ms"];
        std::string at = Reader::Join(place, "servo_lag_ms");
        if (!lag.is_number()) {
            throw Fault{at, "expected a number of milliseconds"};
        }
        double ms = lag.get<double>();
        if (!(ms >= 0 && ms <= 1000)) {
            throw Fault{at, "must lie in 0..1000"};
        }
        // Milliseconds may have a fraction: 2.5 becomes 2500 microseconds, and anything below half
        // a microsecond becomes 0.
        a.servoLagUs = std::llround(ms * 1000);
    }
    if (v.contains("inp_band")) {
        a.inpBand = Reader::Integer(v["inp_band"], Reader::Join(place, "inp_band"), 0, 1000000);
    }
    if (v.contains("faults")) {
        ReadFaults(v["faults"], Reader::Join(place, "faults"), a.faults);
    }
}

// Where the parser is in the document, so that a repeated key can be named with its place:
// one frame per open object or array.
class KeyTracker {
public:
    // The finished document holds one value per key, so a repeat can be seen only while parsing.
    // The Fault thrown here leaves json::parse and is caught in FromJson; returning true tells the
    // library to keep what it has just parsed.
    bool operator()(int, json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start:
            case json::parse_event_t::array_start:
                frames_.emplace_back();
                frames_.back().array = event == json::parse_event_t::array_start;
                break;
            case json::parse_event_t::key: {
                Frame& f = frames_.back();
                f.key = parsed.get<std::string>();
                if (!f.keys.insert(f.key).second) {
                    throw Fault{Place(), "key \"" + Shown(f.key, kKeyBytes) + "\" appears twice"};
                }
                break;
            }
            case json::parse_event_t::object_end:
            case json::parse_event_t::array_end:
                // The closed frame has to go first, because Completed must count the finished
                // object or array in its parent, not in itself.
                frames_.pop_back();
                Completed();
                break;
            case json::parse_event_t::value:
                Completed();
                break;
        }
        return true;
    }

private:
    struct Frame {
        bool array = false;
        size_t index = 0;
        std::string key;
        std::set<std::string> keys;
    };

    // A value of the innermost array is complete: the next one has the next index.
    void Completed() {
        // Objects need no counting, as the next key event replaces the frame's key. There is no
        // frame left once the outermost value ends, or when the document is a single scalar.
        if (!frames_.empty() && frames_.back().array) {
            ++frames_.back().index;
        }
    }

    // The place of the innermost object, in the notation of the other faults.
    std::string Place() const {
        // The innermost frame is left out, since the fault text names its key. For "slot" repeated
        // in the second module, the outer frames hold the key modules and index 1, which gives
        // modules[1].
        std::string place;
        // Shown in kPieceBytes at most: a place nested deeper is cut off there.
        for (size_t i = 0; i + 1 < frames_.size() && place.size() <= kPieceBytes; ++i) {
            const Frame& f = frames_[i];
            place =
                f.array ? place + "[" + std::to_string(f.index) + "]" : Reader::Join(place, f.key);
        }
        return place;
    }

    std::vector<Frame> frames_;
};

SimConfig Parse(const json& doc) {
    SimConfig config;
    Reader::OnlyKeys(doc, "", {"modules"});
    // The key is required, but an empty array is accepted and gives a configuration without
    // modules.
    if (!doc.contains("modules") || !doc["modules"].is_array()) {
        throw Fault{"modules", "expected an array of modules"};
    }
    const json& modules = doc["modules"];
    if (modules.size() > 8) {
        throw Fault{"modules", "at most 8 modules"};
    }
    std::set<int64_t> slots, cardIds;
    for (size_t m = 0; m < modules.size(); ++m) {
        std::string place = "modules[" + std::to_string(m) + "]";
        const json& mv = modules[m];
        Reader::OnlyKeys(mv, place, {"slot", "card_id", "axes"});
        if (!mv.contains("slot")) {
            throw Fault{place, "missing slot"};
        }
        ModuleConfig module;
        int64_t slot = Reader::Integer(mv["slot"], place + ".slot", 0, 7);
        if (!slots.insert(slot).second) {
            throw Fault{place + ".slot", "slot " + std::to_string(slot) + " is used twice"};
        }
        module.slot = static_cast<uint8_t>(slot);
        // A module without card_id takes its slot number, which takes part in the duplicate check
        // too: slot 2 without an id clashes with another module whose card_id is 2.
        module.cardId =
            mv.contains("card_id")
                ? static_cast<uint8_t>(Reader::Integer(mv["card_id"], place + ".card_id", 0, 255))
                : module.slot;
        if (!cardIds.insert(module.cardId).second) {
            throw Fault{place + ".card_id",
                        "card id " + std::to_string(module.cardId) + " is used twice"};
        }
        if (mv.contains("axes")) {
            const json& axes = mv["axes"];
            // The size is checked before the loop indexes module.axes. Entries are matched by
            // position, so axes past the end of a shorter array keep their defaults, and an empty
            // object skips an axis.
            if (!axes.is_array() || axes.size() > 4) {
                throw Fault{place + ".axes", "expected an array of at most 4 axes"};
            }
            for (size_t a = 0; a < axes.size(); ++a) {
                ReadAxis(axes[a], place + ".axes[" + std::to_string(a) + "]", module.axes[a]);
            }
        }
        config.modules.push_back(module);
    }
    return config;
}

}  // namespace

// The built-in servos trail a move by a little, so the following error can be seen.
constexpr int64_t kBuiltInLagUs = 2000;

// Two modules, in slots 1 and 3, each with its card id equal to its slot. The lag is set only
// here: an axis from a file without servo_lag_ms keeps the default of AxisConfig instead.
SimConfig SimConfig::BuiltIn() {
    SimConfig c;
    for (uint8_t slot : {1, 3}) {
        ModuleConfig m;
        m.slot = slot;
        m.cardId = slot;
        for (auto& a : m.axes) {
            a.servoLagUs = kBuiltInLagUs;
        }
        c.modules.push_back(m);
    }
    return c;
}

namespace {

// The controller's file is small; a bigger one is refused before it is read.
constexpr off_t kMaxFileBytes = 1 << 20;

// Each part is shortened separately, so a long path cannot push out the fault itself. The longest
// line is 3 x 300 bytes plus two separators of two bytes, 904 in all.
std::string FaultLine(std::string_view source, std::string_view place, std::string_view what) {
    std::string line = Shown(source, kPieceBytes) + ": ";
    if (!place.empty()) {
        line += Shown(place, kPieceBytes) + ": ";
    }
    return line + Shown(what, kPieceBytes);
}

// Closes the descriptor on every way out of ReadControllerFile. Copying is deleted because two
// owners would close the same number twice; the -1 of a failed open is held but not closed.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// The text of a regular file of at most kMaxFileBytes, or the fault. What is not a regular file
// (a FIFO would block the first call, a device could be read for ever) is refused before it is
// opened, and checked again once open, in case the path changed meanwhile.
std::optional<std::string> ReadControllerFile(const char* path, std::string& fault) {
    // Leaves its verdict in fault and returns whether there is one, so fault must be empty when
    // ReadControllerFile is called.
    auto refused = [&](struct stat& st) {
        if (S_ISDIR(st.st_mode)) {
            fault = "cannot be read";
        } else if (!S_ISREG(st.st_mode)) {
            fault = "not a regular file";
        } else if (st.st_size > kMaxFileBytes) {
            fault = "larger than 1 MiB";
        }
        return !fault.empty();
    };
    struct stat st {};
    if (::stat(path, &st) != 0) {
        fault = "cannot be read";
        return std::nullopt;
    }
    if (refused(st)) {
        return std::nullopt;
    }
    // O_NONBLOCK keeps the open from waiting if the path has become a FIFO since the stat, and
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    FileDescriptor fd(::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    // fstat looks at the file actually opened, whatever the path names by now, and refills st for
    // the second check.
    if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0) {
        fault = "cannot be read";
        return std::nullopt;
    }
    if (refused(st)) {
        return std::nullopt;
    }
    // One byte more than the limit, so that a file of exactly 1048576 bytes is accepted while one
    // that fills the buffer is known to be too large.
    std::string text(static_cast<size_t>(kMaxFileBytes) + 1, '\0');
    size_t got = 0;
    // A read may return fewer bytes than asked for, so reading goes on until the end of the file
    // or a full buffer; a call interrupted by a signal is simply repeated.
    while (got < text.size()) {
        ssize_t n = ::read(fd.Get(), text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            fault = "cannot be read";
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    if (got > static_cast<size_t>(kMaxFileBytes)) {
        fault = "larger than 1 MiB";  // it grew since it was looked at
        return std::nullopt;
    }
    // Without this the unused zero bytes of the buffer would stay in the text, and FromJson would
    // refuse it for its NUL bytes.
    text.resize(got);
    return text;
}

}  // namespace

// The source only names the text in the error line; it is not opened. Faults and library errors
// are returned in the error field rather than thrown.
SimConfig SimConfig::FromJson(std::string_view text, std::string_view source) {
    SimConfig failed;
    try {
        // The JSON library skips a byte-order mark and stops reading at a NUL; neither belongs
        // in the file, and what follows a NUL would be silently lost.
        if (text.starts_with("\xEF\xBB\xBF")) {
            throw Fault{"", "starts with a byte-order mark"};
        }
        if (auto nul = text.find('\0'); nul != std::string_view::npos) {
            throw Fault{"", "NUL byte at offset " + std::to_string(nul)};
        }
        // Parsing finishes before Parse starts, so a syntax error or a repeated key anywhere is
        // reported ahead of an unknown key or a value out of range.
        return Parse(json::parse(text, KeyTracker{}));
    } catch (const json::exception& e) {
        // Every error of the library (syntax, a number out of range, ...) becomes one line;
        // its text carries the line and column; drop its "[json.exception...] ".
        std::string_view what = e.what();
        if (auto p = what.find("] "); p != std::string_view::npos) {
            what.remove_prefix(p + 2);
        }
        failed.error = FaultLine(source, "", what);
    } catch (const Fault& f) {
        failed.error = FaultLine(source, f.place.empty() ? "document" : f.place, f.what);
    }
    return failed;
}

SimConfig SimConfig::FromEnvironment() {
    const char* path = std::getenv("KV4MX_SIM_CONFIG");
    // Unset and empty both select the built-in modules. Once a path is given, a file that cannot
    // be used yields an error and does not fall back to them.
    if (path == nullptr || *path == '\0') {
        return BuiltIn();
    }
    std::string fault;
    std::optional<std::string> text = ReadControllerFile(path, fault);
    if (!text) {
        SimConfig failed;
        failed.error = FaultLine(path, "", fault);
        return failed;
    }
    return FromJson(*text, path);
}

}  // namespace sim
