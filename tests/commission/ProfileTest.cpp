/*
 * Checks that a machine profile survives being saved and loaded, and that its JSON is converted
 * and validated on the way in. The tests that touch files first set up a scratch disk, which the
 * default paths then resolve into; the others parse text directly. Axes are addressed by slot and
 * axis bit, so (1, 2) is axis Y of slot 1.
 */
#include <gtest/gtest.h>

#include "commission/CommissionFiles.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "commission/JsonFields.h"
#include "commission/MachineProfile.h"
#include "core/MainDialog.h"
#include "platform/Disk.h"
#include "support/ScratchDisk.h"

namespace pavo {
namespace {

// At 1000 pulses per millimetre this travel runs from -150 mm to 150.5 mm.
AxisProfile Table() {
    AxisProfile p;
    p.name = "table";
    p.unit = AxisProfile::Unit::Millimetre;
    p.pulsesPerUnit = 1000;
    p.travelMin = -150000;
    p.travelMax = 150500;
    return p;
}

// The profile lives in a file of its own beside the configuration file, which it never
// touches: the 928 bytes stay as the controllers' format has them.
TEST(MachineProfileFile, SavedBesideTheConfigurationAndReadBack) {
    ScratchDisk disk;
    std::filesystem::create_directories(disk.DefaultConfigFile().parent_path());
    // The content is only compared byte for byte afterwards, so it need not be a valid
    // configuration.
    const std::string config(928, '\x01');
    std::ofstream(disk.DefaultConfigFile(), std::ios::binary) << config;

    MachineProfile profile;
    profile.Set(1, 1, Table());
    // Its travel is left unset on purpose: absence has to survive the file as absence, not come
    // back as a range of 0 to 0.
    AxisProfile rotary;
    rotary.unit = AxisProfile::Unit::Degree;
    rotary.pulsesPerUnit = 3600;
    profile.Set(3, 8, rotary);
    std::string error;
    ASSERT_TRUE(profile.Save(error)) << error;

    // Map() turns the controller-style default path into the real one under the scratch disk.
    const auto file = *pf::Disk::Map(MachineProfile::kDefaultPath);
    EXPECT_EQ(disk.DefaultConfigFile().parent_path(), file.parent_path());
    EXPECT_EQ(config, Slurp(disk.DefaultConfigFile()));
    const auto back = MachineProfile::Load();
    ASSERT_TRUE(back);
    EXPECT_EQ(profile, *back);
    EXPECT_FALSE(back->For(3, 8).HasTravel());
    EXPECT_FALSE(back->Has(1, 2));
    // 150500 pulses / 1000 per mm = 150.5, shown with three decimals.
    EXPECT_EQ("150.500 mm", back->For(1, 1).Show(150500));
}

TEST(MachineProfileFile, NoFileIsNoProfile) {
    ScratchDisk disk;
    // A missing file gives an empty optional and no error, so callers must test the result before
    // using it.
    EXPECT_FALSE(MachineProfile::Load());
}

TEST(MachineProfileFile, TravelIsReadInTheAxisUnitAndRoundedInwards) {
    // 10.1 mm at 3 pulses per mm is 30.3 pulses, and the part pulse is dropped at both ends.
    const MachineProfile p = MachineProfile::FromJson(
        R"({"axes": [{"slot": 1, "axis": "Y", "unit": "mm", "pulses_per_unit": 3,
                      "travel": [-10.1, 10.1]}]})",
        "m.json");
    EXPECT_EQ(-30, *p.For(1, 2).travelMin);  // -30.3 pulses: the travel never grows
    EXPECT_EQ(30, *p.For(1, 2).travelMax);
}

TEST(MachineProfileFile, FaultsNameThePlace) {
    // The row with 2 pulses per unit names no unit: the unit then defaults to pulses, where only a
    // ratio of 1 makes sense.
    ExpectFaults(
        {
            {R"({"axes": [{"slot": 1, "axis": "X", "unit": "inch"}]})",
             "m.json: axes[0].unit: \"inch\" is not one of pulses, mm, deg"},
            {R"({"axes": [{"slot": 1, "axis": "X", "unit": "mm", "pulses_per_unit": 0}]})",
             "m.json: axes[0].pulses_per_unit: 0 is outside"},
            {R"({"axes": [{"slot": 1, "axis": "X", "travel": [5, -5]}]})",
             "m.json: axes[0].travel: the minimum is not below the maximum"},
            {R"({"axes": [{"slot": 1, "axis": "X", "travel": 5}]})",
             "m.json: axes[0].travel: not a pair of numbers"},
            {R"({"axes": [{"slot": 1, "axis": "X"}, {"slot": 1, "axis": "X"}]})",
             "m.json: axes[1]: slot 1 axis X is listed twice"},
            {R"({"axes": [{"slot": 1, "axis": "X", "pulses_per_unit": 2}]})",
             "a profile in pulses has 1 pulse per unit"},
            {R"({"axis": []})", "m.json: axis: unknown key"},
        },
        [](const char* text) { MachineProfile::FromJson(text, "m.json"); });
}

}  // namespace
}  // namespace pavo
