#pragma once

#include <functional>

namespace pf {

class Dialog;

// Function keys F1..F24 pressed in any open window of ours, for code above the platform: the
// windows' templates and handlers stay as they are, and a key with no handler reaches the
// window as before. A handler gets the dialog the user works in: the dialog the key was
// pressed in, or for a key pressed in a tool window, the dialog that owns it. The key is then
// taken, so the window never sees it; repeats of a held key are not handled.
class FunctionKeys {
public:
    using Handler = std::function<void(Dialog& active)>;

    // `number` 1..24 for F1..F24; an empty handler removes the key's handler. A key handled
    // `everywhere` also works while a message box or a file dialog of the platform is up, for
    // the dialog under it.
    static void SetHandler(int number, Handler handler, bool everywhere = false);
    // Runs the key's handler as a press of it in `from` would (a button that does what a key
    // does); false when the key has no handler.
    static bool Invoke(int number, Dialog& from);
};

}  // namespace pf
