#pragma once

// Private to the platform: a single-line edit; with `digitsOnly` typed characters other than
// digits are refused (text written from code is taken as it is).
#include <QLineEdit>

namespace pf {

class EditBox : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

    void SetDigitsOnly(bool on) { digitsOnly_ = on; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool digitsOnly_ = false;
};

}  // namespace pf
