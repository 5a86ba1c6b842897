/*
 * Carries the words after `config` through to an exit status. Run hands them to Dispatch, which
 * picks the sub-command, lets Split part options from operands and Expect check their number, then
 * converts files through ConfigDocument. The result goes to `out`, or through Save to the file
 * named with -o. Faults below Run travel as exceptions, and Run turns them into a line on `err`
 * and status 2. Each sub-command therefore finishes its reading and converting before it writes
 * anything.
 */
#include "cli/ConfigCommand.h"

#include <algorithm>
#include <iostream>
#include <optional>

#include "cli/ConfigDocument.h"
#include "cli/ConfigError.h"
#include "cli/InputFile.h"
#include "cli/OutputCheck.h"
#include "cli/OutputFile.h"

namespace pavo {
namespace {

constexpr const char* kProgram = "kv4mx-pavo";

// Run returns these values as the exit status. A difference has a value of its own, so a script
// can tell it from a comparison that failed.
constexpr int kDone = 0, kDiffer = 1, kBad = 2;

// `show` and `diff` read what the program's load reads; `export` only what it writes, so
// that export then import gives back the same bytes.
ConfigDocument Load(const std::string& path, ConfigDocument::Reading reading) {
    return ConfigDocument::FromBytes(InputFile::Read(path), path, reading);
}

// Turns a false return and its error text into a ConfigError, so a failed write ends the command
// the same way as a bad input.
void Save(const std::string& path, std::string_view bytes) {
    std::string error;
    if (!OutputFile::Write(path, bytes, error))
        throw ConfigError(error);
}

// The words of one sub-command: its operands, and the value of -o when it takes one.
struct Words {
    std::vector<std::string> operands;
    // Unset when the option was not given. Split refuses an empty name, so a value held here has
    // at least one character.
    std::optional<std::string> output;
};

// Starts at 1 because args[0] is the sub-command itself. For `export a.cfg -o b.json` the result
// is one operand, a.cfg, and the output b.json; the option may also stand before the operand.
Words Split(const std::vector<std::string>& args, bool takesOutput) {
    Words words;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (takesOutput && (arg == "-o" || arg == "--output")) {
            if (i + 1 >= args.size() || args[i + 1].empty())
                throw ConfigError(arg + " needs a file name");
            if (words.output)
                throw ConfigError(arg + " is given twice");
            // The step of `i` keeps the name from being read again as an operand. The name is
            // taken whatever it looks like, so `-o -x` names a file called -x.
            words.output = args[++i];
            continue;
        }
        // A lone "-" counts as an operand. Where takesOutput is false, -o ends here as well, so
        // `show` and `diff` refuse it.
        if (arg.size() > 1 && arg[0] == '-')
            throw ConfigError("config " + args[0] + ": unknown option " + arg);
        words.operands.push_back(arg);
    }
    return words;
}

// The number must match exactly: a surplus operand is refused like a missing one, not ignored.
void Expect(const Words& words, std::size_t count, const std::string& usage) {
    if (words.operands.size() != count)
        throw ConfigError("usage: " + std::string(kProgram) + " config " + usage);
}

bool IsHelpOption(const std::string& arg) {
    return arg == "--help" || arg == "-h";
}

// Returns kDone or kDiffer; a failure leaves as an exception. `args` must not be empty, which Run
// makes sure of before the call.
int Dispatch(const std::vector<std::string>& args, std::ostream& out) {
    const std::string& command = args[0];
    // Help is looked for among all the words before any of them is checked, so `export --help`
    // prints the text and not a complaint about the missing FILE.
    if (command == "help" || std::any_of(args.begin(), args.end(), IsHelpOption)) {
        ConfigCommand::PrintUsage(out);
        return kDone;
    }
    if (command == "show") {
        const Words w = Split(args, false);
        Expect(w, 1, "show FILE");
        // Loaded whole first: a bad file prints nothing but its one line on the error stream.
        const std::string text = Load(w.operands[0], ConfigDocument::Reading::AsLoaded).Show();
        out << w.operands[0] << ": " << text;
        return kDone;
    }
    if (command == "export") {
        const Words w = Split(args, true);
        Expect(w, 1, "export FILE [-o OUT.json]");
        // The exact reading throws for a file that could not come back byte for byte, so this
        // happens before the output file is touched.
        const std::string json = Load(w.operands[0], ConfigDocument::Reading::Exact).ToJson();
        if (w.output)
            Save(*w.output, json);
        else
            out << json;
        return kDone;
    }
    if (command == "import") {
        const Words w = Split(args, true);
        Expect(w, 1, "import IN.json -o OUT");
        if (!w.output)
            throw ConfigError("config import needs -o OUT, the configuration file to write");
        const std::string& in = w.operands[0];
        const std::string text = InputFile::Read(in);
        // Catches a configuration file given in place of a document; the JSON parser would report
        // it only as a syntax error.
        if (!ConfigDocument::LooksLikeJson(text))
            throw ConfigError(in +
                              ": not a JSON document (an exported configuration starts with '{')");
        const ConfigFile::Image image = ConfigDocument::FromJson(text, in).ToImage();
        // The length goes along with the pointer because the image holds zero bytes, where a plain
        // C string would end.
        Save(*w.output,
             std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
        return kDone;
    }
    if (command == "diff") {
        const Words w = Split(args, false);
        Expect(w, 2, "diff A B");
        const ConfigDocument a = Load(w.operands[0], ConfigDocument::Reading::AsLoaded);
        const ConfigDocument b = Load(w.operands[1], ConfigDocument::Reading::AsLoaded);
        const auto lines = ConfigDocument::Differences(a, b);
        // What either reading noticed comes first, named by its file; a difference names a slot.
        for (std::size_t i = 0; i < 2; ++i) {
            for (const std::string& note : (i == 0 ? a : b).notes)
                out << w.operands[i] << ": noticed: " << note << "\n";
        }
        for (const std::string& line : lines)
            out << line << "\n";
        // Only the difference lines decide the status. Two files that differ just in padding print
        // their notes and still give 0.
        return lines.empty() ? kDone : kDiffer;
    }
    throw ConfigError("config: unknown sub-command " + command + " (see " + kProgram +
                      " config --help)");
}

}  // namespace

void ConfigCommand::PrintUsage(std::ostream& out) {
    out << "Usage: " << kProgram << " config COMMAND ...\n"
        << "The configuration file (928 bytes, the file the Axis Configuration window loads\n"
        << "and saves) from the command line; no display and no driver needed.\n\n"
        << "  show FILE                  every module and axis in the window's words, as a\n"
        << "                             load takes them (no source or SL+/SL- while soft\n"
        << "                             limits are off)\n"
        << "  export FILE [-o OUT.json]  the file as a JSON document (to standard output\n"
        << "                             without -o); fields in the file's order\n"
        << "  import IN.json -o OUT      the configuration file of an exported document;\n"
        << "                             export then import gives back the same bytes\n"
        << "  diff A B                   each field a load would take differently, one line\n"
        << "                             each; A and B may each be a configuration file or an\n"
        << "                             exported document\n"
        << "  --help                     this text (also after a command)\n\n"
        << "show and diff read any file the program loads: bytes beyond 928, a present byte\n"
        << "other than 1, padding that is not zero are read as a load reads them and named\n"
        << "in \"noticed:\" lines. export takes only files as the program writes them.\n"
        << "Input may be a pipe with a writer (/dev/stdin, <(...)); a named pipe that\n"
        << "nobody writes to is refused at once.\n\n"
        << "Exit status: 0 done (diff: equal), 1 diff found differences, 2 a bad file, bad\n"
        << "arguments or output that could not be written; nothing is written then.\n"
        << "Output files are replaced only once complete.\n";
}

int ConfigCommand::Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Usage that was not asked for goes to the error stream with status 2, while requested help
    // goes to `out` with 0.
    if (args.empty()) {
        PrintUsage(err);
        return kBad;
    }
    try {
        const int status = Dispatch(args, out);
        // The status stands only if the output got through: when Flushed returns false, even a
        // finished diff gives 2.
        return OutputCheck::Flushed(out, err) ? status : kBad;
    } catch (const ConfigError& e) {
        err << kProgram << ": " << e.what() << "\n";
        return kBad;
    } catch (const std::exception& e) {
        err << kProgram << ": " << e.what() << "\n";
        return kBad;
    }
}

}  // namespace pavo
