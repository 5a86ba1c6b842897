// libFuzzer target: any byte string as the configuration file, loaded into card tables of a
// few module layouts over the recording driver. A crash, a sanitizer report or a broken
// table invariant stops the run.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/CardTable.h"
#include "core/ConfigFile.h"
#include "platform/Disk.h"
#include "platform/Prompts.h"
#include "support/RecordingDriver.h"

namespace {

namespace fs = std::filesystem;
using pavo::AxisSettings;
using pavo::CardRecord;
using pavo::CardTable;

constexpr const char* kInputPath = "\\Fuzz\\KV4MX_Config.bin";
// The sizes depend on each other: a record is 4 + 4 * 28 = 116 bytes, and eight records make 928.
// Slot 3, axis 2 therefore starts at 3 * 116 + 4 + 2 * 28 = 408.
constexpr std::size_t kRecord = 116, kFileSize = 928, kFirstBlock = 4, kBlock = 28;

// Module layouts the file is checked against: the usual two modules, a full controller, and
// one module in the last slot.
const std::vector<std::vector<uint8_t>> kLayouts = {{1, 3}, {0, 1, 2, 3, 4, 5, 6, 7}, {7}};

// Message boxes are counted, never shown.
class SilentPrompts : public pf::Prompts {
public:
    void MessageBox(std::string_view, std::string_view) override { ++messages; }
    void Beep() override {}
    std::optional<std::string> FileOpen(const pf::FileOpenRequest&) override {
        return std::nullopt;
    }
    // Set back to 0 before each load, so it counts the messages of one load only.
    int messages = 0;
};

fs::path g_disk;
fs::path g_hostFile;
// Registered by address in LLVMFuzzerInitialize, so it has to live as long as the program.
SilentPrompts g_prompts;

void Fail(const char* what, int slot, int axis) {
    std::fprintf(stderr, "invariant broken: %s (slot %d, axis %d)\n", what, slot, axis);
    // Aborting is what makes libFuzzer treat the input as a crash and keep it.
    std::abort();
}

// A slot or axis of -1 means that the broken rule is not tied to one.
void Check(bool ok, const char* what, int slot = -1, int axis = -1) {
    if (!ok)
        Fail(what, slot, axis);
}

// Rebuilds the mask from the separate flags, so that a table whose mask and flags have drifted
// apart can be caught.
uint16_t FilterFlagsMask(const AxisSettings& s) {
    using namespace pavo::filter_bit;
    return static_cast<uint16_t>((s.filterEmgLmtOrgSd ? EmgLmtOrgSd : 0) |
                                 (s.filterIndex ? Index : 0) | (s.filterInpAlm ? InpAlm : 0) |
                                 (s.filterExp ? Exp : 0) | (s.filterIn3 ? In3 : 0));
}

uint16_t IntFlagsMask(const AxisSettings& s) {
    using namespace pavo::int_bit;
    return static_cast<uint16_t>(
        (s.intPulseUp ? PulseUp : 0) | (s.intPosGeCompMinus ? PosGeCompMinus : 0) |
        (s.intPosLtCompMinus ? PosLtCompMinus : 0) | (s.intPosLtCompPlus ? PosLtCompPlus : 0) |
        (s.intPosGeCompPlus ? PosGeCompPlus : 0) | (s.intConstSpeedEnd ? ConstSpeedEnd : 0) |
        (s.intConstSpeedStart ? ConstSpeedStart : 0) | (s.intDriveFinished ? DriveFinished : 0) |
        (s.intHomeFinished ? HomeFinished : 0));
}

// The masks and the applied mark are compared here explicitly, so the answer does not depend on
// whether EqualAxisSettings looks at them.
bool SameAxis(const AxisSettings& a, const AxisSettings& b) {
    return CardTable::EqualAxisSettings(a, b) && a.filterMask == b.filterMask &&
           a.intFactorMask == b.intFactorMask && a.applied == b.applied;
}

bool SameRecord(const CardRecord& a, const CardRecord& b) {
    for (int i = 0; i < 4; ++i) {
        if (!SameAxis(a.axes[i], b.axes[i]) ||
            !CardTable::EqualMotionParams(a.motion[i], b.motion[i]) ||
            a.motion[i].moving != b.motion[i].moving || !(a.motion[i].range == b.motion[i].range))
            return false;
    }
    return CardTable::EqualInterpParams(a.interp, b.interp) && a.interp.moving == b.interp.moving;
}

// Settings the file does not carry, made different per axis so that a load that touched
// them would show: the servo state, interrupt factors (with their mask), soft-limit values.
void Prepare(CardTable& table, const std::vector<uint8_t>& slots) {
    for (uint8_t slot : slots) {
        for (int a = 0; a < 4; ++a) {
            AxisSettings& s = table.Record(slot).axes[a];
            // Neighbouring axes get opposite values: slot 1 gives 1, 0, 1, 0.
            s.servoOn = (slot + a) & 1;
            // These two flags take all four combinations over the axes: none, drive finished,
            // position compare, both.
            s.intDriveFinished = a & 1;
            s.intPosGeCompPlus = (a >> 1) & 1;
            // Must follow the flags it is computed from, since LoadInto later requires the mask to
            // equal their OR.
            s.intFactorMask = IntFlagsMask(s);
            s.softLimitSource = 1;
            // Slot 3, axis 2 gets 1032 and -1032; no two axes share a value, so limits copied to
            // the wrong axis show up.
            s.softLimitPlus = 1000 + slot * 10 + a;
            s.softLimitMinus = -(1000 + slot * 10 + a);
        }
    }
}

// Reads up to four bytes, lowest first: E8 03 gives 1000. Two bytes are not sign-extended, so FF
// FF gives 65535 and a signed 16-bit field needs a cast by the caller to become -1.
int32_t Le(const uint8_t* at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<uint32_t>(at[i]) << (8 * i);
    return static_cast<int32_t>(v);
}

// Builds a fresh driver and table, takes a snapshot, loads the file, then works out from the raw
// bytes alone what should have happened and compares. Nothing carries over from one layout to the
// next.
void LoadInto(const std::vector<uint8_t>& slots, const uint8_t* data, std::size_t size) {
    pavo::RecordingDriver driver;
    driver.SetModules(slots);
    CardTable table(driver);
    table.Build(static_cast<int>(slots.size()));
    Prepare(table, slots);
    CardRecord before[pavo::kSlotCount];
    // Taken after Prepare, so the snapshot holds the marked values, and over every slot, so that
    // changes to slots without a module are noticed too.
    for (int s = 0; s < pavo::kSlotCount; ++s)
        before[s] = table.Record(s);
    // Forgets the calls made while the table was built; the checks below must see only those of
    // the load.
    driver.ClearCalls();
    g_prompts.messages = 0;

    pavo::ConfigFile::Load(table, kInputPath);

    // What the file says should happen: a short file is unreadable; a module present now
    // must be marked present in the file; everything else loads.
    bool loads = size >= kFileSize;
    for (uint8_t slot : slots)
        loads = loads && data[slot * kRecord] != 0;

    if (!loads) {
        Check(g_prompts.messages == 1, "a refused file is reported exactly once");
        // Asking for card information is the one call a refused load may make.
        for (const auto& call : driver.Calls())
            Check(call.name == "kv4mx_get_cardinfo", "a refused file sends nothing to the modules");
        for (int s = 0; s < pavo::kSlotCount; ++s)
            Check(SameRecord(table.Record(s), before[s]), "a refused file changes nothing", s);
        return;
    }
    Check(g_prompts.messages == 0, "a fitting file loads silently");
    // This call stands for applying one axis: 8 are expected for two modules, 32 for a full
    // controller, 4 for one module.
    Check(driver.CallsTo("kv4mx_set_int_factor").size() == 4 * slots.size(),
          "every axis of every module is applied");
    for (int s = 0; s < pavo::kSlotCount; ++s) {
        const bool present = table.HasModule(s);
        for (int a = 0; a < 4; ++a) {
            const AxisSettings& got = table.Record(s).axes[a];
            const AxisSettings& old = before[s].axes[a];
            // Both mask rules are tested before the check for a module, so they must hold for the
            // records of empty slots as well.
            Check(got.filterMask == FilterFlagsMask(got), "filter mask is the OR of its flags", s,
                  a);
            Check(got.intFactorMask == IntFlagsMask(got), "interrupt mask is the OR of its flags",
                  s, a);
            if (!present) {
                Check(SameAxis(got, old), "a slot without a module is left alone", s, a);
                // Skips only the comparison with the file; the motion and interpolation checks
                // after this loop still run for an empty slot.
                continue;
            }
            // The last block, slot 7, axis 3, starts at 812 + 4 + 84 = 900 and ends exactly at
            // 928, so every offset below 28 is within the size tested above.
            const uint8_t* b = data + s * kRecord + kFirstBlock + a * kBlock;
            Check(got.applied == 1, "a loaded axis is applied", s, a);
            Check(got.pulseMode == b[0] && got.limitLogic == b[2] && got.alarmLogic == b[21],
                  "one-byte fields are the file's bytes", s, a);
            // Only the five bits that have flags are taken from the file's mask.
            Check(got.filterMask == static_cast<uint16_t>(Le(b + 22, 2) & 0x1F) &&
                      got.filterDelay == static_cast<int16_t>(Le(b + 24, 2)),
                  "filter mask (its five flag bits) and delay are the file's", s, a);
            Check(got.servoOn == old.servoOn && got.intFactorMask == old.intFactorMask &&
                      got.intDriveFinished == old.intDriveFinished,
                  "servo and interrupt settings are not in the file", s, a);
            // Only the value 1 switches the limits on; with 0, 2 or 255 the values set by Prepare
            // must survive.
            if (b[6] == 1) {
                Check(got.softLimitSource == b[7] && got.softLimitPlus == Le(b + 8, 4) &&
                          got.softLimitMinus == Le(b + 12, 4),
                      "soft limits on: source and limits come from the file", s, a);
            } else {
                Check(got.softLimitSource == old.softLimitSource &&
                          got.softLimitPlus == old.softLimitPlus &&
                          got.softLimitMinus == old.softLimitMinus,
                      "soft limits off: source and limits are kept", s, a);
            }
        }
        for (int a = 0; a < 4; ++a) {
            Check(CardTable::EqualMotionParams(table.Record(s).motion[a], before[s].motion[a]),
                  "motion parameters are not in the file", s, a);
        }
        Check(CardTable::EqualInterpParams(table.Record(s).interp, before[s].interp),
              "interpolation parameters are not in the file", s);
    }
}

void RemoveDisk() {
    // The error_code form does not throw on a file system error, which matters because this runs
    // as an exit handler.
    std::error_code ec;
    fs::remove_all(g_disk, ec);
}

}  // namespace

// libFuzzer calls this once, before the first input. It sets up the scratch disk and the silent
// prompts that every later load relies on.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/pavo-fuzz-disk-XXXXXX";
    // mkdtemp replaces the X's in place, so the string must be writable and holds the real folder
    // name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    g_disk = pattern;
    // Registered after g_disk was constructed, so at exit the handler runs before the path is
    // destroyed.
    std::atexit(RemoveDisk);
    pf::Disk::SetRoot(g_disk);
    // Map needs the root set just above; the result is the host file behind the path that Load is
    // given.
    g_hostFile = *pf::Disk::Map(kInputPath);
    fs::create_directories(g_hostFile.parent_path());
    pf::SetPrompts(&g_prompts);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    {
        // Truncating drops the previous input, so the file is exactly size bytes long. The
        // enclosing block closes the stream, and so flushes it, before the first load reads the
        // file.
        std::ofstream out(g_hostFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        Check(static_cast<bool>(out), "the input could be written to the disk");
    }
    // One input can load in one layout and be refused in another: with byte 812 zero, {7} and the
    // full controller refuse a file that {1, 3} may accept.
    for (const auto& slots : kLayouts)
        LoadInto(slots, data, size);
    return 0;
}
