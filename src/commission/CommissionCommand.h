#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace pavo {

// `kv4mx-pavo commission PLAN.json [--driver PATH] [--disk DIR] [--json OUT] [--report OUT.html]`
// runs a plan's sequences over a driver with no window, a progress line per sequence on `err`;
// `kv4mx-pavo report RESULTS.json -o report.html` renders a results file's report again.
// Exit status: 0 every sequence passed (report: written), 1 one did not, 2 a bad plan, a bad
// results file, bad arguments or a run that could not begin, with one line saying which.
class CommissionCommand {
public:
    struct Context {
        std::string defaultDriverPath;  // the simulated modules beside the program
        std::string programVersion;
    };

    // `args` are the words after "commission".
    static int Run(const std::vector<std::string>& args, const Context& context, std::ostream& out,
                   std::ostream& err);
    // `args` are the words after "report".
    static int Report(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
    static void PrintUsage(std::ostream& out);
};

}  // namespace pavo
