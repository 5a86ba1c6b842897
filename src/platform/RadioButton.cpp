/*
 * Checks itself on a user click, then has the callback clear the others.
 */
#include "platform/RadioButton.h"

namespace pf {

RadioButton::RadioButton(const QString& text, QWidget* parent, std::function<void()> uncheckOthers)
    : QRadioButton(text, parent), uncheckOthers_(std::move(uncheckOthers)) {
    // With Qt's own exclusivity on, checking one button from code would uncheck its siblings.
    setAutoExclusive(false);
}

void RadioButton::nextCheckState() {
    setChecked(true);
    if (uncheckOthers_) {
        uncheckOthers_();
    }
}

}  // namespace pf
