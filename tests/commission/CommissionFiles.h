#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commission/JsonFields.h"

namespace pavo {

// The whole of a file, as bytes.
inline std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A file's text and what the one line of its refusal must say.
struct FaultCase {
    const char* text;
    const char* says;
};

// `read(text)` refuses each case with a FileFault of one line that names the place.
template <typename Read>
void ExpectFaults(const std::vector<FaultCase>& cases, Read read) {
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            read(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const FileFault& e) {
            const std::string what = e.what();
            EXPECT_NE(std::string::npos, what.find(c.says)) << what;
            EXPECT_EQ(std::string::npos, what.find('\n')) << what;
        }
    }
}

}  // namespace pavo
