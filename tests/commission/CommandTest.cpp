/*
 * Runs commissioning plans against the simulated driver and checks the exit status, the progress
 * lines, the JSON results and the HTML report. The fixture puts a machine profile on a scratch
 * disk; each test then writes its plan there and runs the command in this process with that driver
 * and disk added to its arguments. Status 0 means the sequences passed, 1 that one failed or was
 * refused, and 2 that the plan or the options could not be used. Where the built program is
 * available, further tests run it through the shell and judge it by its exit status and its
 * captured error output.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "commission/CommissionCommand.h"
#include "commission/CommissionFiles.h"
#include "commission/ResultsDocument.h"
#include "core/ConfigFile.h"
#include "core/MainDialog.h"
#include "core/Sha256.h"
#include "platform/Disk.h"
#include "support/ScratchDisk.h"

namespace pavo {
namespace {

namespace fs = std::filesystem;

// A controller disk with the machine's travel for slot 1 X, and plans beside it.
class CommissionCommandTest : public ::testing::Test {
protected:
    // `disk` is a member, so it is already built when this body maps the controller path to a
    // place under it.
    CommissionCommandTest() {
        const fs::path profile = *pf::Disk::Map(MachineProfile);
        // An ofstream does not create missing folders; without this the profile would silently not
        // be written.
        fs::create_directories(profile.parent_path());
        std::ofstream(profile) << R"({"axes": [{"slot": 1, "axis": "X", "unit": "mm",
            "pulses_per_unit": 1000, "travel": [-100, 100]}]})";
    }
    static constexpr const char* MachineProfile =
        "\\System_Disk\\TARSIL\\System\\KV4MX_Machine.json";

    std::string Plan(const std::string& name, const std::string& text) {
        const fs::path p = disk.Root() / name;
        // The stream is a temporary, closed at the end of the statement, so the plan is complete
        // on disk before a command reads it. Writing the same name again replaces the earlier
        // plan.
        std::ofstream(p) << text;
        return p.string();
    }
    // A short plan on the shipped simulator: a reversing test and a backlash measurement.
    std::string ShortPlan(int maxFollowingError) {
        // Only the reversing test carries the limit, so callers decide its verdict without
        // touching the second sequence. With constant acceleration, reaching 100 000 PPS at 5 000
        // 000 takes 100000² / (2 x 5000000) = 1000 pulses, so a 3000-pulse move has 1000 left at
        // full speed, where the servo lag is largest. A much shorter move would lower the
        // following error.
        return Plan("plan.json", R"({"technician": "T. Tester", "servo_on": true, "sequences": [
            {"kind": "reversing", "slot": 1, "axis": "X", "a": 0, "b": 3000, "cycles": 2,
             "dwell_ms": 20, "max_following_error": )" +
                                     std::to_string(maxFollowingError) + R"(,
             "profile": {"speed": 100000, "accel": 5000000}},
            {"kind": "home_repeatability", "slot": 1, "axis": "X", "approach": 1040,
             "count": 2, "settle_ms": 20}]})");
    }

    struct Outcome {
        int status;
        std::string out, err;
    };
    Outcome Commission(std::vector<std::string> args) {
        std::ostringstream out, err;
        // Appended after the caller's arguments, so even an empty list names a driver and a disk,
        // and what the command then complains of is the missing plan.
        args.insert(args.end(), {"--driver", PAVO_SIM_LIBRARY, "--disk", disk.Root().string()});
        // "9.9.9" is a marker version that the results must carry through to program.version.
        const int status = CommissionCommand::Run(args, {"", "9.9.9"}, out, err);
        return {status, out.str(), err.str()};
    }

    ScratchDisk disk;
};

TEST_F(CommissionCommandTest, AHealthyMachinePassesWithAProgressLinePerSequence) {
    const fs::path json = disk.Root() / "results.json", html = disk.Root() / "report.html";
    const Outcome o =
        Commission({ShortPlan(1000), "--json", json.string(), "--report", html.string()});
    EXPECT_EQ(0, o.status) << o.err;
    // The text stops at "about" because the estimated duration that follows is not pinned down
    // here.
    EXPECT_NE(std::string::npos,
              o.err.find("commission: [1/2] Reversing A <-> B, slot 1 AXIS-X: started, about"))
        << o.err;
    EXPECT_NE(std::string::npos, o.err.find("[1/2] Reversing A <-> B, slot 1 AXIS-X: pass: "));
    EXPECT_NE(std::string::npos, o.err.find("[2/2] Home repeatability, slot 1 AXIS-X: pass: "));
    const Json doc = ResultsDocument::Read(Slurp(json), json.string());
    EXPECT_EQ("pass", doc["verdict"]);
    EXPECT_EQ("T. Tester", doc["technician"]);
    EXPECT_EQ("9.9.9", doc["program"]["version"]);
    // A SHA-256 digest is 32 bytes, written as 64 hex digits.
    EXPECT_EQ(64u, doc["driver"]["sha256"].get<std::string>().size());
    EXPECT_EQ(2u, doc["controller"]["modules"].size());
    // This test puts no configuration file on the scratch disk, and the results must say so rather
    // than leave it out.
    EXPECT_FALSE(doc["configuration"]["present"].get<bool>());
    // The unit comes from the profile the fixture wrote, which shows that the command read it from
    // the mapped disk.
    EXPECT_EQ("mm", doc["profile"]["axes"][0]["unit"]);
    EXPECT_NE(std::string::npos, Slurp(html).find("Home repeatability"));
}

TEST_F(CommissionCommandTest, AFailingSequenceExitsWithOne) {
    const fs::path json = disk.Root() / "results.json";
    // The servo's 2 ms lag trails 100 000 PPS by about 200 pulses.
    const Outcome o = Commission({ShortPlan(50), "--json", json.string()});
    EXPECT_EQ(1, o.status) << o.err;
    EXPECT_NE(std::string::npos, o.err.find("Reversing A <-> B, slot 1 AXIS-X: fail: "));
    const Json doc = ResultsDocument::Read(Slurp(json), json.string());
    EXPECT_EQ("fail", doc["verdict"]);
    // The second sequence still ran and passed: a failure decides the overall verdict but does not
    // end the run.
    EXPECT_EQ("pass", doc["sequences"][1]["verdict"]);
}

// The configuration on the disk is stated with its digest and its difference from the
// as-delivered file, and its soft limits bound the sequences.
TEST_F(CommissionCommandTest, TheConfigurationIsStatedAndItsSoftLimitsHold) {
    // Zeroed first, so the other slots have a present byte of 0 and count as empty.
    ConfigFile::Image image{};
    image[ConfigFile::kRecordSize * 1] = 1;  // slot 1 present
    for (std::size_t axis = 0; axis < 4; ++axis) {
        AxisSettings s;
        // The limits take effect only with the enable flag set. The remaining fields keep the
        // defaults of AxisSettings.
        s.softLimitEnable = 1;
        s.softLimitPlus = 50000;
        s.softLimitMinus = -50000;
        ConfigFile::WriteAxisBlock(s, image.data() + ConfigFile::AxisBlockOffset(1, axis));
    }
    const std::string config(reinterpret_cast<const char*>(image.data()), image.size());
    fs::create_directories(disk.DefaultConfigFile().parent_path());
    std::ofstream(disk.DefaultConfigFile(), std::ios::binary) << config;
    std::string delivered = config;
    // One changed byte must give exactly one difference, on axis Y of slot 1. The value has to
    // differ from the default pulse mode written above, or the two files would be equal.
    delivered[ConfigFile::AxisBlockOffset(1, 1)] = 2;  // Y's pulse mode
    std::ofstream(disk.Root() / "delivered.bin", std::ios::binary) << delivered;
    const fs::path json = disk.Root() / "results.json";
    // The second move ends at 60000 pulses, which is 60 mm at 1000 pulses per mm. That lies inside
    // the profile's travel of -100 to 100 mm but beyond the soft limit of 50000, so the refusal
    // can come only from the configuration. The first move stays within both.
    const std::string plan = Plan("plan.json", R"({"as_delivered": "delivered.bin",
        "servo_on": true, "sequences": [
        {"kind": "reversing", "slot": 1, "axis": "X", "a": 0, "b": 3000, "cycles": 1,
         "dwell_ms": 20, "profile": {"speed": 100000, "accel": 5000000}},
        {"kind": "reversing", "slot": 1, "axis": "X", "a": 0, "b": 60000}]})");
    const Outcome o = Commission({plan, "--json", json.string()});
    // A refused sequence gives 1, as a failed one does; 2 is kept for plans that cannot be run at
    // all.
    EXPECT_EQ(1, o.status) << o.err;
    const Json doc = ResultsDocument::Read(Slurp(json), json.string());
    const Json& c = doc["configuration"];
    EXPECT_TRUE(c["applied"].get<bool>());
    // The digest covers the bytes of the file as they stand on the disk, not the decoded settings.
    EXPECT_EQ(Sha256::Hex(config), c["sha256"]);
    EXPECT_TRUE(c["export"].is_object());
    EXPECT_EQ(Sha256::Hex(delivered), c["as_delivered"]["sha256"]);
    ASSERT_EQ(1u, c["as_delivered"]["differences"].size());
    EXPECT_NE(std::string::npos,
              c["as_delivered"]["differences"][0].get<std::string>().find("slot 1 AXIS-Y"));
    EXPECT_EQ("pass", doc["sequences"][0]["verdict"]);
    EXPECT_EQ("refused", doc["sequences"][1]["verdict"]);
    EXPECT_NE(std::string::npos,
              doc["sequences"][1]["diagnosis"].get<std::string>().find("SL+ at 50000 pulses"));
}

TEST_F(CommissionCommandTest, ABadPlanExitsWithTwoNamingThePlace) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const std::string bad = Plan("bad.json", R"({"sequences": [{"kind": "reversing",
        "slot": 1, "axis": "X", "cycles": 0}]})");
    const std::string noModule = Plan("slot5.json", R"({"sequences": [{"kind": "reversing",
        "slot": 5, "axis": "X"}]})");
    // The slot 5 plan is well formed and fails only against the modules found. The case with
    // --fast pairs a bad option with a bad plan and expects the option to be named, so options are
    // judged before the plan is read.
    const Case cases[] = {
        {{bad}, "bad.json: sequences[0].cycles: 0 is outside 1..100000"},
        {{noModule}, "slot5.json: sequences[0].slot: no module in slot 5"},
        {{(disk.Root() / "missing.json").string()}, "missing.json"},
        {{bad, "--fast"}, "commission: unknown option --fast"},
        {{}, "commission needs a plan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const Outcome o = Commission(c.args);
        EXPECT_EQ(2, o.status);
        EXPECT_NE(std::string::npos, o.err.find(c.says)) << o.err;
        // One newline means one message and no progress line, so nothing was started.
        EXPECT_EQ(1, std::count(o.err.begin(), o.err.end(), '\n')) << o.err;
    }
}

TEST_F(CommissionCommandTest, TheReportIsRenderedAgainFromItsResults) {
    const fs::path json = disk.Root() / "results.json", html = disk.Root() / "report.html";
    ASSERT_EQ(
        0,
        Commission({ShortPlan(1000), "--json", json.string(), "--report", html.string()}).status);
    std::ostringstream out, err;
    const fs::path again = disk.Root() / "again.html";
    EXPECT_EQ(0, CommissionCommand::Report({json.string(), "-o", again.string()}, out, err))
        << err.str();
    // Equal byte for byte, so the report may hold only what the results file holds; a time of
    // rendering, for example, would break this.
    EXPECT_EQ(Slurp(html), Slurp(again));
    const std::string broken = Plan("broken.json", "{\"format\": 1}");
    // Aimed at the existing again.html on purpose, so that the comparison below can tell whether a
    // refused input disturbed it.
    EXPECT_EQ(2, CommissionCommand::Report({broken, "-o", again.string()}, out, err));
    EXPECT_NE(std::string::npos, err.str().find("broken.json: format: not a file of"));
    EXPECT_EQ(Slurp(html), Slurp(again));  // a bad input writes nothing
}

#ifdef PAVO_PROGRAM
// The program itself, as a production line runs it: its exit status is the verdict.
class ProgramTest : public CommissionCommandTest {
protected:
    // Runs `kv4mx-pavo commission PLAN ARGS` on the scratch disk, `env` set for it; its
    // standard error goes to Err().
    int Commission(const std::string& plan, const std::string& args = "",
                   const std::string& env = "") {
        // An assignment in front of the program's name sets the variable for that one command. The
        // redirection starts err.txt afresh on each run, so Err() gives the latest run's output
        // only.
        const std::string command = env + " " + std::string(PAVO_PROGRAM) + " commission " + plan +
                                    " --disk " + disk.Root().string() + " " + args + " 2>" +
                                    (disk.Root() / "err.txt").string();
        const int status = std::system(command.c_str());
        // std::system returns a wait status, not the exit code. A run that did not exit normally
        // becomes -1, which matches none of the verdicts 0, 1 and 2.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Err() { return Slurp(disk.Root() / "err.txt"); }
};

TEST_F(ProgramTest, TheProgramExitsWithTheVerdict) {
    EXPECT_EQ(0, Commission(ShortPlan(1000))) << Err();
    // The limit of 50 lies below the lag of about 200 pulses and 1000 lies above it, so the two
    // runs differ in verdict through the limit alone.
    EXPECT_EQ(1, Commission(ShortPlan(50))) << Err();
    struct Case {
        const char* name;
        const char* text;
        const char* says;
    };
    // One plan has a value of the wrong type, the other a bad value deep inside a sequence; the
    // message must give the path to each.
    const Case bad[] = {
        {"list.json", R"({"sequences": 3})", "list.json: sequences: not a list"},
        {"shape.json",
         R"({"sequences": [{"kind": "reversing", "slot": 1, "axis": "X", "profile": {"shape": "q"}}]})",
         "shape.json: sequences[0].profile.shape"},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(2, Commission(Plan(c.name, c.text)));
        EXPECT_NE(std::string::npos, Err().find(c.says)) << Err();
    }
}

// The machine's faults come from the simulator's controller file: the same plan passes the
// healthy machine and fails the one with play between motor and load, naming what it measured.
TEST_F(ProgramTest, TheProgramFailsAPlanOnAFaultyMachine) {
    // The limit of 10 pulses lies between the two machines, with play of 0 and 40, so the plan
    // stays the same and only the machine changes.
    const std::string plan = Plan("backlash.json", R"({"servo_on": true, "sequences": [
        {"kind": "home_backlash", "slot": 1, "axis": "X", "approach": 1300, "into": 200,
         "count": 2, "settle_ms": 20, "max_backlash": 10}]})");
    const fs::path json = disk.Root() / "results.json";
    // Each call rewrites the controller file and names it through KV4MX_SIM_CONFIG, then writes
    // its results over those of the call before.
    const auto run = [&](const std::string& faults) {
        const fs::path controller = disk.Root() / "controller.json";
        std::ofstream(controller) << R"({"modules": [{"slot": 1, "axes": [{"servo_lag_ms": 2,
            "faults": )" << faults << "}]}]}";
        return Commission(plan, "--json " + json.string(),
                          "KV4MX_SIM_CONFIG=" + controller.string());
    };
    EXPECT_EQ(0, run("{}")) << Err();
    // The faulty machine has to run last: the results read below are those of the latest run.
    EXPECT_EQ(1, run(R"({"backlash": 40})")) << Err();
    EXPECT_NE(std::string::npos,
              Err().find("Backlash by the home switch, slot 1 AXIS-X: fail: backlash plus switch "
                         "hysteresis: "))
        << Err();
    const Json doc = ResultsDocument::Read(Slurp(json), json.string());
    EXPECT_EQ("fail", doc["verdict"]);
    const Json& measured = doc["sequences"][0]["measured"];
    // In real time a poll may come late: within the resolution the run states.
    EXPECT_NEAR(40, measured["backlash_plus_hysteresis"].get<double>(),
                measured["resolution_pulses"].get<double>() + 1);
}
#endif

}  // namespace
}  // namespace pavo
