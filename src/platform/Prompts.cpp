/*
 * Sends each prompt call to the installed object, or to a built-in one when none is installed,
 * choosing afresh on every call.
 */
#include "platform/Prompts.h"

#include "platform/App.h"
#include "platform/QtPrompts.h"

namespace pf {

namespace {
Prompts* g_installed = nullptr;

Prompts& Current() {
    static QtPrompts real;
    return g_installed != nullptr ? *g_installed : real;
}
}  // namespace

void SetPrompts(Prompts* prompts) {
    g_installed = prompts;
}

Prompts* InstalledPrompts() {
    return g_installed;
}

void MessageBox(std::string_view text) {
    const App* app = App::Instance();
    // Before the application object exists the caption is empty.
    Current().MessageBox(text, app != nullptr ? std::string_view(app->Name()) : std::string_view());
}

void MessageBeep() {
    Current().Beep();
}

std::optional<std::string> FileOpenDialog(const FileOpenRequest& request) {
    return Current().FileOpen(request);
}

}  // namespace pf
