#include "platform/FunctionKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <array>

#include "platform/DialogStack.h"
#include "platform/DialogWindow.h"
#include "platform/ToolWindow.h"

namespace pf {

namespace {

constexpr int kKeys = 24;

// Sees key presses before any widget, so an edit or a tree that would swallow the key cannot.
// The dialog a key pressed in `dialog` is meant for: a tool window's owner, else the dialog.
Dialog* ActiveFor(Dialog& dialog) {
    if (auto* tool = dynamic_cast<ToolWindow*>(&dialog);
        tool != nullptr && tool->Owner() != nullptr) {
        return tool->Owner();
    }
    return &dialog;
}

class KeyFilter : public QObject {
public:
    std::array<FunctionKeys::Handler, kKeys + 1> handlers;
    std::array<bool, kKeys + 1> everywhere{};

    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !target->isWidgetType()) {
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(event);
        const int number = key->key() - Qt::Key_F1 + 1;
        if (number < 1 || number > kKeys || !handlers[number]) {
            return false;
        }
        auto* window = dynamic_cast<DialogWindow*>(static_cast<QWidget*>(target)->window());
        Dialog* active = nullptr;
        if (window != nullptr) {
            active = ActiveFor(window->Owner());
        } else if (everywhere[number]) {
            active = DialogStack::Innermost();
        } else {
            return false;  // a message box, a file dialog, a list popped up: not ours
        }
        if (key->isAutoRepeat()) {
            return true;
        }
        if (active == nullptr || (active->IsEnding() && !everywhere[number])) {
            return true;
        }
        const FunctionKeys::Handler handler = handlers[number];  // survives being replaced
        handler(*active);
        return true;
    }
};

KeyFilter* Filter() {
    // Goes with the toolkit's application object; a later one gets a filter of its own.
    static QPointer<KeyFilter> filter;
    if (filter.isNull() && QCoreApplication::instance() != nullptr) {
        filter = new KeyFilter;
        filter->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(filter);
    }
    return filter.data();
}

}  // namespace

void FunctionKeys::SetHandler(int number, Handler handler, bool everywhere) {
    if (number < 1 || number > kKeys) {
        return;
    }
    if (KeyFilter* filter = Filter()) {
        filter->handlers[number] = std::move(handler);
        filter->everywhere[number] = everywhere;
    }
}

bool FunctionKeys::Invoke(int number, Dialog& from) {
    KeyFilter* filter = Filter();
    if (filter == nullptr || number < 1 || number > kKeys || !filter->handlers[number]) {
        return false;
    }
    const Handler handler = filter->handlers[number];
    handler(*ActiveFor(from));
    return true;
}

}  // namespace pf
