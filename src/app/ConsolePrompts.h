#pragma once

#include <iosfwd>

#include "platform/Prompts.h"

namespace pavo {

// Prompts for a run nobody watches (screenshots): message boxes are written to a stream
// instead of waiting for an OK that never comes; beeps are dropped, file dialogs cancel.
// Installs itself while it lives.
class ConsolePrompts : public pf::Prompts {
public:
    explicit ConsolePrompts(std::ostream& out);
    ~ConsolePrompts() override;
    ConsolePrompts(const ConsolePrompts&) = delete;
    ConsolePrompts& operator=(const ConsolePrompts&) = delete;

    void MessageBox(std::string_view text, std::string_view caption) override;
    void Beep() override {}
    std::optional<std::string> FileOpen(const pf::FileOpenRequest&) override {
        return std::nullopt;
    }

private:
    std::ostream& out_;
};

}  // namespace pavo
