#pragma once

#include <functional>

namespace pavo {

class MainDialog;
class PavoApp;

// Runs the program; `body` acts inside the start window's modal run, which is then closed.
// False when the start window never opened.
bool RunStartWindow(PavoApp& app, const std::function<void(MainDialog&)>& body);

}  // namespace pavo
