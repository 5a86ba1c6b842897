/*
 * Turns the innermost dialog into a WorkTarget and passes changes of it on to listeners. Of picks
 * the slot and axes by the window's type; Ask compares that answer with current_ and calls the
 * listeners only when it differs. Both watches set in the constructor lead to Ask and capture
 * this, so the destructor has to end both.
 */
#include "app/ActiveTarget.h"

#include "basic/BasicOpDialog.h"
#include "config/ConfigDialog.h"
#include "core/MainDialog.h"
#include "core/SelectionNotice.h"
#include "interp/InterpDialog.h"
#include "platform/DialogStack.h"

namespace pavo {

WorkTarget ActiveTarget::Of(const pf::Dialog* window) {
    if (window == nullptr) {
        return {};
    }
    const std::string& caption = window->Template().caption;
    if (const auto* basic = dynamic_cast<const BasicOpDialog*>(window)) {
        return WorkTarget::OfAxes(caption, basic->m_ActiveSlotNo, {basic->m_ActiveAxis, 0, 0});
    }
    if (const auto* config = dynamic_cast<const ConfigDialog*>(window)) {
        return WorkTarget::OfAxes(caption, config->m_ActiveSlotNo, {config->m_ActiveAxis, 0, 0});
    }
    if (const auto* interp = dynamic_cast<const InterpDialog*>(window)) {
        // The third axis takes part in three-axis lines only.
        const bool three = interp->m_Interp.interpMode == 1;
        return WorkTarget::OfAxes(
            caption, interp->m_ActiveSlotNo,
            {interp->m_MainAxis, static_cast<uint32_t>(interp->m_Interp.secondAxis),
             three ? static_cast<uint32_t>(interp->m_Interp.thirdAxis) : 0u},
            true);
    }
    if (const auto* start = dynamic_cast<const MainDialog*>(window)) {
        return WorkTarget::OfModule(caption, start->CurrentSlot());
    }
    return WorkTarget::OfModule(caption, kNoSlot);
}

ActiveTarget::ActiveTarget() : current_(Of(pf::DialogStack::Innermost())) {
    stackWatch_ = pf::DialogStack::Watch([this](pf::Dialog*) { Ask(); });
    selectionWatch_ = SelectionNotice::Listen([this](const pf::Dialog& window) {
        // A window behind the front one may also tell of a selection; that does not change the
        // answer.
        if (&window == pf::DialogStack::Innermost()) {
            Ask();
        }
    });
}

ActiveTarget::~ActiveTarget() {
    pf::DialogStack::Unwatch(stackWatch_);
    SelectionNotice::Unlisten(selectionWatch_);
}

uint64_t ActiveTarget::Listen(Listener listener) {
    // Keys start at 1, so 0 can stand for "not listening" and Unlisten(0) removes nothing.
    listeners_.emplace_back(++nextKey_, std::move(listener));
    return nextKey_;
}

void ActiveTarget::Unlisten(uint64_t key) {
    std::erase_if(listeners_, [key](const auto& l) { return l.first == key; });
}

uint64_t ActiveTarget::OnceAxesAreChosen(std::function<void()> then) {
    // The key is shared because the lambda needs it, yet Listen returns it only after taking the
    // lambda. Once it is back to 0, a nested Ask cannot run `then` a second time.
    auto key = std::make_shared<uint64_t>(0);
    *key = Listen([this, key, then = std::move(then)](const WorkTarget& t) {
        if (t.choosesAxes && *key != 0) {
            Unlisten(*key);  // Ask calls a copy of the listeners: this one stays whole meanwhile
            *key = 0;
            then();
        }
    });
    return *key;
}

void ActiveTarget::Ask() {
    WorkTarget now = Of(pf::DialogStack::Innermost());
    if (now == current_) {
        return;
    }
    // Stored before the calls: a listener that opens a window can lead back into Ask, which must
    // compare with the new answer.
    current_ = std::move(now);
    const auto listeners = listeners_;  // a listener may stop listening
    for (const auto& l : listeners) {
        l.second(current_);
    }
}

}  // namespace pavo
