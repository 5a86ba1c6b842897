#pragma once

// Private to the platform: the actions waiting for the next modal runs, oldest first.
#include <deque>
#include <functional>

namespace pf {

class Dialog;

class ModalActions {
public:
    using Action = std::function<void(Dialog&)>;
    static void Push(Action action);
    // The oldest waiting action, or an empty one.
    static Action Take();

private:
    static std::deque<Action>& Queue();
};

}  // namespace pf
