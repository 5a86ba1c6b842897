#pragma once

// Private to the platform: the status bar's widget, a row of sunken panes.
#include <QWidget>
#include <vector>

class QLabel;

namespace pf {

class StatusBar;

class StatusBarWidget : public QWidget {
public:
    StatusBarWidget(QWidget* parent, StatusBar* owner);
    ~StatusBarWidget() override;

    void Detach() { owner_ = nullptr; }
    // A width of 0 or less stretches the pane to the right edge.
    void SetPanes(const std::vector<int>& widths);
    int PaneCount() const { return static_cast<int>(panes_.size()); }
    void SetPaneText(int pane, const QString& text);
    void SetPaneName(int pane, const QString& name);
    int PaneWidth(int pane) const;
    int WidthFor(const QString& text) const;
    static int BarHeight(const QWidget& window);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Arrange();

    StatusBar* owner_;
    std::vector<int> widths_;
    std::vector<QLabel*> panes_;
};

}  // namespace pf
