#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace pavo {

// The whole of a file as it is on the disk.
inline std::string ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace pavo
