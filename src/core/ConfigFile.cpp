#include "core/ConfigFile.h"

#include <string>

#include "core/ApplyAxisSettings.h"
#include "core/CardTable.h"
#include "driver/MotionDriver.h"
#include "platform/Disk.h"
#include "platform/Prompts.h"
#include "platform/WholeFileWriter.h"

namespace pavo {
namespace {

constexpr uint32_t kFilterBits = filter_bit::EmgLmtOrgSd | filter_bit::Index | filter_bit::InpAlm |
                                 filter_bit::Exp | filter_bit::In3;

constexpr std::string_view kCreateFailed = "Create the Configuration file failed";
constexpr std::string_view kAccessFailed = "Access the Configuration file failed";
constexpr std::string_view kOpenFailed = "Open the Configuration file failed";
constexpr std::string_view kIncompatible =
    "The Hardware configuration is not compatible with the Configuration file\n"
    " Please check the CARD ID in KV4MX Modules ";

void PutLe(uint8_t* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetLe(const uint8_t* at, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<uint32_t>(at[i]) << (8 * i);
    return value;
}

uint8_t* AxisBlock(uint8_t* image, uint8_t slot, int axis) {
    return image + ConfigFile::AxisBlockOffset(slot, axis);
}

// The one-byte fields of an axis block: the low byte of the setting.
struct ByteField {
    std::size_t offset;
    int32_t AxisSettings::*field;
};
constexpr ByteField kByteFields[] = {
    {0, &AxisSettings::pulseMode},       {1, &AxisSettings::encoderMode},
    {2, &AxisSettings::limitLogic},      {3, &AxisSettings::homeLogic},
    {4, &AxisSettings::nearHomeLogic},   {5, &AxisSettings::indexLogic},
    {6, &AxisSettings::softLimitEnable}, {16, &AxisSettings::inpEnable},
    {17, &AxisSettings::inpLogic},       {18, &AxisSettings::spare1},
    {19, &AxisSettings::spare2},         {20, &AxisSettings::alarmEnable},
    {21, &AxisSettings::alarmLogic},
};
constexpr std::size_t kSoftLimitSource = 7, kSoftLimitPlus = 8, kSoftLimitMinus = 12,
                      kFilterMask = 22, kFilterDelay = 24;

// The soft-limit source and limits travel only with soft limits on.
void EncodeAxis(const AxisSettings& s, uint8_t* b) {
    AxisSettings written = s;
    if (static_cast<uint8_t>(s.softLimitEnable) != 1) {
        written.softLimitSource = 0;
        written.softLimitPlus = 0;
        written.softLimitMinus = 0;
    }
    ConfigFile::WriteAxisBlock(written, b);
}

}  // namespace

ConfigFile::Image ConfigFile::Encode(const CardTable& table, const std::vector<uint8_t>& slots) {
    Image image{};
    for (uint8_t slot : slots) {
        image[slot * kRecordSize] = 1;
        for (int axis = 0; axis < 4; ++axis) {
            EncodeAxis(table.Record(slot).axes[axis], AxisBlock(image.data(), slot, axis));
        }
    }
    return image;
}

void ConfigFile::ReadAxisBlock(const uint8_t* b, AxisSettings& s) {
    for (const ByteField& f : kByteFields)
        s.*f.field = b[f.offset];
    s.softLimitSource = b[kSoftLimitSource];
    s.softLimitPlus = static_cast<int32_t>(GetLe(b + kSoftLimitPlus, 4));
    s.softLimitMinus = static_cast<int32_t>(GetLe(b + kSoftLimitMinus, 4));
    s.filterMask = static_cast<uint16_t>(GetLe(b + kFilterMask, 2));
    s.filterDelay = static_cast<int16_t>(GetLe(b + kFilterDelay, 2));
}

void ConfigFile::WriteAxisBlock(const AxisSettings& s, uint8_t* b) {
    for (const ByteField& f : kByteFields)
        b[f.offset] = static_cast<uint8_t>(s.*f.field);
    b[kSoftLimitSource] = static_cast<uint8_t>(s.softLimitSource);
    PutLe(b + kSoftLimitPlus, static_cast<uint32_t>(s.softLimitPlus), 4);
    PutLe(b + kSoftLimitMinus, static_cast<uint32_t>(s.softLimitMinus), 4);
    PutLe(b + kFilterMask, s.filterMask, 2);
    PutLe(b + kFilterDelay, static_cast<uint16_t>(s.filterDelay), 2);
}

void ConfigFile::DecodeAxis(const uint8_t* b, AxisSettings& s) {
    AxisSettings read = s;
    ReadAxisBlock(b, read);
    if (read.softLimitEnable != 1) {
        read.softLimitSource = s.softLimitSource;
        read.softLimitPlus = s.softLimitPlus;
        read.softLimitMinus = s.softLimitMinus;
    }
    s = read;
    // Only the five filter bits have flags; a foreign file's other bits would break the rule
    // that the mask is their OR, and would reach the module as stray filter signals.
    s.filterMask &= kFilterBits;
    s.filterEmgLmtOrgSd = (s.filterMask & filter_bit::EmgLmtOrgSd) ? 1 : 0;
    s.filterIndex = (s.filterMask & filter_bit::Index) ? 1 : 0;
    s.filterInpAlm = (s.filterMask & filter_bit::InpAlm) ? 1 : 0;
    s.filterExp = (s.filterMask & filter_bit::Exp) ? 1 : 0;
    s.filterIn3 = (s.filterMask & filter_bit::In3) ? 1 : 0;
}

void ConfigFile::Save(CardTable& table, std::string_view path) {
    // The modules found at start-up: a card-information call failing now must not mark a
    // module absent and so replace a good file with one the next start refuses.
    const Image image = Encode(table, table.Slots());
    pf::WholeFileWriter file(path);
    if (!file.Begin()) {
        pf::MessageBox(kCreateFailed);
        return;
    }
    // A record per write; the file takes the old one's place only once all are on the disk.
    for (int r = 0; r < kSlotCount; ++r) {
        if (!file.Write(image.data() + r * kRecordSize, kRecordSize)) {
            pf::MessageBox(kAccessFailed);
            return;
        }
    }
    if (!file.Commit()) {
        pf::MessageBox(kAccessFailed);
    }
}

void ConfigFile::Load(CardTable& table, std::string_view path) {
    pf::File file;
    if (!file.OpenExisting(path)) {
        pf::MessageBox(kOpenFailed);
        return;
    }
    Image image{};
    for (int r = 0; r < kSlotCount; ++r) {
        std::size_t got = 0;
        // A short file is as unreadable as a failing one: nothing of it is used.
        if (!file.Read(image.data() + r * kRecordSize, kRecordSize, &got) || got != kRecordSize) {
            file.Close();
            pf::MessageBox(kAccessFailed);
            return;
        }
    }
    file.Close();

    // The modules found at start-up, as Save writes them: one whose card information fails
    // now is still checked and loaded, so a load is never silently partial.
    const std::vector<uint8_t>& slots = table.Slots();
    for (uint8_t slot : slots) {
        if (image[slot * kRecordSize] == 0) {
            pf::MessageBox(kIncompatible);
            return;
        }
    }
    for (uint8_t slot : slots) {
        for (int axis = 0; axis < 4; ++axis) {
            AxisSettings& s = table.Record(slot).axes[axis];
            DecodeAxis(AxisBlock(image.data(), slot, axis), s);
            ApplyAxisSettings(table.Driver(), slot, kAxisMaskTable[axis], s);
        }
    }
}

}  // namespace pavo
