/*
 * Prepares a fixed set of answers for a file dialog and hands out one at random per `Pick`. The
 * constructor does the work: it writes five binary files into the folder and then lists them along
 * with a cancel, the saved file, a missing path and the folder itself. The files depend on the
 * seed alone, since mt19937 gives the same sequence for the same seed.
 */
#include "monkey/LoadAnswers.h"

#include <fstream>

#include "core/MainDialog.h"
#include "platform/Disk.h"

namespace pavo {
namespace {

namespace fs = std::filesystem;

constexpr size_t kRecords = 8;
constexpr size_t kRecordSize = 116;
// 8 * 116 = 928 bytes. A record is 4 leading bytes and four axis blocks: 4 + 4 * 28 = 116.
constexpr size_t kFileSize = kRecords * kRecordSize;
constexpr size_t kAxisBlock = 28;

// One axis block with values the Axis Configuration window could have produced.
void WellMadeAxis(uint8_t* b, std::mt19937& rng) {
    auto pick = [&rng](int n) { return static_cast<uint8_t>(rng() % static_cast<unsigned>(n)); };
    b[0] = pick(6);  // pulse mode
    b[1] = pick(4);  // encoder mode
    for (int i = 2; i <= 6; ++i) {
        b[i] = pick(2);  // limit, home, near home, index logic; soft limit enable
    }
    // With the soft limit off, bytes 7 to 15 keep the zeros the caller filled in.
    if (b[6] == 1) {
        b[7] = pick(2);
        const int32_t plus = static_cast<int32_t>(rng() % 2000000);
        const int32_t minus = -static_cast<int32_t>(rng() % 2000000);
        // Stores both limits lowest byte first: 1000 becomes E8 03 00 00. The plus limit is at
        // least 0 and the minus limit at most 0, so they cannot cross.
        for (int i = 0; i < 4; ++i) {
            b[8 + i] = static_cast<uint8_t>(static_cast<uint32_t>(plus) >> (8 * i));
            b[12 + i] = static_cast<uint8_t>(static_cast<uint32_t>(minus) >> (8 * i));
        }
    }
    for (int i : {16, 17, 20, 21}) {
        b[i] = pick(2);  // INP, ALM enable and logic
    }
    b[22] = pick(32);  // filter mask: the five filter bits
    b[24] = pick(6);   // filter delay
}

}  // namespace

LoadAnswers::LoadAnswers(fs::path folder, uint32_t seed) : folder_(std::move(folder)) {
    fs::create_directories(folder_);
    std::mt19937 rng(seed);

    std::vector<uint8_t> wellMade(kFileSize, 0);
    for (size_t r = 0; r < kRecords; ++r) {
        wellMade[r * kRecordSize] = 1;
        for (size_t a = 0; a < 4; ++a) {
            WellMadeAxis(&wellMade[r * kRecordSize + 4 + a * kAxisBlock], rng);
        }
    }
    Write("well-made.bin", wellMade);

    // Another tool's file: every module present, every other byte anything at all.
    std::vector<uint8_t> foreign(kFileSize);
    for (size_t i = 0; i < kFileSize; ++i) {
        foreign[i] = i % kRecordSize == 0 ? 1 : static_cast<uint8_t>(rng());
    }
    Write("foreign.bin", foreign);

    Write("absent.bin", std::vector<uint8_t>(kFileSize, 0));
    // 300 bytes hold two complete records (232) and 68 bytes of the third, so the file ends inside
    // a record.
    Write("short.bin", std::vector<uint8_t>(wellMade.begin(), wellMade.begin() + 300));
    std::vector<uint8_t> longer = wellMade;
    // The first 928 bytes stay well made; 77 bytes of filler follow.
    longer.resize(kFileSize + 77, 0xA5);
    Write("longer.bin", longer);

    const auto saved = pf::Disk::Map(kDefaultConfigPath);
    answers_ = {
        {"cancel", std::nullopt},
        {"saved", saved ? saved->string() : std::string(kDefaultConfigPath)},
        {"well-made", (folder_ / "well-made.bin").string()},
        {"foreign", (folder_ / "foreign.bin").string()},
        {"absent", (folder_ / "absent.bin").string()},
        {"short", (folder_ / "short.bin").string()},
        {"longer", (folder_ / "longer.bin").string()},
        {"missing", (folder_ / "missing.bin").string()},
        {"folder", folder_.string()},
    };
}

LoadAnswers::Answer LoadAnswers::Pick(std::mt19937& rng) const {
    return answers_[rng() % answers_.size()];
}

void LoadAnswers::Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(folder_ / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace pavo
