/*
 * Filters typed text in an editable digits-only box and hands every other key press to QLineEdit.
 */
#include "platform/EditBox.h"

#include <QKeyEvent>

namespace pf {

void EditBox::keyPressEvent(QKeyEvent* event) {
    if (digitsOnly_ && !isReadOnly() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        const QString text = event->text();
        bool refused = false;
        // Control characters such as Backspace are not printable, so they pass; digits of other
        // scripts are refused.
        for (QChar c : text) {
            refused = refused || (c.isPrint() && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')));
        }
        if (refused) {
            event->accept();  // swallowed, as the keyboard of a number field does
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

}  // namespace pf
