/*
 * Opens real shared libraries through LibraryDriver::Open and checks what comes back: a driver
 * whose calls reach the library, or a null pointer with a reason in the error text. The simulator
 * library also offers a machine, through which the tests move inputs that the driver then reads. A
 * library may lack machine entries and still open, but not a driver entry.
 */
#include "driver/LibraryDriver.h"

#include <gtest/gtest.h>

#include <string>

namespace pavo {
namespace {

TEST(LibraryDriver, RoundTripThroughTheSimulatorLibrary) {
    // Filled beforehand to show that a successful Open empties the text.
    std::string error = "stale";
    auto driver = LibraryDriver::Open(PAVO_SIM_LIBRARY, error);
    ASSERT_NE(nullptr, driver) << error;
    EXPECT_EQ("", error);

    int16_t count = 0;
    ASSERT_EQ(0, driver->kv4mx_scan(&count, 0));
    EXPECT_EQ(2, count);
    kv4mx_cardinfo info{};
    // The first argument is the position in the scan, not the slot: position 1 is the module in
    // slot 3, and position 2 lies past the two modules found.
    ASSERT_EQ(0, driver->kv4mx_get_cardinfo(1, &info, 0));
    EXPECT_EQ(3, info.slot);
    EXPECT_EQ(-202, driver->kv4mx_get_cardinfo(2, &info, 0));

    ASSERT_EQ(0, driver->kv4mx_open_all());
    ASSERT_EQ(0, driver->kv4mx_set_cmdcounter(3, 4, -4321));
    int32_t value = 0;
    ASSERT_EQ(0, driver->kv4mx_get_cmdcounter(3, 4, &value));
    EXPECT_EQ(-4321, value);
    kv4mx_range range{};
    ASSERT_EQ(0, driver->kv4mx_get_range_settings(1, 1, &range));
    EXPECT_EQ(4000000, range.max_speed);
    EXPECT_EQ(-201, driver->kv4mx_reset(2));  // the empty slot between the two modules
    EXPECT_EQ(0, driver->kv4mx_close_all());
    // The same call succeeded above, so -102 comes from having closed the modules.
    EXPECT_EQ(-102, driver->kv4mx_get_cmdcounter(3, 4, &value));
}

TEST(LibraryDriver, TheSimulatorLibraryOffersItsMachine) {
    std::string error;
    auto driver = LibraryDriver::Open(PAVO_SIM_LIBRARY, error);
    ASSERT_NE(nullptr, driver) << error;
    SimulatedMachine* machine = driver->Machine();
    ASSERT_NE(nullptr, machine);
    ASSERT_EQ(0, driver->kv4mx_open_all());
    ASSERT_EQ(0, machine->kv4mx_sim_force_input(1, 2, KV4MX_SIM_LIMIT_MINUS, KV4MX_SIM_ACTIVE));
    uint16_t inputs = 0;
    ASSERT_EQ(0, driver->kv4mx_get_di_status(1, 2, &inputs));
    EXPECT_EQ(KV4MX_SIM_LIMIT_MINUS, inputs & KV4MX_SIM_LIMIT_MINUS);
    // Both start at 1, so they do not already hold the 0 an idle axis might give.
    int64_t position = 1;
    int32_t following = 1;
    EXPECT_EQ(0, machine->kv4mx_sim_get_machine(1, 2, &position, &following));
    EXPECT_EQ(-249, machine->kv4mx_sim_get_machine(1, 0, &position, &following));
    // Ends the forced state, so that the swapped-limits check below does not start with the minus
    // limit already on.
    ASSERT_EQ(0, machine->kv4mx_sim_force_input(1, 2, KV4MX_SIM_LIMIT_MINUS, 0));
    // Its faults, and a hand on a switch that goes through the wiring.
    ASSERT_EQ(0, machine->kv4mx_sim_set_fault(1, 2, KV4MX_SIM_FAULT_LIMITS_SWAPPED, 1));
    ASSERT_EQ(0, machine->kv4mx_sim_actuate(1, 2, KV4MX_SIM_LIMIT_MINUS, KV4MX_SIM_ACTIVE));
    ASSERT_EQ(0, driver->kv4mx_get_di_status(1, 2, &inputs));
    // The minus switch is pressed but the plus input reads active, because the fault crosses the
    // two. The actuated mask below still names the minus switch, as it tells what was pressed and
    // not what the inputs show.
    EXPECT_EQ(KV4MX_SIM_LIMIT_PLUS, inputs & (KV4MX_SIM_LIMIT_PLUS | KV4MX_SIM_LIMIT_MINUS));
    int32_t swapped = 0;
    uint16_t actuated = 0, released = 0;
    EXPECT_EQ(0, machine->kv4mx_sim_get_fault(1, 2, KV4MX_SIM_FAULT_LIMITS_SWAPPED, &swapped));
    EXPECT_EQ(1, swapped);
    EXPECT_EQ(0, machine->kv4mx_sim_get_actuated(1, 2, &actuated, &released));
    EXPECT_EQ(KV4MX_SIM_LIMIT_MINUS, actuated);
    EXPECT_EQ(0, driver->kv4mx_close_all());
}

TEST(LibraryDriver, ALibraryWithoutEveryMachineEntryIsADriverWithoutAMachine) {
    std::string error;
    auto driver = LibraryDriver::Open(PAVO_PLAIN_LIBRARY, error);
    ASSERT_NE(nullptr, driver) << error;
    EXPECT_EQ(nullptr, driver->Machine());
    EXPECT_EQ(0, driver->kv4mx_open_all());
}

TEST(LibraryDriver, RefusesALibraryLackingAnEntryAndNamesIt) {
    std::string error;
    auto driver = LibraryDriver::Open(PAVO_PARTIAL_LIBRARY, error);
    EXPECT_EQ(nullptr, driver);
    EXPECT_NE(std::string::npos, error.find("kv4mx_change_p")) << error;
    // Only the missing entry is named.
    EXPECT_EQ(std::string::npos, error.find("kv4mx_scan")) << error;
    // The search for kv4mx_change_p would also match this longer name, so the message must be
    // shown not to contain it.
    EXPECT_EQ(std::string::npos, error.find("kv4mx_change_p_missing")) << error;
}

TEST(LibraryDriver, SaysWhyALibraryCannotBeOpened) {
    std::string error;
    auto driver = LibraryDriver::Open("/nonexistent/libkv4mx_nothing.so", error);
    EXPECT_EQ(nullptr, driver);
    EXPECT_NE(std::string::npos, error.find("libkv4mx_nothing.so")) << error;
}

}  // namespace
}  // namespace pavo
