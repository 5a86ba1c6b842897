/*
 * Runs a commissioning plan from the command line, or renders an existing results file as an HTML
 * page again. For a run, the arguments become an Arguments value, and RunPlan then reads the plan,
 * chooses disk and driver, opens the modules, gathers the facts, prepares each axis and hands the
 * sequences to a PlanRunner. The results go into one JSON document, from which both the report and
 * the exit status are taken. Problems that end a run travel as exceptions to the two entry points,
 * which print one line and return 2. A signal reaches the running sequence through one shared
 * atomic flag.
 */
#include "commission/CommissionCommand.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <thread>

#include "cli/ConfigDocument.h"
#include "cli/ConfigError.h"
#include "cli/InputFile.h"
#include "cli/OutputFile.h"
#include "commission/CommissionFacts.h"
#include "commission/CommissionPlan.h"
#include "commission/MachineProfile.h"
#include "commission/PlanRunner.h"
#include "commission/Report.h"
#include "commission/ResultsDocument.h"
#include "core/ApplyAxisSettings.h"
#include "core/AxisNames.h"
#include "core/ErrorText.h"
#include "core/MainDialog.h"
#include "driver/LibraryDriver.h"
#include "platform/Disk.h"

namespace pavo {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProgram = "kv4mx-pavo";
constexpr int kAllPassed = 0, kOneFailed = 1, kBad = 2;

// A run that cannot go on: one line, exit status 2.
class Refusal : public std::runtime_error {
public:
    // Derives from std::runtime_error so that the std::exception handlers in Run and Report catch
    // it and print its message after the program name.
    explicit Refusal(const std::string& message) : std::runtime_error(message) {}
};

// At namespace scope because a signal handler receives nothing but the signal number; the runner
// is given its address and sees the request there.
std::atomic<bool> gStopRequested{false};
extern "C" void RequestStop(int) {
    // The handler does no more than store the flag: printing, allocating or calling the driver is
    // not allowed inside a signal handler.
    gStopRequested = true;
}

// Ctrl+C (and a service manager's TERM) stop the running sequence, as F12 does in a window:
// the axis is stopped and the run ends with what it has.
class StopOnSignal {
public:
    StopOnSignal() {
        // Cleared before the handlers are installed. The other way round, a Ctrl+C arriving
        // between the two steps would be wiped out and the run would go on.
        gStopRequested = false;
        previousInt_ = std::signal(SIGINT, RequestStop);
        previousTerm_ = std::signal(SIGTERM, RequestStop);
    }
    ~StopOnSignal() {
        // Puts back whatever handlers were there before, so after the sequences a Ctrl+C acts on
        // the process as it did before them.
        std::signal(SIGINT, previousInt_);
        std::signal(SIGTERM, previousTerm_);
    }
    // Not copyable, because a copy's destructor would restore the old handlers while the first
    // object still counts on its own.
    StopOnSignal(const StopOnSignal&) = delete;
    StopOnSignal& operator=(const StopOnSignal&) = delete;

private:
    void (*previousInt_)(int);
    void (*previousTerm_)(int);
};

// Builds the text for a driver call that returned an error: the call, the number and, when
// ErrorText knows one, the name in brackets. An unknown number is still reported, just without a
// name.
std::string CallFailed(const char* call, int16_t result) {
    std::string text = std::string(call) + " failed with " + std::to_string(result);
    if (const std::string_view name = ErrorText::Name(result); !name.empty())
        text += " (" + std::string(name) + ")";
    return text;
}

struct Arguments {
    std::string plan, driver, disk, json, report;
};

// Walks the words once. For `plan.json --json out.json`, the first word matches no option and
// becomes the plan; the second selects the json field and takes the third as its value, moving the
// index past it. An empty field means "not given", which the checks here and in RunPlan rely on.
Arguments ParseArguments(const std::vector<std::string>& args) {
    Arguments a;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Points at the field the option fills, or is null when the word is not an option that
        // takes a value.
        std::string* value = arg == "--driver"   ? &a.driver
                             : arg == "--disk"   ? &a.disk
                             : arg == "--json"   ? &a.json
                             : arg == "--report" ? &a.report
                                                 : nullptr;
        if (value != nullptr) {
            // An empty value is refused as well as a missing one; otherwise `--disk ""` would look
            // the same as no --disk, and the test for a repeated option would miss it.
            if (i + 1 >= args.size() || args[i + 1].empty())
                throw Refusal(arg + " needs a value");
            if (!value->empty())
                throw Refusal(arg + " is given twice");
            *value = args[++i];
            continue;
        }
        // The length test lets a lone "-" through as a plan name; longer words with a leading dash
        // are refused here, so a mistyped option is not taken for the plan.
        if (arg.size() > 1 && arg[0] == '-')
            throw Refusal("commission: unknown option " + arg);
        if (!a.plan.empty())
            throw Refusal("usage: " + std::string(kProgram) +
                          " commission PLAN.json [--driver PATH] [--disk DIR] [--json OUT] "
                          "[--report OUT.html]");
        a.plan = arg;
    }
    if (a.plan.empty())
        throw Refusal("commission needs a plan: " + std::string(kProgram) +
                      " commission PLAN.json");
    return a;
}

// Takes a run from plan to exit status. The order matters: whatever can refuse the run from files
// alone comes before settings are sent, servos switched on or sequences started. Failures leave by
// exception, so a normal return means the report step succeeded.
int RunPlan(const Arguments& a, const CommissionCommand::Context& context, std::ostream& err) {
    std::string planText;
    try {
        planText = InputFile::Read(a.plan);
    } catch (const ConfigError& e) {
        throw Refusal(e.what());
    }
    // Parsed before the disk or the driver is touched, so a faulty plan costs nothing but its
    // error line.
    const CommissionPlan plan = CommissionPlan::FromJson(planText, a.plan);

    // The disk root must be set before the configuration and the machine profile are loaded
    // further down, as both live on that disk. --disk wins over the default root; when there is no
    // default, noDisk holds the reason for the message.
    std::string noDisk;
    if (!a.disk.empty()) {
        pf::Disk::SetRoot(a.disk);
    } else if (const auto root = pf::Disk::DefaultRoot(&noDisk)) {
        pf::Disk::SetRoot(*root);
    } else {
        throw Refusal(noDisk + "; name the disk's folder with --disk DIR");
    }
    const std::string driverPath = a.driver.empty() ? context.defaultDriverPath : a.driver;
    if (driverPath.empty())
        throw Refusal("cannot find the simulated modules; name a driver with --driver PATH");
    std::string error;
    auto driver = LibraryDriver::Open(driverPath, error);
    if (!driver)
        throw Refusal("cannot use the driver library " + driverPath + ": " + error);

    int16_t count = 0;
    // A scan that succeeds but finds no module is refused too, with its own wording, since there
    // would be nothing to run on.
    if (const int16_t r = driver->kv4mx_scan(&count, 0); r != 0 || count <= 0)
        throw Refusal(r != 0 ? CallFailed("kv4mx_scan()", r) : "kv4mx_scan() found no module");
    if (const int16_t r = driver->kv4mx_open_all(); r != 0)
        throw Refusal(CallFailed("kv4mx_open_all()", r));
    const Json modules = CommissionFacts::Modules(*driver, count);
    std::vector<int> slots;
    for (const Json& m : modules)
        slots.push_back(m["slot"].get<int>());
    // Every sequence's slot is checked before the first one runs; a wrong slot in the third entry
    // is reported as sequences[2].slot instead of surfacing after two sequences have already moved
    // axes.
    for (std::size_t i = 0; i < plan.sequences.size(); ++i) {
        const int slot = plan.sequences[i].slot;
        if (std::find(slots.begin(), slots.end(), slot) == slots.end())
            throw Refusal(a.plan + ": sequences[" + std::to_string(i) +
                          "].slot: no module in slot " + std::to_string(slot));
    }

    const CommissionFacts::Configuration config = CommissionFacts::Configuration::Load();
    const std::optional<MachineProfile> profile = MachineProfile::Load();

    // Everything the report states is gathered before anything is sent: a bad as-delivered
    // file ends the run with the modules untouched.
    ResultsDocument::Facts facts;
    facts.programVersion = context.programVersion;
    facts.driverPath = driverPath;
    facts.driver = CommissionFacts::Driver(driverPath);
    facts.modules = modules;
    facts.date = ResultsDocument::UtcNow();
    facts.technician = plan.technician;
    facts.remarks = plan.remarks;
    try {
        // Marked as applied only when a configuration file was loaded and the plan asks for it,
        // the same two conditions under which the loop below sends settings.
        facts.configuration = CommissionFacts::ConfigurationFacts(
            config, config.document && plan.applyConfiguration, plan.asDelivered);
    } catch (const ConfigError& e) {
        throw Refusal(e.what());
    }
    // A missing profile is stated as an explicit JSON null, so the results show that none was
    // there.
    facts.profile = profile ? Json::parse(profile->ToJson()) : Json(nullptr);

    // Each axis the plan uses: its settings sent as the program's start sends them, its
    // servo switched on when the plan says so, and what bounds it.
    std::map<std::pair<uint8_t, uint16_t>, AxisBounds> bounds;
    for (const SequenceSpec& s : plan.sequences) {
        // Slot and axis together identify an axis. Two sequences on the same one find the key
        // already present the second time, so its settings and servo command are sent once.
        const auto key = std::make_pair(s.slot, s.axis);
        if (bounds.count(key) != 0)
            continue;
        // Stays empty when there is no configuration file or the slot is not present in it. When
        // filled, it feeds the bounds below even if the plan leaves the settings unsent.
        std::optional<AxisSettings> settings;
        if (config.document && config.document->slots[s.slot].present) {
            settings = config.document->slots[s.slot].axes[AxisNames::IndexOfMask(s.axis)];
            if (plan.applyConfiguration)
                ApplyAxisSettings(*driver, s.slot, s.axis, *settings);
        }
        const AxisBounds b = CommissionFacts::Bounds(settings ? &*settings : nullptr,
                                                     profile ? &*profile : nullptr, s.slot, s.axis);
        if (plan.servoOn) {
            // A servo that fails to switch on is reported but does not end the run; the loop goes
            // on to the next axis.
            if (const int16_t r = driver->kv4mx_servo_on(s.slot, s.axis, 1, 1); r != 0)
                err << kProgram << ": commission: slot " << int{s.slot} << " "
                    << AxisNames::TreeLabel(AxisNames::IndexOfMask(s.axis)) << ": "
                    << CallFailed("kv4mx_servo_on()", r) << "\n";
        }
        bounds[key] = b;
    }

    // Both clock functions measure from this one instant, so a time computed from nowUs can be
    // passed straight to waitUntilUs. The steady clock keeps the timing unaffected when the system
    // time is changed.
    const auto start = std::chrono::steady_clock::now();
    PlanRunner::Clock clock;
    clock.nowUs = [start] {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now() - start)
            .count();
    };
    clock.waitUntilUs = [start](int64_t us) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(us));
    };
    std::vector<SequenceResult> results;
    {
        // Declared before the runner, so it is destroyed after it: the handlers stay in place for
        // the runner's whole life.
        StopOnSignal signals;
        PlanRunner runner(*driver, bounds, err);
        // The clock and the stop flag are passed in from outside, so the runner itself needs to
        // know neither real time nor signals.
        results = runner.Run(plan, clock, &gStopRequested);
    }
    driver->kv4mx_close_all();
    const Json doc = ResultsDocument::Build(facts, results);
    if (!Report::Write(doc, a.report, a.json, error))
        throw Refusal(error);
    // The verdict is read from the finished document, not from the raw results, so exit status and
    // written results cannot disagree.
    const bool passed = ResultsDocument::Passed(doc);
    err << kProgram
        << ": commission: " << (passed ? "every sequence passed" : "not every sequence passed")
        << "\n";
    return passed ? kAllPassed : kOneFailed;
}

}  // namespace

int CommissionCommand::Run(const std::vector<std::string>& args, const Context& context,
                           std::ostream& out, std::ostream& err) {
    // Help wins wherever it stands among the words, even beside arguments that would be refused,
    // and goes to `out` with status 0.
    if (std::find(args.begin(), args.end(), "--help") != args.end() ||
        std::find(args.begin(), args.end(), "-h") != args.end()) {
        PrintUsage(out);
        return kAllPassed;
    }
    try {
        // Arguments are parsed inside the try, so a usage mistake ends with one line and status 2
        // like other refusals.
        return RunPlan(ParseArguments(args), context, err);
    } catch (const std::exception& e) {
        // A plan, profile or configuration fault names its file and place; nothing moved
        // unless a sequence had begun, and then its axis was stopped.
        err << kProgram << ": " << e.what() << "\n";
        return kBad;
    }
}

int CommissionCommand::Report(const std::vector<std::string>& args, std::ostream& out,
                              std::ostream& err) {
    if (std::find(args.begin(), args.end(), "--help") != args.end() ||
        std::find(args.begin(), args.end(), "-h") != args.end()) {
        PrintUsage(out);
        return kAllPassed;
    }
    try {
        std::string in, html;
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (args[i] == "-o" || args[i] == "--output") {
                if (i + 1 >= args.size() || args[i + 1].empty())
                    throw Refusal(args[i] + " needs a file name");
                html = args[++i];
            } else if (args[i].size() > 1 && args[i][0] == '-') {
                throw Refusal("report: unknown option " + args[i]);
            } else if (in.empty()) {
                in = args[i];
            } else {
                throw Refusal("usage: " + std::string(kProgram) +
                              " report RESULTS.json -o report.html");
            }
        }
        // Both names are required; there is no default output file.
        if (in.empty() || html.empty())
            throw Refusal("usage: " + std::string(kProgram) +
                          " report RESULTS.json -o report.html");
        const Json doc = ResultsDocument::Read(InputFile::Read(in), in);
        std::string page;
        try {
            // Before `::` the compiler looks only for types and namespaces, so Report here is the
            // report class and not this member function.
            page = Report::Html(doc);
        } catch (const Json::exception& e) {
            // A hand-edited file with a value of another kind than the report shows.
            std::string what = e.what();
            // The JSON library starts its messages with a bracketed tag such as
            // "[json.exception.type_error.302] "; the text after the first "] " is kept, or the
            // whole message when there is none.
            const auto tag = what.find("] ");
            throw Refusal(in + ": a value the report cannot show: " +
                          (tag == std::string::npos ? what : what.substr(tag + 2)));
        }
        std::string error;
        // The page is complete in memory before the output is opened, so a results file that
        // cannot be shown leaves an earlier report as it was.
        if (!OutputFile::Write(html, page, error))
            throw Refusal(error);
        return kAllPassed;
    } catch (const std::exception& e) {
        err << kProgram << ": " << e.what() << "\n";
        return kBad;
    }
}

// Shared by both commands. The options and exit statuses are written out by hand here, so a change
// to ParseArguments, Report or the status constants has to be repeated in this text.
void CommissionCommand::PrintUsage(std::ostream& out) {
    out << "Usage: " << kProgram << " commission PLAN.json [--driver PATH] [--disk DIR]\n"
        << "                  [--json OUT] [--report OUT.html]\n"
        << "       " << kProgram << " report RESULTS.json -o report.html\n\n"
        << "commission runs the test sequences of a plan with no window: reversing A <-> B,\n"
        << "speed and acceleration ladders, home-switch repeatability and backlash by the\n"
        << "home switch. Before the sequences it sends the configuration file's settings to\n"
        << "the axes the plan uses (\"apply_configuration\": false leaves them) and, with\n"
        << "\"servo_on\": true, switches their servos on. A sequence that would leave the soft\n"
        << "limits or the machine profile's travel is refused before anything moves; one\n"
        << "that meets a limit, an alarm or EMG stops its axis and fails. Ctrl+C stops the\n"
        << "running sequence and its axis. One progress line per sequence goes to standard\n"
        << "error.\n\n"
        << "  --driver PATH      the driver library (default: the simulated modules)\n"
        << "  --disk DIR         the controller's disk: the configuration file and the\n"
        << "                     machine profile " << MachineProfile::kDefaultPath << "\n"
        << "  --json OUT         the results, every measurement and the worst cycles\n"
        << "  --report OUT.html  the report: one self-contained HTML page\n\n"
        << "report renders the report of a results file again.\n\n"
        << "Exit status: 0 every sequence passed, 1 one did not (or the run was stopped),\n"
        << "2 a bad plan or results file (one line naming the place), bad arguments, a\n"
        << "driver or disk that cannot be used, or output that could not be written.\n";
}

}  // namespace pavo
