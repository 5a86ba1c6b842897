#include "platform/DialogKeyboard.h"

#include <QAbstractButton>
#include <QKeyEvent>

#include "platform/DialogWindow.h"

namespace pf {

namespace {

// The character after a single '&' of a caption, lower case; a null character when none.
QChar MnemonicOf(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') {
            continue;
        }
        if (text[i + 1] == '&') {
            ++i;  // "&&" is one ampersand
            continue;
        }
        return QChar::fromLatin1(text[i + 1]).toLower();
    }
    return {};
}

// The letter or digit of a key, lower case; a null character for any other key.
QChar KeyCharacter(const QKeyEvent* event) {
    const int key = event->key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        return QChar::fromLatin1(static_cast<char>('a' + (key - Qt::Key_A)));
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        return QChar::fromLatin1(static_cast<char>('0' + (key - Qt::Key_0)));
    }
    return {};
}

bool TakesText(ControlKind kind) {
    return kind == ControlKind::Edit || kind == ControlKind::Combo || kind == ControlKind::Tree;
}

bool IsButtonKind(ControlKind kind) {
    return kind == ControlKind::Button || kind == ControlKind::Check || kind == ControlKind::Radio;
}

}  // namespace

DialogKeyboard::DialogKeyboard(DialogWindow& window) : window_(window) {}

void DialogKeyboard::Watch(QWidget* widget) {
    widget->installEventFilter(this);
}

bool DialogKeyboard::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::FocusIn:
            if (const size_t index = IndexOf(watched); index != kNone) {
                last_ = index;
            }
            return false;
        case QEvent::KeyPress:
            // A key a control let through reaches the dialog with the same focus, and is
            // decided the same way: handled once at most.
            return HandleKey(static_cast<QKeyEvent*>(event), FocusedIndex());
        case QEvent::ShortcutOverride: {
            // The toolkit's own mnemonic shortcuts never fire: the key comes as a key press.
            auto* key = static_cast<QKeyEvent*>(event);
            const size_t focused = FocusedIndex();
            if (IsMnemonicKey(key, focused) && FindMnemonic(KeyCharacter(key), focused) != kNone) {
                key->accept();
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}

bool DialogKeyboard::HandleKey(QKeyEvent* event, size_t focused) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool plain = !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    switch (event->key()) {
        case Qt::Key_Tab:
            if (!plain) {
                return false;
            }
            FocusTab(!(mods & Qt::ShiftModifier));
            return true;
        case Qt::Key_Backtab:
            if (!plain) {
                return false;
            }
            FocusTab(false);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return PressEnter(focused);
        case Qt::Key_Escape:
            window_.Click(IDCANCEL);
            return true;
        case Qt::Key_Up:
        case Qt::Key_Left:
            return plain && MoveInGroup(focused, false);
        case Qt::Key_Down:
        case Qt::Key_Right:
            return plain && MoveInGroup(focused, true);
        default:
            return IsMnemonicKey(event, focused) && RunMnemonic(KeyCharacter(event), focused);
    }
}

bool DialogKeyboard::IsMnemonicKey(const QKeyEvent* event, size_t focused) const {
    if (KeyCharacter(event).isNull()) {
        return false;
    }
    const Qt::KeyboardModifiers mods =
        event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (mods == Qt::AltModifier) {
        return true;
    }
    return mods == Qt::NoModifier &&
           (focused == kNone || !TakesText(window_.Controls()[focused].kind));
}

bool DialogKeyboard::PressEnter(size_t focused) {
    const auto& controls = window_.Controls();
    // With the focus nowhere (the focused button was disabled as its command started) Enter
    // presses nothing, as Space does: the next key must not leave a window mid-move.
    if (focused == kNone) {
        return true;
    }
    if (controls[focused].kind == ControlKind::Button && controls[focused].widget->isEnabled()) {
        window_.Click(controls[focused].id);
        return true;
    }
    for (const DialogWindow::Control& c : controls) {
        if (c.kind == ControlKind::Button && c.isDefault) {
            if (c.widget->isEnabled()) {
                window_.Click(c.id);
            }
            return true;
        }
    }
    window_.Click(IDOK);
    return true;
}

bool DialogKeyboard::MoveInGroup(size_t focused, bool forward) {
    const auto& controls = window_.Controls();
    if (focused == kNone || !IsButtonKind(controls[focused].kind)) {
        return false;  // edits, lists, trees and dials use the arrow keys themselves
    }
    const int group = controls[focused].group;
    size_t first = focused;
    size_t last = focused;
    while (first > 0 && controls[first - 1].group == group) {
        --first;
    }
    while (last + 1 < controls.size() && controls[last + 1].group == group) {
        ++last;
    }
    const size_t count = last - first + 1;
    for (size_t step = 1; step < count; ++step) {
        const size_t offset = focused - first;
        const size_t k = first + (forward ? offset + step : offset + count - step) % count;
        if (!CanFocus(k)) {
            continue;
        }
        Focus(k, Qt::TabFocusReason);
        auto* radio = controls[k].kind == ControlKind::Radio
                          ? static_cast<QAbstractButton*>(controls[k].widget)
                          : nullptr;
        if (radio != nullptr && !radio->isChecked()) {
            radio->click();  // an automatic radio button is checked by reaching it
        }
        return true;
    }
    return true;
}

void DialogKeyboard::FocusTab(bool forward) {
    const auto& controls = window_.Controls();
    const size_t n = controls.size();
    size_t from = FocusedIndex();
    if (from == kNone) {
        from = last_;
    }
    const bool fromRadio = from != kNone && controls[from].kind == ControlKind::Radio;
    for (size_t step = 1; step <= n; ++step) {
        size_t k = 0;
        if (from == kNone) {
            k = forward ? step - 1 : n - step;
        } else {
            k = (forward ? from + step : from + n - step) % n;
            if (k == from) {
                continue;
            }
        }
        if (!IsTabStop(k)) {
            continue;
        }
        // Tab leaves a radio group for the next one; it enters one at its checked radio.
        if (controls[k].kind == ControlKind::Radio) {
            if (fromRadio && controls[k].group == controls[from].group) {
                continue;
            }
            for (size_t r = 0; r < n; ++r) {
                if (controls[r].kind == ControlKind::Radio &&
                    controls[r].group == controls[k].group && CanFocus(r) &&
                    static_cast<QAbstractButton*>(controls[r].widget)->isChecked()) {
                    k = r;
                    break;
                }
            }
        }
        Focus(k, forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return;
    }
}

void DialogKeyboard::ReleaseFocus(size_t index) {
    const auto& controls = window_.Controls();
    if (index >= controls.size()) {
        return;
    }
    QWidget* focus = window_.focusWidget();
    QWidget* control = controls[index].widget;
    if (focus == nullptr || (focus != control && !control->isAncestorOf(focus))) {
        return;
    }
    last_ = index;
    focus->clearFocus();
    window_.setFocus(Qt::OtherFocusReason);  // the dialog keeps the keyboard
}

bool DialogKeyboard::RunMnemonic(QChar key, size_t focused) {
    const size_t k = FindMnemonic(key, focused);
    if (k == kNone) {
        return false;
    }
    const auto& controls = window_.Controls();
    const DialogWindow::Control& c = controls[k];
    switch (c.kind) {
        case ControlKind::Button:
            Focus(k, Qt::ShortcutFocusReason);
            window_.Click(c.id);
            break;
        case ControlKind::Check:
        case ControlKind::Radio:
            Focus(k, Qt::ShortcutFocusReason);
            static_cast<QAbstractButton*>(c.widget)->click();
            break;
        default:
            // A label or a frame hands the focus to the control after it.
            for (size_t next = k + 1; next < controls.size(); ++next) {
                if (CanFocus(next)) {
                    Focus(next, Qt::ShortcutFocusReason);
                    break;
                }
            }
            break;
    }
    return true;
}

size_t DialogKeyboard::FindMnemonic(QChar key, size_t focused) const {
    if (key.isNull()) {
        return kNone;
    }
    const auto& controls = window_.Controls();
    const size_t n = controls.size();
    // From the control after the focused one, so a repeated mnemonic goes round them all.
    const size_t start = focused == kNone ? n - 1 : focused;
    for (size_t step = 1; step <= n; ++step) {
        const size_t k = (start + step) % n;
        const DialogWindow::Control& c = controls[k];
        if (MnemonicOf(c.text) != key) {
            continue;
        }
        const bool reachable = IsButtonKind(c.kind) ? CanFocus(k) : !c.widget->isHidden();
        if (reachable) {
            return k;
        }
    }
    return kNone;
}

size_t DialogKeyboard::IndexOf(const QObject* widget) const {
    const auto& controls = window_.Controls();
    for (size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].widget == widget) {
            return i;
        }
    }
    return kNone;
}

size_t DialogKeyboard::FocusedIndex() const {
    for (const QWidget* w = window_.focusWidget(); w != nullptr && w != &window_;
         w = w->parentWidget()) {
        if (const size_t index = IndexOf(w); index != kNone) {
            return index;
        }
    }
    return kNone;
}

bool DialogKeyboard::CanFocus(size_t index) const {
    const DialogWindow::Control& c = window_.Controls()[index];
    return c.widget->focusPolicy() != Qt::NoFocus && c.widget->isEnabled() && !c.widget->isHidden();
}

bool DialogKeyboard::IsTabStop(size_t index) const {
    return CanFocus(index) && (window_.Controls()[index].tmpl->styles & style::TabStop) != 0;
}

void DialogKeyboard::Focus(size_t index, Qt::FocusReason reason) {
    window_.Controls()[index].widget->setFocus(reason);
}

}  // namespace pf
