/*
 * Holds waiting actions in one process-wide queue; taking one removes it, so it is handed out
 * once.
 */
#include "platform/ModalActions.h"

namespace pf {

std::deque<ModalActions::Action>& ModalActions::Queue() {
    static std::deque<Action> queue;
    return queue;
}

void ModalActions::Push(Action action) {
    Queue().push_back(std::move(action));
}

ModalActions::Action ModalActions::Take() {
    if (Queue().empty()) {
        return {};
    }
    // Moved out first, as pop_front destroys the element.
    Action action = std::move(Queue().front());
    Queue().pop_front();
    return action;
}

}  // namespace pf
