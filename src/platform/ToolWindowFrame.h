#pragma once

// Private to the platform: watches an open tool window's window for the user moving and
// sizing it, lays its controls out again at each new size and keeps its place once the
// window has come to rest.
#include <QObject>

class QTimer;
class QWidget;

namespace pf {

class ToolWindow;

class ToolWindowFrame : public QObject {
public:
    ToolWindowFrame(ToolWindow& tool, QWidget& window);
    ~ToolWindowFrame() override;

    // Forgets a place waiting to be kept (the window is closing and keeps it itself).
    void Cancel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Schedule();
    void Rested();

    ToolWindow& tool_;
    QWidget& window_;
    QTimer* timer_ = nullptr;  // when no timer source takes the timer
    bool viaSource_ = false;
};

}  // namespace pf
