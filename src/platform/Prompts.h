#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pf {

// What the file-open dialog is asked with.
struct FileOpenRequest {
    std::string filter;         // "Text (*.txt)|*.txt||"
    std::string defaultExt;     // ".bin"
    std::string initialFolder;  // controller form ("\System_Disk\...") or a host folder
    std::string title;
};

// The prompts a window can raise. The platform shows real ones; tests install a recorder.
class Prompts {
public:
    virtual ~Prompts() = default;
    virtual void MessageBox(std::string_view text, std::string_view caption) = 0;
    virtual void Beep() = 0;
    // The chosen file's full path, or nothing when cancelled.
    virtual std::optional<std::string> FileOpen(const FileOpenRequest& request) = 0;
};

// Installs `prompts` (not owned); nullptr restores the platform's own.
void SetPrompts(Prompts* prompts);
// The prompts installed with SetPrompts, or nullptr while the platform's own are in use.
Prompts* InstalledPrompts();

// Message box with one OK button and the application's name as caption.
void MessageBox(std::string_view text);
// The simple beep.
void MessageBeep();
std::optional<std::string> FileOpenDialog(const FileOpenRequest& request);

}  // namespace pf
