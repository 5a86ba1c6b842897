// Export then import gives back the file's bytes; the document holds the values the
// program's own reader and writer use.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>

#include "cli/CliFiles.h"
#include "cli/ConfigDocument.h"
#include "cli/ConfigFields.h"
#include "core/CardTable.h"
#include "core/ConfigFile.h"
#include "support/RecordingDriver.h"

namespace pavo {
namespace {

namespace fs = std::filesystem;

// The file the windows' Save would write for modules in `slots` after `edit`.
ConfigFile::Image ProgramImage(const std::vector<uint8_t>& slots,
                               const std::function<void(CardTable&)>& edit) {
    RecordingDriver driver;
    driver.SetModules(slots);
    CardTable table(driver);
    table.Build(static_cast<int>(slots.size()));
    edit(table);
    return ConfigFile::Encode(table, table.Slots());
}

// Any value the Axis Configuration window can give each field.
void RandomAxis(std::mt19937& rng, AxisSettings& s) {
    const auto pick = [&](int n) { return static_cast<int32_t>(rng() % static_cast<unsigned>(n)); };
    s.pulseMode = pick(6);
    s.encoderMode = pick(4);
    s.limitLogic = pick(2);
    s.homeLogic = pick(2);
    s.nearHomeLogic = pick(2);
    s.indexLogic = pick(2);
    s.softLimitEnable = pick(2);
    s.softLimitSource = pick(2);
    s.softLimitPlus = static_cast<int32_t>(rng() & 0x7fffffff);
    s.softLimitMinus = -static_cast<int32_t>(rng() & 0x7fffffff);
    s.inpEnable = pick(2);
    s.inpLogic = pick(2);
    s.alarmEnable = pick(2);
    s.alarmLogic = pick(2);
    s.filterMask = static_cast<uint16_t>(pick(32));
    s.filterDelay = static_cast<int16_t>(pick(6));
}

ConfigFile::Image RoundTrip(const ConfigFile::Image& image) {
    const auto doc = ConfigDocument::FromImage(image.data(), image.size(), "in");
    return ConfigDocument::FromJson(doc.ToJson(), "json").ToImage();
}

TEST(ConfigRoundTrip, RandomFilesTheProgramWritesComeBackByteForByte) {
    std::mt19937 rng(20261218);
    for (int run = 0; run < 200; ++run) {
        std::vector<uint8_t> slots;
        for (uint8_t slot = 0; slot < kSlotCount; ++slot) {
            if (rng() % 2)
                slots.push_back(slot);
        }
        const auto image = ProgramImage(slots, [&](CardTable& table) {
            for (uint8_t slot : slots) {
                for (auto& axis : table.Record(slot).axes)
                    RandomAxis(rng, axis);
            }
        });
        ASSERT_EQ(RoundTrip(image), image) << "run " << run;
    }
}

TEST(ConfigRoundTrip, TheSeedFilesComeBackByteForByte) {
    // Seeds the program writes; the others are refused with a message (see the refusal
    // tests), odd_values.bin among them for the soft-limit values it holds with soft limits
    // off, which the program never writes.
    for (const char* seed :
         {"fuzz/corpus/load_config_file/slots_1_3.bin", "tests/core/data/slots13.bin"}) {
        const std::string bytes = CliFiles::Read(fs::path(PAVO_SOURCE_DIR) / seed);
        ASSERT_EQ(bytes.size(), ConfigFile::kFileSize) << seed;
        ConfigFile::Image image;
        std::copy(bytes.begin(), bytes.end(), image.begin());
        EXPECT_EQ(RoundTrip(image), image) << seed;
    }
}

TEST(ConfigRoundTrip, ShowAndDiffTakeFromEverySeedWhatTheProgramsLoadTakes) {
    // The values the table held before the load, none of which a file field equals.
    AxisSettings before;
    before.softLimitSource = 77;
    before.softLimitPlus = 7777777;
    before.softLimitMinus = -7777777;
    int read = 0;
    for (const fs::path& folder : {fs::path(PAVO_SOURCE_DIR) / "fuzz/corpus/load_config_file",
                                   fs::path(PAVO_SOURCE_DIR) / "tests/core/data"}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string bytes = CliFiles::Read(entry.path());
            if (bytes.size() < ConfigFile::kFileSize)
                continue;
            const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
            const auto doc = ConfigDocument::FromImage(data, bytes.size(), "seed",
                                                       ConfigDocument::Reading::AsLoaded);
            ++read;
            for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
                // A load takes a module wherever the present byte is not 0.
                ASSERT_EQ(doc.slots[slot].present, data[slot * ConfigFile::kRecordSize] != 0);
                if (!doc.slots[slot].present)
                    continue;
                for (std::size_t axis = 0; axis < 4; ++axis) {
                    AxisSettings loaded = before;
                    ConfigFile::DecodeAxis(data + ConfigFile::AxisBlockOffset(slot, axis), loaded);
                    for (const auto& f : ConfigFields::All()) {
                        const auto taken = ConfigFields::AsLoaded(f, doc.slots[slot].axes[axis]);
                        EXPECT_EQ(taken.value_or(f.get(before)), f.get(loaded))
                            << entry.path().filename() << " " << ConfigDocument::Place(slot, axis)
                            << " " << f.key;
                    }
                }
            }
        }
    }
    EXPECT_GE(read, 3);
}

TEST(ConfigRoundTrip, EveryValueAFieldCanHoldSurvives) {
    // The extremes of each field, one axis at a time, in a module in the last slot.
    for (const auto& field : ConfigFields::All()) {
        for (int64_t value : {field.min, field.max}) {
            ConfigDocument doc;
            doc.slots[7].present = true;
            // The soft-limit values are in the file only with soft limits on.
            doc.slots[7].axes[2].softLimitEnable = ConfigFields::NeedsSoftLimits(field) ? 1 : 0;
            field.set(doc.slots[7].axes[2], value);
            const auto image = doc.ToImage();
            EXPECT_EQ(RoundTrip(image), image) << field.key << " = " << value;
            const auto back = ConfigDocument::FromImage(image.data(), image.size(), "in");
            EXPECT_EQ(field.get(back.slots[7].axes[2]), value) << field.key;
        }
    }
}

TEST(ConfigRoundTrip, TheDocumentHoldsWhatTheProgramsReaderLoads) {
    // An edit of the exported text reaches the windows: change slot 3 AXIS-Y's limit logic
    // and filters in the document, import it, and read it back the way a load does.
    const auto image = ProgramImage({1, 3}, [](CardTable& table) {
        table.Record(3).axes[1].softLimitEnable = 1;
        table.Record(3).axes[1].softLimitPlus = 4321;
    });
    auto doc = nlohmann::ordered_json::parse(
        ConfigDocument::FromImage(image.data(), image.size(), "in").ToJson());
    ASSERT_EQ(doc["slots"].size(), 2u);
    EXPECT_EQ(doc["slots"][1]["slot"], 3);
    auto& y = doc["slots"][1]["axes"]["Y"];
    EXPECT_EQ(y["soft_limit_plus"], 4321);
    EXPECT_EQ(y["encoder_mode"], 3);  // the table's default
    y["limit_logic"] = 1;
    y["filter_mask"] = 5;

    const auto edited = ConfigDocument::FromJson(doc.dump(), "edited").ToImage();
    AxisSettings loaded;
    ConfigFile::DecodeAxis(edited.data() + ConfigFile::AxisBlockOffset(3, 1), loaded);
    EXPECT_EQ(loaded.limitLogic, 1);
    EXPECT_EQ(loaded.softLimitPlus, 4321);
    EXPECT_EQ(loaded.filterEmgLmtOrgSd, 1);
    EXPECT_EQ(loaded.filterIndex, 0);
    EXPECT_EQ(loaded.filterInpAlm, 1);
    // Nothing else moved.
    auto expected = image;
    expected[ConfigFile::AxisBlockOffset(3, 1) + 2] = 1;
    expected[ConfigFile::AxisBlockOffset(3, 1) + 22] = 5;
    EXPECT_EQ(edited, expected);
}

TEST(ConfigRoundTrip, KeysKeepTheFilesOrderSoDiffsStaySmall) {
    const auto image = ProgramImage({0, 5}, [](CardTable&) {});
    const std::string json = ConfigDocument::FromImage(image.data(), image.size(), "in").ToJson();
    EXPECT_EQ(json, ConfigDocument::FromJson(json, "again").ToJson());
    std::size_t at = json.find("\"X\"");
    for (const auto& field : ConfigFields::All()) {
        const std::size_t next = json.find("\"" + std::string(field.key) + "\"", at);
        ASSERT_NE(next, std::string::npos) << field.key;
        EXPECT_LT(next, json.find("\"Y\"")) << field.key << " is not in AXIS-X's object";
        at = next;
    }
    EXPECT_LT(json.find("\"slot\": 0"), json.find("\"slot\": 5"));
}

}  // namespace
}  // namespace pavo
