/*
 * Keeps the text and name of each pane beside a toolkit widget that shows them. Create makes the
 * widget for an open dialog's window, SetPanes then fixes how many panes there are, and only after
 * that do the pane setters take effect. The copies here answer reads of the text and outlast the
 * widget, whose pointer goes null when the window is destroyed first.
 */
#include "platform/StatusBar.h"

#include "platform/Dialog.h"
#include "platform/DialogWindow.h"
#include "platform/StatusBarWidget.h"

namespace pf {

StatusBar::StatusBar() = default;

StatusBar::~StatusBar() {
    if (widget_ != nullptr) {
        widget_->Detach();
        delete widget_;
    }
}

// With no open window it fails before touching a bar made earlier; on success the panes start at
// none, so SetPanes must follow.
bool StatusBar::Create(Dialog& parent) {
    DialogWindow* window = parent.Window();
    if (window == nullptr) {
        return false;
    }
    if (widget_ != nullptr) {
        widget_->Detach();
        delete widget_;
        widget_ = nullptr;
    }
    widget_ = new StatusBarWidget(window, this);
    window->AttachStatusBar(widget_);
    texts_.clear();
    names_.clear();
    return true;
}

void StatusBar::SetPanes(const std::vector<int>& widths) {
    // Panes that remain keep their text and name; going from 3 panes to 2 and back leaves the
    // third empty.
    texts_.resize(widths.size());
    names_.resize(widths.size());
    if (widget_ != nullptr) {
        widget_->SetPanes(widths);
        for (size_t i = 0; i < texts_.size(); ++i) {
            widget_->SetPaneText(static_cast<int>(i), QString::fromStdString(texts_[i]));
            widget_->SetPaneName(static_cast<int>(i), QString::fromStdString(names_[i]));
        }
    }
}

void StatusBar::SetPaneName(int pane, std::string_view name) {
    if (pane < 0 || pane >= PaneCount()) {
        return;
    }
    names_[static_cast<size_t>(pane)] = std::string(name);
    if (widget_ != nullptr) {
        // The length goes along because a string_view need not end in a null.
        widget_->SetPaneName(pane, QString::fromUtf8(name.data(), qsizetype(name.size())));
    }
}

int StatusBar::PaneCount() const {
    return static_cast<int>(texts_.size());
}

int StatusBar::PaneWidth(int pane) const {
    return widget_ != nullptr ? widget_->PaneWidth(pane) : 0;
}

int StatusBar::WidthFor(std::string_view text) const {
    return widget_ != nullptr
               ? widget_->WidthFor(QString::fromUtf8(text.data(), qsizetype(text.size())))
               : 0;
}

void StatusBar::SetPaneText(int pane, std::string_view text) {
    if (pane < 0 || pane >= PaneCount()) {
        return;
    }
    texts_[static_cast<size_t>(pane)] = std::string(text);
    if (widget_ != nullptr) {
        widget_->SetPaneText(pane, QString::fromUtf8(text.data(), qsizetype(text.size())));
    }
}

std::string StatusBar::GetPaneText(int pane) const {
    if (pane < 0 || pane >= PaneCount()) {
        return {};
    }
    return texts_[static_cast<size_t>(pane)];
}

}  // namespace pf
