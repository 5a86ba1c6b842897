#pragma once

// Private to the platform: an auto radio button. A user click always checks it and unchecks
// the others of its group (`uncheckOthers`); from code each mark is set on its own.
#include <QRadioButton>
#include <functional>

namespace pf {

class RadioButton : public QRadioButton {
public:
    RadioButton(const QString& text, QWidget* parent, std::function<void()> uncheckOthers);

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    void nextCheckState() override;

private:
    std::function<void()> uncheckOthers_;
};

}  // namespace pf
