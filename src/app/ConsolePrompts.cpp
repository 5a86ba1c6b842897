#include "app/ConsolePrompts.h"

#include <ostream>
#include <string>

namespace pavo {

ConsolePrompts::ConsolePrompts(std::ostream& out) : out_(out) {
    pf::SetPrompts(this);
}

ConsolePrompts::~ConsolePrompts() {
    pf::SetPrompts(nullptr);
}

void ConsolePrompts::MessageBox(std::string_view text, std::string_view caption) {
    // One line per message: the two-line texts keep their break as " / ".
    std::string line(text);
    for (size_t at = line.find('\n'); at != std::string::npos; at = line.find('\n', at)) {
        line.replace(at, 1, " / ");
    }
    out_ << caption << ": " << line << "\n";
}

}  // namespace pavo
