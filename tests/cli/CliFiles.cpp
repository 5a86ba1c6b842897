/*
 * Keeps a test's files in its own scratch folder and runs the config command in the same process,
 * with both output streams caught in strings.
 */
#include "cli/CliFiles.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "cli/ConfigCommand.h"

namespace pavo {

std::string CliFiles::Write(const std::string& name, const std::string& bytes) const {
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the path is returned.
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name).string();
}

std::string CliFiles::WriteImage(const std::string& name, const ConfigFile::Image& image) const {
    return Write(name, std::string(image.begin(), image.end()));
}

std::string CliFiles::Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> CliFiles::Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(disk_.Root()))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

CliFiles::Result CliFiles::Config(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = ConfigCommand::Run(args, out, err);
    return {status, out.str(), err.str()};
}

}  // namespace pavo
