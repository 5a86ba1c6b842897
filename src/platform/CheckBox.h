#pragma once

// Private to the platform: a check box that takes a click anywhere in its rectangle.
#include <QCheckBox>

namespace pf {

class CheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

}  // namespace pf
