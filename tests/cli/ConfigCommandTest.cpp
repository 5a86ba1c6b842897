// The config sub-commands as a user runs them: what they print, what they write, and what
// they refuse.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "cli/CliFiles.h"
#include "cli/ConfigDocument.h"

namespace pavo {
namespace {

namespace fs = std::filesystem;

// Modules in slots 1 and 3; slot 1 AXIS-Y with High limit logic, soft limits on, two filters.
ConfigDocument TwoModules() {
    // Many tests below count on these exact values: they search the JSON text for the limit logic
    // 1 and for 250000, and they change bytes of the image at fixed offsets. A field not set here
    // keeps its default, so a change to this function needs a look at those searches and offsets
    // too.
    ConfigDocument doc;
    doc.slots[1].present = true;
    doc.slots[3].present = true;
    AxisSettings& y = doc.slots[1].axes[1];
    y.limitLogic = 1;
    y.pulseMode = 2;
    y.softLimitEnable = 1;
    y.softLimitSource = 1;
    y.softLimitPlus = 250000;
    y.softLimitMinus = -125000;
    // Bits 0 and 2. Show prints them as the groups "EMG, LMT, ORG, SD" and "INP, ALM", and the
    // delay code 3 below as 512 us.
    y.filterMask = 0x05;
    y.filterDelay = 3;
    return doc;
}

std::string ImageBytes(const ConfigDocument& doc) {
    // Built from the two iterators, the string keeps the zero bytes that fill much of an image; a
    // C string would end at the first one.
    const auto image = doc.ToImage();
    return std::string(image.begin(), image.end());
}

bool OneLine(const std::string& text) {
    // True when the first newline is also the last character: "a\n" passes, while "a" and "a\nb\n"
    // do not.
    return !text.empty() && text.back() == '\n' && text.find('\n') == text.size() - 1;
}

// Runs show on a file with known settings and checks one axis block in detail. The lines are
// compared with their padding and newline, so a changed column width fails as well as a changed
// word.
TEST(ConfigCommand, ShowUsesTheWindowsWords) {
    CliFiles files;
    const std::string file = files.Write("machine.bin", ImageBytes(TwoModules()));
    const auto r = CliFiles::Config({"show", file});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Modules in slots 1, 3."), std::string::npos) << r.out;
    // Slot 1 AXIS-Y's block, line by line.
    const std::size_t y = r.out.find("slot 1 AXIS-Y\n");
    ASSERT_NE(y, std::string::npos) << r.out;
    // Cuts the text down to AXIS-Y. The other axes print the same labels, so a search of the whole
    // output could be satisfied by a line of the wrong axis.
    const std::string block = r.out.substr(y, r.out.find("slot 1 AXIS-Z") - y);
    for (const char* line : {
             "  pulse mode          2:Pulse Active High / Dir. + Active Low\n",
             "  encoder mode        CW/CCW\n",
             "  limit logic         High\n",
             "  home logic          Low\n",
             "  software limit      on\n",
             "  compare source      Encoder Position\n",
             "  SL+                 250000\n",
             "  SL-                 -125000\n",
             "  INP/RDY             off\n",
             "  input filters       EMG, LMT, ORG, SD; INP, ALM\n",
             "  input signal delay  512 us\n",
         }) {
        EXPECT_NE(block.find(line), std::string::npos) << line << "in\n" << block;
    }
    EXPECT_EQ(r.out.find("slot 0 "), std::string::npos) << "an empty slot is not shown";
    EXPECT_NE(r.out.find("slot 3 AXIS-U\n"), std::string::npos);
}

// Values that fit their byte but have no wording must not make show fail: the status stays 0 and
// the raw number is printed beside or instead of a word.
TEST(ConfigCommand, ShowNamesValuesTheWindowHasNoWordFor) {
    ConfigDocument doc;
    doc.slots[0].present = true;
    doc.slots[0].axes[0].pulseMode = 9;
    doc.slots[0].axes[0].alarmEnable = 2;
    // 0x42 is 0x02 + 0x40. The first bit is shown as INDEX, the second matches no named filter and
    // is reported as 0x0040.
    doc.slots[0].axes[0].filterMask = 0x42;
    CliFiles files;
    const auto r = CliFiles::Config({"show", files.Write("odd.bin", ImageBytes(doc))});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("pulse mode          9 (not an item of the window)"), std::string::npos);
    EXPECT_NE(r.out.find("servo alarm         off (the file holds 2)\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("input filters       INDEX; other bits 0x0040 (a load drops them)\n"),
              std::string::npos)
        << r.out;
}

// Takes a file through export and import and expects the same bytes back. This works because the
// image comes from ToImage; a file with stray bytes in its padding is refused by export, as a
// later test shows.
TEST(ConfigCommand, ExportThenImportWritesTheSameFile) {
    CliFiles files;
    const std::string original = ImageBytes(TwoModules());
    const std::string bin = files.Write("machine.bin", original);
    const std::string json = files.Path("machine.json").string();
    const std::string back = files.Path("back.bin").string();

    auto r = CliFiles::Config({"export", bin, "-o", json});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // The same export without -o, to compare the text of the two ways out.
    const auto toStdout = CliFiles::Config({"export", bin});
    EXPECT_EQ(toStdout.out, CliFiles::Read(json)) << "-o and standard output hold the same text";

    r = CliFiles::Config({"import", json, "-o", back});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(CliFiles::Read(back), original);
    // Nothing but the two outputs is left in the folder (no temporary files).
    EXPECT_EQ(files.Entries(),
              (std::vector<std::string>{"back.bin", "machine.bin", "machine.json"}));
}

// Each case spoils one thing in a good document and runs a real import over an output that already
// exists. The checks are the same for all cases: status 2, a single error line that starts with
// the input's path, and an untouched output.
TEST(ConfigCommand, ImportRefusesABadDocumentAndWritesNothing) {
    const std::string good = TwoModules().ToJson();
    // Replaces the first match only, which decides the place named in the messages. The first
    // "pulse_mode" belongs to slot 1 AXIS-X, while the first "limit_logic" with value 1 belongs to
    // AXIS-Y, since AXIS-X holds 0 there.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const auto at = text.find(from);
        // Without this check a change in the JSON layout would leave the document good, and the
        // case would fail later with a misleading message.
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    struct Case {
        const char* what;
        std::string text;
        const char* message;  // part of the one line printed
    };
    // The numbers sit just past a bound where they can: 256 for a byte, 2147483648 for a signed
    // 32-bit limit. 1e400 and 1e30 fail at different stages: the first does not fit a double and
    // stops the parser, the second parses and is then refused by the range check of its field.
    const Case cases[] = {
        {"malformed", good.substr(0, good.size() / 2), "not valid JSON: parse error at line"},
        {"not JSON at all", "slot 1: on\n", "not a JSON document"},
        {"unknown key", replaced("\"pulse_mode\"", "\"pulse_mod\""),
         "slot 1 AXIS-X: unknown key \"pulse_mod\""},
        {"missing field", replaced("\"alarm_logic\": 0,\n", ""),
         "slot 1 AXIS-X: missing \"alarm_logic\""},
        {"out of range", replaced("\"limit_logic\": 1", "\"limit_logic\": 256"),
         "slot 1 AXIS-Y limit_logic: 256 is out of range 0..255"},
        {"negative byte", replaced("\"limit_logic\": 1", "\"limit_logic\": -1"),
         "slot 1 AXIS-Y limit_logic: -1 is out of range 0..255"},
        {"too big for 32 bits", replaced("250000", "2147483648"),
         "soft_limit_plus: 2147483648 is out of range -2147483648..2147483647"},
        {"huge", replaced("250000", "18446744073709551615"), "is out of range"},
        {"too large for a double", replaced("250000", "1e400"),
         "not valid JSON: number overflow parsing '1e400'"},
        {"far too large", replaced("\"limit_logic\": 1", "\"limit_logic\": 1e30"),
         "slot 1 AXIS-Y limit_logic: 1e+30 is out of range 0..255"},
        {"far too small", replaced("250000", "-1e30"),
         "soft_limit_plus: -1e+30 is out of range -2147483648..2147483647"},
        {"not a whole number", replaced("\"limit_logic\": 1", "\"limit_logic\": 1.5"),
         "limit_logic: 1.5 is not a whole number"},
        {"text for a number", replaced("\"limit_logic\": 1", "\"limit_logic\": \"High\""),
         "limit_logic: \"High\" is not a whole number"},
        {"slot outside 0..7", replaced("\"slot\": 3", "\"slot\": 8"),
         "slots[1] slot: 8 is out of range 0..7"},
        {"slot repeated", replaced("\"slot\": 3", "\"slot\": 1"),
         "slots[1]: slot 1 is listed twice"},
        {"key repeated", replaced("\"pulse_mode\": 0,", "\"pulse_mode\": 0, \"pulse_mode\": 1,"),
         "the key \"pulse_mode\" is given twice in one object"},
        {"axis missing", replaced("\"U\"", "\"V\""), "slot 1 axes: unknown key \"V\""},
        {"other document", "{\"name\": \"pavo\"}", "the document: unknown key \"name\""},
        {"other format", replaced("kv4mx-pavo configuration", "something else"),
         "\"format\": \"something else\" is not \"kv4mx-pavo configuration\""},
        {"newer version", replaced("\"version\": 1", "\"version\": 2"), "\"version\": 2"},
        {"slots not a list", replaced("\"slots\": [", "\"slots\": {\"a\": ["), ""},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so the list of entries checked at the end holds nothing from
        // the case before.
        CliFiles files;
        const std::string in = files.Write("in.json", c.text);
        // An existing output stays as it was.
        const std::string out = files.Write("out.bin", "previous contents");
        const auto r = CliFiles::Config({"import", in, "-o", out});
        EXPECT_EQ(r.status, 2) << c.what;
        EXPECT_TRUE(OneLine(r.err)) << c.what << ": " << r.err;
        // rfind with position 0 can match only at the very start, so this tests for a prefix.
        EXPECT_EQ(r.err.rfind("kv4mx-pavo: " + in + ": ", 0), 0u) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(CliFiles::Read(out), "previous contents") << c.what;
        // Also shows that a refused import leaves no temporary file behind.
        EXPECT_EQ(files.Entries(), (std::vector<std::string>{"in.json", "out.bin"})) << c.what;
    }
}

// The bytes of `good` with `at` set to `value`.
std::string Changed(std::string bytes, std::size_t at, char value) {
    // The string was passed by value, so the caller's bytes stay as they are. The index is not
    // checked and must lie inside the image.
    bytes[at] = value;
    return bytes;
}

// Export is stricter than the program's load. Every case must be refused by export; the two that
// are too short to load must be refused by show and diff as well.
TEST(ConfigCommand, ExportTakesOnlyFilesAsTheProgramWritesThem) {
    const std::string good = ImageBytes(TwoModules());
    // loadable selects which commands have to refuse the file and whether the error must point the
    // user to show and diff.
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
        bool loadable;  // the program's load takes it, so show reads it
    };
    // The offsets follow the file layout: 8 slot records of 116 bytes make 928, and a record is 4
    // bytes followed by four axis blocks of 28. So 116 + 4 + 28 + 27 is the last byte of slot 1's
    // AXIS-Y block, which the message counts from the start of the record: 4 + 28 + 27 = 59.
    const Case cases[] = {
        {"short", good.substr(0, 500), "500 bytes, where a configuration file has exactly 928",
         false},
        {"empty", "", "0 bytes", false},
        {"long", good + "x", "929 bytes", true},
        {"present byte", Changed(good, 116, 2), "slot 1: the present byte is 2, not 0 or 1", true},
        {"record padding", Changed(good, 116 + 2, 1), "slot 1: byte 2 of the record is 1", true},
        {"block padding", Changed(good, 116 + 4 + 28 + 27, 1), "slot 1: byte 59 of the record is 1",
         true},
        {"empty slot holding settings", Changed(good, 2 * 116 + 10, 7),
         "slot 2: byte 10 of the record is 7, but the slot is marked empty", true},
        {"soft-limit values with soft limits off", Changed(good, 116 + 4 + 8, 5),
         "slot 1 AXIS-X: soft limits are off but its source and limits are not 0", true},
    };
    for (const Case& c : cases) {
        CliFiles files;
        const std::string file = files.Write("in.bin", c.bytes);
        std::vector<std::vector<std::string>> refusing = {{"export", file}};
        // Files too short to load have no settings to show or compare, so all three commands are
        // tried on them. For the others show and diff succeed, which the next test covers.
        if (!c.loadable)
            refusing.insert(refusing.end(), {{"show", file}, {"diff", file, file}});
        for (const auto& args : refusing) {
            const auto r = CliFiles::Config(args);
            EXPECT_EQ(r.status, 2) << c.what << " " << args[0];
            EXPECT_EQ(r.out, "") << c.what << ": nothing partial is printed";
            EXPECT_TRUE(OneLine(r.err)) << c.what << ": " << r.err;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
            // The hint makes sense only where show and diff would really accept the file.
            if (c.loadable) {
                EXPECT_NE(r.err.find("config show and diff read such a file"), std::string::npos);
            }
        }
        // The runs above printed to standard output; this one names an output file, which must not
        // be created when the input is refused.
        const auto r = CliFiles::Config({"export", file, "-o", files.Path("out.json").string()});
        EXPECT_EQ(r.status, 2);
        EXPECT_FALSE(fs::exists(files.Path("out.json"))) << c.what;
    }
}

// `show` output without its first line (which names the file) and its "noticed" lines.
std::string Values(const std::string& shown) {
    // Lets a test compare the settings of two shown files whose paths and notes differ.
    std::string kept;
    // Starts after the first newline, which skips the line with the file name.
    std::size_t at = shown.find('\n') + 1;
    while (at < shown.size()) {
        // end lies one past the newline, so a kept line is copied together with it. The loop
        // counts on the text ending in a newline, as show's output does.
        const std::size_t end = shown.find('\n', at) + 1;
        const std::string line = shown.substr(at, end - at);
        if (line.rfind("  noticed: ", 0) != 0)
            kept += line;
        at = end;
    }
    return kept;
}

// The counterpart of the export test: the same kinds of odd bytes are read here, with a note for
// each oddity. Show must give the note and otherwise the values of the clean file; diff against
// the clean file must give the note and no difference, except where the odd byte really adds a
// module.
TEST(ConfigCommand, ShowAndDiffReadEveryFileTheProgramLoadsAndSayWhatTheyNoticed) {
    const std::string good = ImageBytes(TwoModules());
    struct Case {
        const char* what;
        std::string bytes;
        const char* note;
    };
    // The padding case changes two bytes of one record and expects them gathered in a single note.
    // The last case puts '{', which is 123, in the first byte of the file: that is slot 0's
    // present byte, and also how a JSON document could begin.
    const Case cases[] = {
        {"long", good + "xyz", "bytes beyond 928 ignored (the file has 931)"},
        {"present byte", Changed(good, 116, 2), "slot 1: present byte 2 read as present"},
        {"record padding", Changed(Changed(good, 116 + 2, 1), 116 + 4 + 28 + 27, 9),
         "slot 1: padding not zero (bytes 2, 59 of the record; a load ignores them)"},
        {"empty slot holding settings", Changed(good, 2 * 116 + 10, 7),
         "slot 2: marked empty but holds settings (byte 10 of the record; a load ignores them)"},
        {"soft-limit values with soft limits off", Changed(good, 116 + 4 + 8, 5),
         "slot 1 AXIS-X: source and SL+/SL- held with soft limits off (a load ignores them)"},
        // A file whose present byte is '{' is still a file, not a document.
        {"present byte '{'", Changed(good, 0, '{'), "slot 0: present byte 123 read as present"},
    };
    CliFiles files;
    const std::string clean = files.Write("clean.bin", good);
    const auto expected = CliFiles::Config({"show", clean});
    ASSERT_EQ(expected.status, 0) << expected.err;
    // The clean file must give no note, or the comparisons below would prove nothing.
    EXPECT_EQ(expected.out.find("noticed"), std::string::npos) << expected.out;
    for (const Case& c : cases) {
        // The folder is shared by all cases, and each one overwrites odd.bin.
        const std::string odd = files.Write("odd.bin", c.bytes);
        const auto shown = CliFiles::Config({"show", odd});
        ASSERT_EQ(shown.status, 0) << c.what << ": " << shown.err;
        EXPECT_NE(shown.out.find("\n  noticed: " + std::string(c.note) + "\n"), std::string::npos)
            << c.what << "\n"
            << shown.out;
        // Byte 0 is slot 0's present byte. It is zero in all cases but the last, where slot 0
        // turns into a module and the shown values can no longer equal those of the clean file.
        if (c.bytes[0] == 0) {
            EXPECT_EQ(Values(shown.out), Values(expected.out)) << c.what;
        } else {
            EXPECT_NE(shown.out.find("Modules in slots 0, 1, 3."), std::string::npos) << c.what;
        }

        const auto diff = CliFiles::Config({"diff", clean, odd});
        // Diff puts the path before the note, since it reads two files and the reader has to know
        // which one is odd.
        const std::string noticed = odd + ": noticed: " + c.note + "\n";
        if (c.bytes[0] == 0) {
            // A note alone does not count as a difference, so the status stays 0.
            EXPECT_EQ(diff.status, 0) << c.what << ": a load takes the same from both";
            EXPECT_EQ(diff.out, noticed) << c.what;
        } else {
            // Here the module in slot 0 is a real difference: status 1, with the note printed
            // before it.
            EXPECT_EQ(diff.status, 1) << c.what;
            EXPECT_EQ(diff.out, noticed + "slot 0: module absent -> present\n") << c.what;
        }
    }
}

// Checks that both commands work on what a load would take and not on the raw bytes. One axis gets
// three odd bytes with different outcomes: the soft-limit values are ignored with a note, the
// alarm byte is a difference, and the filter bit makes no difference at all.
TEST(ConfigCommand, ShowAndDiffGiveWhatALoadTakes) {
    // Slot 1 AXIS-X: soft limits off with values stored anyway, the alarm enable byte 2,
    // a filter bit that has no box.
    std::string bytes = ImageBytes(TwoModules());
    const std::size_t x = ConfigFile::AxisBlockOffset(1, 0);
    // Offsets within the axis block: 7 is the compare source, 8 the lowest byte of SL+, 20 the
    // alarm enable and 22 the filter mask. The soft-limit enable is left at 0, which is what makes
    // the first two unused.
    bytes[x + 7] = 1;
    bytes[x + 8] = 0x10;
    bytes[x + 20] = 2;
    bytes[x + 22] = 0x40;
    CliFiles files;
    const std::string clean = files.Write("clean.bin", ImageBytes(TwoModules()));
    const std::string odd = files.Write("odd.bin", bytes);
    const auto shown = CliFiles::Config({"show", odd});
    ASSERT_EQ(shown.status, 0) << shown.err;
    const std::size_t from = shown.out.find("slot 1 AXIS-X\n");
    // Keeps AXIS-X alone, because AXIS-Y has soft limits on and prints the very labels that must
    // be absent here.
    const std::string axisX = shown.out.substr(from, shown.out.find("slot 1 AXIS-Y") - from);
    EXPECT_NE(axisX.find("  software limit      off\n"), std::string::npos) << axisX;
    EXPECT_NE(axisX.find("  servo alarm         off (the file holds 2)\n"), std::string::npos);
    for (const char* unused : {"compare source", "SL+", "SL-"})
        EXPECT_EQ(axisX.find(unused), std::string::npos) << unused << " is shown\n" << axisX;
    // Soft limits on: shown.
    EXPECT_NE(shown.out.find("  SL+                 250000\n"), std::string::npos);

    // Only the enable byte tells the two apart in what a load takes.
    auto diff = CliFiles::Config({"diff", clean, odd});
    EXPECT_EQ(diff.status, 1);
    // The whole output is compared, so the filter bit 0x40 must not produce a line. The alarm is
    // off on both sides, yet the raw 2 is kept by a load and so counts as a change.
    EXPECT_EQ(diff.out,
              odd +
                  ": noticed: slot 1 AXIS-X: source and SL+/SL- held with soft limits off (a "
                  "load ignores them)\n" +
                  "slot 1 AXIS-X: servo alarm off -> off (the file holds 2)\n");

    // Soft limits turned off: the values the file held before are unused now.
    ConfigDocument off = TwoModules();
    // The document still holds the source, 250000 and -125000. No "noticed" line is expected
    // below, so ToImage has to write these as zeros once the enable is 0.
    off.slots[1].axes[1].softLimitEnable = 0;
    diff = CliFiles::Config({"diff", clean, files.Write("off.bin", ImageBytes(off))});
    EXPECT_EQ(diff.status, 1);
    EXPECT_EQ(diff.out,
              "slot 1 AXIS-Y: software limit on -> off\n"
              "slot 1 AXIS-Y: compare source Encoder Position -> unused\n"
              "slot 1 AXIS-Y: SL+ 250000 -> unused\n"
              "slot 1 AXIS-Y: SL- -125000 -> unused\n");
}

TEST(ConfigCommand, ImportWritesTheSoftLimitValuesOnlyWithSoftLimitsOn) {
    // Slot 1 AXIS-X off (0) and AXIS-Z off (enable 2) with values in the document, AXIS-Y on.
    auto doc = nlohmann::ordered_json::parse(TwoModules().ToJson());
    auto& axes = doc["slots"][0]["axes"];
    // The index 0 above is the first module listed, which is slot 1: empty slots are not in the
    // document.
    axes["X"]["soft_limit_plus"] = 77;
    axes["X"]["soft_limit_source"] = 1;
    axes["Z"]["soft_limit_enable"] = 2;
    axes["Z"]["soft_limit_minus"] = -77;
    // JSON has one kind of number: these are the whole numbers 1 and 3.
    const std::string text = std::regex_replace(
        std::regex_replace(doc.dump(2), std::regex("\"limit_logic\": 1"), "\"limit_logic\": 1.0"),
        std::regex("\"filter_delay\": 3"), "\"filter_delay\": 3e0");
    // Guards the replacement: if the spacing of the dump changed, the pattern would match nothing
    // and the import would see plain integers only.
    ASSERT_NE(text.find("1.0"), std::string::npos);
    CliFiles files;
    const std::string in = files.Write("in.json", text);
    const std::string out = files.Path("out.bin").string();
    const auto r = CliFiles::Config({"import", in, "-o", out});
    ASSERT_EQ(r.status, 0) << r.err;
    // X must come out as if nothing had been set, so its 77 and its source are lost. Z keeps its
    // enable byte 2 but loses the -77, because 2 does not count as on.
    ConfigDocument expected = TwoModules();
    expected.slots[1].axes[2].softLimitEnable = 2;
    const std::string written = CliFiles::Read(out);
    EXPECT_EQ(written, ImageBytes(expected));
    for (std::size_t axis : {0, 2}) {
        const std::size_t block = ConfigFile::AxisBlockOffset(1, axis);
        // The nine bytes are the source (1), SL+ (4) and SL- (4).
        EXPECT_EQ(written.substr(block + 7, 9), std::string(9, '\0')) << "axis " << axis;
    }
    // AXIS-Y has soft limits on, so its values must survive. 250000 is 0x3D090, whose lowest byte
    // is 0x90 = 144, stored first. The cast is needed because a signed char would hold it as -112
    // and never compare equal.
    EXPECT_EQ(static_cast<uint8_t>(written[ConfigFile::AxisBlockOffset(1, 1) + 8]), 250000 & 0xff);
}

// Covers errors found before any settings are handled: paths that cannot be used, options and
// operands that are missing or unknown, and then the help text, which is the successful way to get
// the usage.
TEST(ConfigCommand, UnreadablePathsAndBadArgumentsGiveOneLine) {
    CliFiles files;
    const std::string bin = files.Write("a.bin", ImageBytes(TwoModules()));
    const std::string missing = files.Path("missing.bin").string();
    const std::string folder = files.Path("").string();
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // The expected texts are parts of the message. Importing a binary file belongs here too, as a
    // wrong kind of input for that command.
    const Case cases[] = {
        {{"show", missing}, "cannot read"},
        {{"show", folder}, "it is a folder"},
        {{"diff", bin, missing}, "cannot read"},
        {{"import", bin, "-o", files.Path("x.bin").string()}, "not a JSON document"},
        {{"import", bin}, "needs -o OUT"},
        {{"export", bin, "-o"}, "-o needs a file name"},
        {{"export", bin, "-o", folder}, "it is a folder"},
        {{"export", bin, "-o", (files.Path("no-such-folder") / "x.json").string()}, "cannot write"},
        {{"show"}, "usage: kv4mx-pavo config show FILE"},
        {{"show", bin, bin}, "usage: kv4mx-pavo config show FILE"},
        {{"show", "--colour", bin}, "unknown option --colour"},
        {{"merge", bin}, "unknown sub-command merge"},
    };
    for (const Case& c : cases) {
        const auto r = CliFiles::Config(c.args);
        // Status 2 stands for every kind of trouble, and stays apart from the 1 that diff returns
        // for a difference.
        EXPECT_EQ(r.status, 2) << c.args[0] << " " << c.message;
        EXPECT_TRUE(OneLine(r.err)) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // No arguments at all is an error, while asking for help is not.
    EXPECT_EQ(CliFiles::Config({}).status, 2);
    const auto help = CliFiles::Config({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* usage : {"show FILE", "export FILE [-o OUT.json]", "import IN.json -o OUT",
                              "diff A B", "Exit status"})
        EXPECT_NE(help.out.find(usage), std::string::npos) << usage;
    // Asked after a command, even among its operands: the same text, nothing else done.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"show", "--help"},
          {"diff", bin, "-h"},
          {"import", "--help", "-o", files.Path("never.bin").string()},
          {"help"}}) {
        // Help wins over the command: the operands are not used, so the import in this list must
        // not create never.bin.
        const auto r = CliFiles::Config(args);
        EXPECT_EQ(r.status, 0) << args[0] << " " << r.err;
        EXPECT_EQ(r.out, help.out) << args[0];
        EXPECT_EQ(r.err, "");
    }
    EXPECT_FALSE(fs::exists(files.Path("never.bin")));
    // The descriptions start in one column.
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) {
        // Looks at the indented lines only. The search for two spaces starts after the indent and
        // finds the gap before the description, whose first character must be at index 29. For "
        // show FILE", 11 characters long, that means 18 spaces. An indented line without a gap
        // fails, as nothing is found.
        if (line.rfind("  ", 0) == 0) {
            EXPECT_EQ(line.find_first_not_of(' ', line.find("  ", 2)), 29u) << line;
        }
    }
}

// Checks diff's text and its three statuses: 0 for equal, 1 for different, 2 for trouble. A
// configuration may be given as a binary file or as its JSON export, in either position.
TEST(ConfigCommand, DiffListsEachFieldLikeDiff) {
    CliFiles files;
    const ConfigDocument a = TwoModules();
    ConfigDocument b = a;
    // One change in each of two modules, to show that the lines come in slot order and leave out
    // the fields that agree.
    b.slots[1].axes[1].limitLogic = 0;
    b.slots[3].axes[3].filterMask = 0x10;
    const std::string binA = files.Write("a.bin", ImageBytes(a));
    const std::string binB = files.Write("b.bin", ImageBytes(b));
    const std::string jsonB = files.Write("b.json", b.ToJson());

    auto r = CliFiles::Config({"diff", binA, binA});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    const std::string expected =
        "slot 1 AXIS-Y: limit logic High -> Low\n"
        "slot 3 AXIS-U: input filters none -> IN3\n";
    // The same changes read from the image and from the JSON must give the same text.
    for (const std::string& other : {binB, jsonB}) {
        r = CliFiles::Config({"diff", binA, other});
        EXPECT_EQ(r.status, 1) << other;
        EXPECT_EQ(r.out, expected) << other;
    }
    // The same configuration as a file and as its export: equal.
    r = CliFiles::Config({"diff", jsonB, binB});
    EXPECT_EQ(r.status, 0) << r.out << r.err;

    ConfigDocument c = a;
    // A module on one side only gives a single line; its axis fields are not listed one by one.
    c.slots[3].present = false;
    c.slots[6].present = true;
    r = CliFiles::Config({"diff", binA, files.Write("c.bin", ImageBytes(c))});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "slot 3: module present -> absent\nslot 6: module absent -> present\n");

    // Five bytes are too few to load. Diff must then print no differences and return 2, so that a
    // script cannot take the failure for a plain difference.
    r = CliFiles::Config({"diff", binA, files.Write("bad.bin", "short")});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(OneLine(r.err)) << r.err;
}

}  // namespace
}  // namespace pavo
