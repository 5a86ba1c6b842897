#pragma once

// Private to the platform: a push button that may be painted by an OwnerDraw.
#include <QPushButton>

namespace pf {

class OwnerDraw;

class PushButton : public QPushButton {
public:
    using QPushButton::QPushButton;

    void SetDrawer(OwnerDraw* drawer);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    OwnerDraw* drawer_ = nullptr;
};

}  // namespace pf
