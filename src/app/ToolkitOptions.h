#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pavo {

// Qt's own command-line options (-platform, -display, -style, ... as QApplication documents
// them), taken beside the launcher's and handed to the toolkit alone.
class ToolkitOptions {
public:
    // When args[i] is one of the toolkit's options, appends it (and its value) to `out`,
    // moves `i` to its last word and returns true; `error` is set when its value is missing.
    static bool Take(const std::vector<std::string>& args, std::size_t& i,
                     std::vector<std::string>& out, std::string& error);

    // The command line the toolkit is started with: `program` and the options taken. A
    // -platform choice becomes the toolkit's platform variable instead, so that the display
    // check sees it too; with `offscreen` it is dropped, as off-screen rendering wins.
    ToolkitOptions(std::string program, const std::vector<std::string>& taken, bool offscreen);
    ToolkitOptions(const ToolkitOptions&) = delete;
    ToolkitOptions& operator=(const ToolkitOptions&) = delete;

    // What the toolkit's constructor takes; valid while this object lives.
    int& Argc() { return argc_; }
    char** Argv() { return argv_.data(); }
    const std::vector<std::string>& Words() const { return words_; }

private:
    std::vector<std::string> words_;
    std::vector<char*> argv_;
    int argc_ = 0;
};

}  // namespace pavo
