#pragma once

// Private to the platform: the real prompts, shown with the toolkit's own dialogs.
#include "platform/Prompts.h"

namespace pf {

class QtPrompts : public Prompts {
public:
    void MessageBox(std::string_view text, std::string_view caption) override;
    void Beep() override;
    std::optional<std::string> FileOpen(const FileOpenRequest& request) override;

    // "Text (*.txt)|*.txt|All (*.*)|*.*||" in the toolkit's form: "Text (*.txt);;All (*)".
    static std::string ConvertFilter(std::string_view filter);
};

}  // namespace pf
