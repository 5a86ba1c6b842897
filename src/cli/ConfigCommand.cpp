/*
 * Turns the words after "config" into one load, convert and write pass. Run answers the help words
 * itself and hands the rest to Dispatch, which sorts the words with Split, checks their number
 * with Expect, and reads files through ReadInput. ConfigDocument does the converting, and the
 * result goes to `out` or through Save. Faults below Run travel as exceptions, and Run alone turns
 * them into a line on `err` and status 2. Each branch finishes loading and converting before it
 * writes, so a bad input leaves no partial output.
 */
#include "cli/ConfigCommand.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>

#include "cli/ConfigDocument.h"
#include "cli/ConfigError.h"
#include "cli/OutputFile.h"

namespace pavo {
namespace {

constexpr const char* kProgram = "kv4mx-pavo";
// Far beyond any exported document; a bigger input is not one.
constexpr std::uintmax_t kLargestInput = 4 * 1024 * 1024;

constexpr int kDone = 0, kDiffer = 1, kBad = 2;

// The size is tested twice: here from the file system for a regular file, and again while reading,
// because a pipe or device has no size to ask for beforehand.
std::string ReadInput(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec)
        throw ConfigError("cannot read " + path + ": " + ec.message());
    if (fs::is_directory(status))
        throw ConfigError("cannot read " + path + ": it is a folder");
    if (fs::is_regular_file(status) && fs::file_size(path, ec) > kLargestInput)
        throw ConfigError(path + ": too large to be a configuration file");
    // A stream need not set errno when it fails to open. Clearing it first keeps an older error
    // out of the message, and EACCES stands in when it stays 0.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ConfigError("cannot read " + path + ": " + std::strerror(errno ? errno : EACCES));
    std::string bytes;
    char chunk[8192];
    // The last chunk is usually short: read() then fails, yet gcount() still holds the bytes it
    // got. For a 928-byte file the first read fails with gcount 928, which is appended; the second
    // gets 0 and ends the loop. Testing read() alone would drop those bytes.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > kLargestInput)
            throw ConfigError(path + ": too large to be a configuration file");
    }
    if (in.bad())
        throw ConfigError("cannot read " + path + ": read error");
    return bytes;
}

// The path is passed on as the document's name, so that a fault in the contents is reported with
// the file it came from.
ConfigDocument Load(const std::string& path) {
    return ConfigDocument::FromBytes(ReadInput(path), path);
}

void Save(const std::string& path, std::string_view bytes) {
    std::string error;
    if (!OutputFile::Write(path, bytes, error))
        throw ConfigError(error);
}

// The words of one sub-command: its operands, and the value of -o when it takes one.
struct Words {
    std::vector<std::string> operands;
    std::optional<std::string> output;
};

// Starts at 1 because args[0] is the sub-command, so `args` must not be empty. The option may
// stand before or after the operands. A lone "-" counts as an operand, and without `takesOutput`
// even -o is refused as unknown.
Words Split(const std::vector<std::string>& args, bool takesOutput) {
    Words words;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (takesOutput && (arg == "-o" || arg == "--output")) {
            if (i + 1 >= args.size() || args[i + 1].empty())
                throw ConfigError(arg + " needs a file name");
            if (words.output)
                throw ConfigError(arg + " is given twice");
            // Moves `i` past the file name, so the name is not read again as an operand. A name
            // that begins with '-' is therefore accepted here.
            words.output = args[++i];
            continue;
        }
        if (arg.size() > 1 && arg[0] == '-')
            throw ConfigError("config " + args[0] + ": unknown option " + arg);
        words.operands.push_back(arg);
    }
    return words;
}

void Expect(const Words& words, std::size_t count, const std::string& usage) {
    if (words.operands.size() != count)
        throw ConfigError("usage: " + std::string(kProgram) + " config " + usage);
}

// Needs at least one word; Run has dealt with an empty list before it calls this.
int Dispatch(const std::vector<std::string>& args, std::ostream& out) {
    const std::string& command = args[0];
    if (command == "show") {
        const Words w = Split(args, false);
        Expect(w, 1, "show FILE");
        // Loaded whole first: a bad file prints nothing but its one line on the error stream.
        const std::string text = Load(w.operands[0]).Show();
        out << w.operands[0] << ": " << text;
        return kDone;
    }
    if (command == "export") {
        const Words w = Split(args, true);
        Expect(w, 1, "export FILE [-o OUT.json]");
        const std::string json = Load(w.operands[0]).ToJson();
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
        const std::string text = ReadInput(in);
        // Import takes only a document, unlike the other commands, which go through FromBytes and
        // accept both forms. This test gives an image a plain message instead of a JSON syntax
        // error.
        if (!ConfigDocument::LooksLikeJson(text))
            throw ConfigError(in +
                              ": not a JSON document (an exported configuration starts with '{')");
        const ConfigFile::Image image = ConfigDocument::FromJson(text, in).ToImage();
        Save(*w.output,
             std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
        return kDone;
    }
    if (command == "diff") {
        const Words w = Split(args, false);
        Expect(w, 2, "diff A B");
        // Both files are loaded before the first line is printed, so a fault in B does not leave
        // half a comparison behind.
        const ConfigDocument a = Load(w.operands[0]);
        const ConfigDocument b = Load(w.operands[1]);
        const auto lines = ConfigDocument::Differences(a, b);
        for (const std::string& line : lines)
            out << line << "\n";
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
        << "  show FILE                   every module and axis in the window's words\n"
        << "  export FILE [-o OUT.json]   the file as a JSON document (to standard output\n"
        << "                              without -o); fields in the file's order\n"
        << "  import IN.json -o OUT       the configuration file of an exported document;\n"
        << "                              export then import gives back the same bytes\n"
        << "  diff A B                    each field that differs, one line each; A and B may\n"
        << "                              each be a configuration file or an exported document\n\n"
        << "Exit status: 0 done (diff: equal), 1 diff found differences, 2 a bad file or\n"
        << "bad arguments; nothing is written then. Output files are replaced only once\n"
        << "complete.\n";
}

int ConfigCommand::Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        PrintUsage(err);
        return kBad;
    }
    // Help that was asked for is a success and goes to `out`; the same text for missing arguments
    // goes to `err` with status 2.
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintUsage(out);
        return kDone;
    }
    try {
        return Dispatch(args, out);
    } catch (const ConfigError& e) {
        err << kProgram << ": " << e.what() << "\n";
        return kBad;
    } catch (const std::exception& e) {
        err << kProgram << ": " << e.what() << "\n";
        return kBad;
    }
}

}  // namespace pavo
