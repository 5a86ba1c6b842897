#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

class Dialog;
class StatusBarWidget;  // the Qt side

// A status bar docked at the bottom of a dialog, with panes of given widths in pixels.
class StatusBar {
public:
    StatusBar();
    ~StatusBar();
    StatusBar(const StatusBar&) = delete;
    StatusBar& operator=(const StatusBar&) = delete;

    // Creates the bar at the bottom of `parent` (an open dialog); the dialog grows to hold it.
    bool Create(Dialog& parent);
    bool IsCreated() const { return widget_ != nullptr; }
    // Widths of the panes from the left, in pixels.
    void SetPanes(const std::vector<int>& widths);
    int PaneCount() const;
    // The pane's width as laid out, in pixels (0 before the bar is created).
    int PaneWidth(int pane) const;
    // The width in pixels a pane needs to show `text` whole in the bar's font, frame included
    // (0 before the bar is created).
    int WidthFor(std::string_view text) const;
    // What the pane shows, as assistive technology names it ("Error code").
    void SetPaneName(int pane, std::string_view name);
    // Replaces the pane's text and repaints it at once.
    void SetPaneText(int pane, std::string_view text);
    std::string GetPaneText(int pane) const;

private:
    friend class StatusBarWidget;        // clears widget_ when the window goes first
    StatusBarWidget* widget_ = nullptr;  // owned by the dialog's window
    std::vector<std::string> texts_;
    std::vector<std::string> names_;
};

}  // namespace pf
