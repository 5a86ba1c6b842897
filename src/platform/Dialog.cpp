/*
 * Runs a modal dialog and carries calls addressed by control id to the Qt widgets behind it.
 * DoModal creates the DialogWindow, runs its loop until EndDialog, then destroys it, so the window
 * exists only between those points. Nearly every other method follows one path: check window_,
 * look the id up with Find, check the control's kind where the cast depends on it, then act on the
 * widget or hand the work to the window. With no window, an unknown id or the wrong kind, setters
 * do nothing and getters return an empty or neutral value.
 */
#include "platform/Dialog.h"

#include <QBuffer>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

#include "platform/DeviceContext.h"
#include "platform/DialogStack.h"
#include "platform/DialogWindow.h"
#include "platform/IconImage.h"
#include "platform/ModalActions.h"
#include "platform/PushButton.h"
#include "platform/WholeFileWriter.h"

namespace pf {

namespace {

// The size is passed explicitly because a string_view need not end in a null byte.
QString ToQ(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

constexpr uint32_t kMinimumTimerMs = 10;  // shorter periods are raised to this, as classically

}  // namespace

Dialog::Dialog(int templateId) : tmpl_(FindDialogTemplate(templateId)) {}

Dialog::Dialog(DialogTemplate tmpl) : tmpl_(std::move(tmpl)) {}

// Defined here, where DialogWindow is a complete type; the header only declares it, and unique_ptr
// cannot destroy an incomplete type.
Dialog::~Dialog() = default;

// One run from creation to destruction. The same object can be run again afterwards, but a second
// call during a run returns -1 and leaves the running window alone.
int Dialog::DoModal() {
    if (window_ != nullptr) {
        return -1;  // already running
    }
    // Cleared for each run, so an EndDialog call made before this point neither ends the new run
    // nor supplies its result.
    ended_ = false;
    result_ = 0;
    window_ = std::make_unique<DialogWindow>(*this);
    // The window and its controls exist here but are not on screen yet. A handler that returns
    // false keeps the focus it has set itself; one that calls EndDialog makes the run skip showing
    // and the loop altogether.
    if (OnInitDialog() && !ended_) {
        window_->FocusFirstTabStop();
    }
    // Remembers whether Push took place, so that a run ended in OnInitDialog does not pop an entry
    // it never added.
    bool stacked = false;
    if (!ended_) {
        window_->show();
        window_->activateWindow();
        DialogStack::Push(this);
        stacked = true;
        // An action is taken only by a run that really shows its window. The window is the timer's
        // context object, so a pending action is dropped if the window is destroyed first.
        if (ModalActions::Action action = ModalActions::Take()) {
            // Posted, so it runs from this run's own loop with the window on screen.
            QTimer::singleShot(0, window_.get(),
                               [this, action = std::move(action)] { action(*this); });
        }
        window_->RunLoop();
    }
    // Called on both paths, even if the window was never shown, and while window_ is still set so
    // the handler can read the controls. The result is read after this, so an EndDialog call from
    // the handler still changes it.
    OnDestroy();
    if (stacked) {
        DialogStack::Pop(this);  // tool windows move on while this window still stands
    }
    // After OnDestroy, so a timer started by that handler is stopped too.
    window_->StopAllTimers();
    window_.reset();
    return result_;
}

// Records the result and asks the loop to stop; it does not destroy the window, which DoModal does
// once the loop has returned. From OnInitDialog no loop is running yet, and ended_ is what stops
// DoModal from entering it. If called more than once in a run, the last result counts.
void Dialog::EndDialog(int result) {
    result_ = result;
    ended_ = true;
    if (window_ != nullptr) {
        window_->QuitLoop();
    }
}

bool Dialog::IsWindowOpen() const {
    return window_ != nullptr;
}

// Other ids are ignored here. An override that still wants OK and Cancel to close the dialog has
// to call this one or EndDialog itself.
void Dialog::OnClicked(int id) {
    if (id == IDOK || id == IDCANCEL) {
        EndDialog(id);
    }
}

// A caption set while no window is open is dropped, not kept for the next run, so the earliest
// useful place to call this is OnInitDialog.
void Dialog::SetWindowText(std::string_view caption) {
    if (window_ != nullptr) {
        window_->setWindowTitle(ToQ(caption));
    }
}

std::string Dialog::GetWindowText() const {
    return window_ != nullptr ? window_->windowTitle().toStdString() : std::string();
}

void Dialog::SetWindowIcon(int iconResource) {
    if (window_ == nullptr) {
        return;
    }
    QIcon icon;
    // Each size is rendered separately instead of scaling one picture. A size that yields no image
    // is left out; if both do, the window is given an empty icon.
    for (int size : {16, 32}) {
        const QImage image = IconImage::Render(iconResource, QSize(size, size));
        if (!image.isNull()) {
            icon.addPixmap(QPixmap::fromImage(image));
        }
    }
    window_->setWindowIcon(icon);
}

void Dialog::CenterWindow() {
    if (window_ == nullptr) {
        return;
    }
    QScreen* screen =
        window_->screen() != nullptr ? window_->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    // The frame includes the caption and borders, and move() also places the frame's corner, so
    // the two agree. With an available area of 1920 by 1040 at the origin and a frame of 400 by
    // 300, the corner lands at (760, 370).
    QRect frame = window_->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window_->move(frame.topLeft());
}

Rect Dialog::GetClientRect() const {
    if (window_ == nullptr) {
        return {};
    }
    // The widget's own size, without caption or borders, so the origin is always (0, 0).
    return {0, 0, window_->width(), window_->height()};
}

void Dialog::SetItemText(int id, std::string_view text) {
    if (window_ != nullptr) {
        if (DialogWindow::Control* c = window_->Find(id)) {
            window_->SetControlText(*c, text);
        }
    }
}

std::string Dialog::GetItemText(int id) const {
    const DialogWindow::Control* c = window_ != nullptr ? window_->Find(id) : nullptr;
    if (c == nullptr) {
        return {};
    }
    // What the user can change is read from the live widget; the other kinds answer with the text
    // kept in the control's record. A combo gives its selected item's text.
    switch (c->kind) {
        case ControlKind::Edit:
            return static_cast<QLineEdit*>(c->widget)->text().toStdString();
        case ControlKind::Combo:
            return static_cast<QComboBox*>(c->widget)->currentText().toStdString();
        default:
            return c->text;
    }
}

void Dialog::EnableItem(int id, bool enable) {
    if (window_ != nullptr) {
        if (DialogWindow::Control* c = window_->Find(id)) {
            window_->SetControlEnabled(*c, enable);
        }
    }
}

bool Dialog::IsItemEnabled(int id) const {
    const DialogWindow::Control* c = window_ != nullptr ? window_->Find(id) : nullptr;
    return c != nullptr && c->widget->isEnabled();
}

void Dialog::ShowItem(int id, bool show) {
    if (window_ != nullptr) {
        if (DialogWindow::Control* c = window_->Find(id)) {
            window_->SetControlVisible(*c, show);
        }
    }
}

void Dialog::SetItemAccessibleName(int id, std::string_view name) {
    if (window_ != nullptr) {
        if (DialogWindow::Control* c = window_->Find(id)) {
            c->widget->setAccessibleName(QString::fromUtf8(name.data(), qsizetype(name.size())));
        }
    }
}

std::string Dialog::GetItemAccessibleName(int id) const {
    const DialogWindow::Control* c = window_ != nullptr ? window_->Find(id) : nullptr;
    return c != nullptr ? c->widget->accessibleName().toStdString() : std::string();
}

bool Dialog::IsItemVisible(int id) const {
    const DialogWindow::Control* c = window_ != nullptr ? window_->Find(id) : nullptr;
    // Asks for the control's own hidden state and not isVisible(), which would be false for every
    // control until the window is shown, for example during OnInitDialog.
    return c != nullptr && !c->widget->isHidden();
}

Rect Dialog::GetItemRect(int id) const {
    const DialogWindow::Control* c = window_ != nullptr ? window_->Find(id) : nullptr;
    if (c == nullptr) {
        return {};
    }
    const QRect g = c->widget->geometry();
    // Right and bottom are exclusive. QRect::right() would be one less: a control at left 10 with
    // width 50 gives 60 here, not 59.
    return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

// kNoId takes the focus away from the controls and gives it to the window; any other id that is
// not found changes nothing.
void Dialog::SetFocusItem(int id) {
    if (window_ == nullptr) {
        return;
    }
    if (DialogWindow::Control* c = window_->Find(id)) {
        c->widget->setFocus(Qt::OtherFocusReason);
    } else if (id == kNoId) {
        if (QWidget* focus = window_->focusWidget()) {
            focus->clearFocus();  // the dialog itself keeps the keyboard
        }
        window_->setFocus(Qt::OtherFocusReason);
    }
}

// Finds the control that has the focus by climbing from the focused widget towards the window,
// because the focus may sit on an inner child of a control's widget. Without a focused widget, or
// with the window itself focused, no control matches.
int Dialog::GetFocusItem() const {
    if (window_ == nullptr) {
        return kNoId;
    }
    const QWidget* focus = window_->focusWidget();
    for (const DialogWindow::Control& c : window_->Controls()) {
        for (const QWidget* w = focus; w != nullptr && w != window_.get(); w = w->parentWidget()) {
            if (w == c.widget) {
                return c.id;
            }
        }
    }
    return kNoId;
}

bool Dialog::HasItem(int id) const {
    return window_ != nullptr && window_->Find(id) != nullptr;
}

// Any state other than 0 counts as checked. setChecked does not emit Qt's clicked signal, unlike
// click() in SendClick.
void Dialog::SetCheck(int id, int state) {
    DialogWindow::Control* c = window_ != nullptr ? window_->Find(id) : nullptr;
    if (c != nullptr && (c->kind == ControlKind::Check || c->kind == ControlKind::Radio)) {
        static_cast<QAbstractButton*>(c->widget)->setChecked(state != 0);
    }
}

int Dialog::GetCheck(int id) const {
    const DialogWindow::Control* c = window_ != nullptr ? window_->Find(id) : nullptr;
    if (c != nullptr && (c->kind == ControlKind::Check || c->kind == ControlKind::Radio)) {
        return static_cast<QAbstractButton*>(c->widget)->isChecked() ? 1 : 0;
    }
    return 0;
}

void Dialog::SendClick(int id) {
    DialogWindow::Control* c = window_ != nullptr ? window_->Find(id) : nullptr;
    if (c != nullptr && (c->kind == ControlKind::Button || c->kind == ControlKind::Check ||
                         c->kind == ControlKind::Radio)) {
        // As a press and release of the mouse: nothing when disabled, marks toggle first.
        static_cast<QAbstractButton*>(c->widget)->click();
    }
}

namespace {

// The kind check is what makes the static_cast valid, so combo methods get their widget here. A
// null result covers no window, an unknown id and a control of another kind alike.
QComboBox* ComboOf(const DialogWindow* window, int id) {
    const DialogWindow::Control* c = window != nullptr ? window->Find(id) : nullptr;
    return c != nullptr && c->kind == ControlKind::Combo ? static_cast<QComboBox*>(c->widget)
                                                         : nullptr;
}

QTreeWidget* TreeOf(const DialogWindow* window, int id) {
    const DialogWindow::Control* c = window != nullptr ? window->Find(id) : nullptr;
    return c != nullptr && c->kind == ControlKind::Tree ? static_cast<QTreeWidget*>(c->widget)
                                                        : nullptr;
}

}  // namespace

void Dialog::ComboResetContent(int id) {
    if (QComboBox* combo = ComboOf(window_.get(), id)) {
        combo->clear();
    }
}

int Dialog::ComboAddString(int id, std::string_view text) {
    QComboBox* combo = ComboOf(window_.get(), id);
    if (combo == nullptr) {
        return -1;
    }
    // Qt makes the first item added to an empty combo current. Here the index is -1 before the
    // call and would become 0 after it, so it is saved and put back.
    const int selected = combo->currentIndex();
    combo->addItem(ToQ(text));
    combo->setCurrentIndex(selected);  // adding never selects
    return combo->count() - 1;
}

int Dialog::ComboGetCount(int id) const {
    const QComboBox* combo = ComboOf(window_.get(), id);
    // 0 means either an empty list or no such combo; ComboGetCurSel likewise uses -1 for both no
    // selection and no combo.
    return combo != nullptr ? combo->count() : 0;
}

int Dialog::ComboGetCurSel(int id) const {
    const QComboBox* combo = ComboOf(window_.get(), id);
    return combo != nullptr ? combo->currentIndex() : -1;
}

void Dialog::ComboSetCurSel(int id, int index) {
    if (QComboBox* combo = ComboOf(window_.get(), id)) {
        // An index outside the list clears the selection: with 3 items, 3 becomes -1.
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    }
}

std::string Dialog::ComboGetLBText(int id, int index) const {
    const QComboBox* combo = ComboOf(window_.get(), id);
    if (combo == nullptr || index < 0 || index >= combo->count()) {
        return {};
    }
    return combo->itemText(index).toStdString();
}

// A TreeItem is the address of the QTreeWidgetItem as an integer. New items are reported to the
// window through AddTreeItem, and methods that receive a handle ask OwnsTreeItem before turning it
// back into a pointer. The tree or the parent item owns the new item, which is appended after its
// siblings.
TreeItem Dialog::TreeInsertItem(int id, std::string_view text, TreeItem parent) {
    const DialogWindow::Control* c = window_ != nullptr ? window_->Find(id) : nullptr;
    if (c == nullptr || c->kind != ControlKind::Tree) {
        return 0;
    }
    auto* tree = static_cast<QTreeWidget*>(c->widget);
    QTreeWidgetItem* item = nullptr;
    if (parent == kTreeRoot) {
        item = new QTreeWidgetItem(tree, QStringList{ToQ(text)});
    } else if (window_->OwnsTreeItem(*c, parent)) {
        item =
            new QTreeWidgetItem(reinterpret_cast<QTreeWidgetItem*>(parent), QStringList{ToQ(text)});
    } else {
        return 0;
    }
    window_->AddTreeItem(item);
    return reinterpret_cast<TreeItem>(item);
}

void Dialog::TreeExpand(int id, TreeItem item) {
    const DialogWindow::Control* c = window_ != nullptr ? window_->Find(id) : nullptr;
    if (c != nullptr && window_->OwnsTreeItem(*c, item)) {
        reinterpret_cast<QTreeWidgetItem*>(item)->setExpanded(true);
    }
}

bool Dialog::TreeSelectItem(int id, TreeItem item) {
    const DialogWindow::Control* c = window_ != nullptr ? window_->Find(id) : nullptr;
    if (c == nullptr || c->kind != ControlKind::Tree) {
        return false;
    }
    auto* tree = static_cast<QTreeWidget*>(c->widget);
    // Item 0 clears the selection. Both calls are made because Qt tracks the current item and the
    // selected items separately.
    if (item == 0) {
        tree->setCurrentItem(nullptr);
        tree->clearSelection();
        return true;
    }
    if (!window_->OwnsTreeItem(*c, item)) {
        return false;
    }
    auto* target = reinterpret_cast<QTreeWidgetItem*>(item);
    // The selected item is shown: its parents open, as the classic tree does.
    for (QTreeWidgetItem* p = target->parent(); p != nullptr; p = p->parent()) {
        p->setExpanded(true);
    }
    tree->setCurrentItem(target);  // notifies synchronously when it changes
    return true;
}

TreeItem Dialog::TreeGetSelection(int id) const {
    const QTreeWidget* tree = TreeOf(window_.get(), id);
    return tree != nullptr ? reinterpret_cast<TreeItem>(tree->currentItem()) : 0;
}

TreeItem Dialog::TreeGetRootItem(int id) const {
    const QTreeWidget* tree = TreeOf(window_.get(), id);
    return tree != nullptr && tree->topLevelItemCount() > 0
               ? reinterpret_cast<TreeItem>(tree->topLevelItem(0))
               : 0;
}

TreeItem Dialog::TreeGetChildItem(int id, TreeItem item) const {
    const DialogWindow::Control* c = window_ != nullptr ? window_->Find(id) : nullptr;
    if (c == nullptr || !window_->OwnsTreeItem(*c, item)) {
        return 0;
    }
    const auto* p = reinterpret_cast<const QTreeWidgetItem*>(item);
    return p->childCount() > 0 ? reinterpret_cast<TreeItem>(p->child(0)) : 0;
}

// Items at the root have no parent item, so their position and count come from the tree widget
// itself. The last sibling gives 0: at index 2 of 3, index + 1 reaches the count.
TreeItem Dialog::TreeGetNextSiblingItem(int id, TreeItem item) const {
    const DialogWindow::Control* c = window_ != nullptr ? window_->Find(id) : nullptr;
    if (c == nullptr || !window_->OwnsTreeItem(*c, item)) {
        return 0;
    }
    auto* p = reinterpret_cast<QTreeWidgetItem*>(item);
    auto* tree = static_cast<QTreeWidget*>(c->widget);
    QTreeWidgetItem* parent = p->parent();
    const int index = parent != nullptr ? parent->indexOfChild(p) : tree->indexOfTopLevelItem(p);
    const int count = parent != nullptr ? parent->childCount() : tree->topLevelItemCount();
    if (index < 0 || index + 1 >= count) {
        return 0;
    }
    return reinterpret_cast<TreeItem>(parent != nullptr ? parent->child(index + 1)
                                                        : tree->topLevelItem(index + 1));
}

TreeItem Dialog::TreeGetParentItem(int id, TreeItem item) const {
    const DialogWindow::Control* c = window_ != nullptr ? window_->Find(id) : nullptr;
    if (c == nullptr || !window_->OwnsTreeItem(*c, item)) {
        return 0;
    }
    // An item at the root has a null parent, which becomes 0, the same value as kTreeRoot.
    return reinterpret_cast<TreeItem>(reinterpret_cast<QTreeWidgetItem*>(item)->parent());
}

std::string Dialog::TreeGetItemText(int id, TreeItem item) const {
    const DialogWindow::Control* c = window_ != nullptr ? window_->Find(id) : nullptr;
    if (c == nullptr || !window_->OwnsTreeItem(*c, item)) {
        return {};
    }
    return reinterpret_cast<QTreeWidgetItem*>(item)->text(0).toStdString();
}

void Dialog::SetItemIcon(int id, int iconResource) {
    DialogWindow::Control* c = window_ != nullptr ? window_->Find(id) : nullptr;
    if (c != nullptr && c->kind == ControlKind::Icon) {
        window_->SetControlIcon(*c, iconResource);
    }
}

// The colour goes into the widget's palette, and auto-fill makes the widget paint it as its
// background. The property marks the control as filled for GetItemColor.
void Dialog::SetItemColor(int id, Color fill) {
    DialogWindow::Control* c = window_ != nullptr ? window_->Find(id) : nullptr;
    if (c != nullptr && c->kind == ControlKind::Static) {
        QPalette palette = c->widget->palette();
        palette.setColor(QPalette::Window, QColor(fill.r, fill.g, fill.b));
        c->widget->setPalette(palette);
        c->widget->setAutoFillBackground(true);
        c->widget->setProperty("pavoFill", true);
    }
}

std::optional<Color> Dialog::GetItemColor(int id) const {
    const DialogWindow::Control* c = window_ != nullptr ? window_->Find(id) : nullptr;
    // The mark is needed because a palette has a Window colour even for a plain static, which
    // would otherwise be reported as a fill.
    if (c == nullptr || c->kind != ControlKind::Static ||
        !c->widget->property("pavoFill").toBool()) {
        return std::nullopt;
    }
    const QColor q = c->widget->palette().color(QPalette::Window);
    return Color{uint8_t(q.red()), uint8_t(q.green()), uint8_t(q.blue())};
}

void Dialog::SetItemProgress(int id, int permille) {
    DialogWindow::Control* c = window_ != nullptr ? window_->Find(id) : nullptr;
    if (c != nullptr && c->kind == ControlKind::Progress) {
        // QProgressBar ignores a value outside its range, so without the clamp an overshoot would
        // leave the bar at its old position instead of at the end.
        static_cast<QProgressBar*>(c->widget)->setValue(std::clamp(permille, 0, kProgressFull));
    }
}

int Dialog::GetItemProgress(int id) const {
    const DialogWindow::Control* c = window_ != nullptr ? window_->Find(id) : nullptr;
    return c != nullptr && c->kind == ControlKind::Progress
               ? static_cast<QProgressBar*>(c->widget)->value()
               : -1;
}

// The pointer is kept in two places that must change together: the button uses it to paint, and
// the record lets SetDefaultButton notify it. The drawer must stay alive until it is replaced,
// reset with nullptr or the window is gone.
void Dialog::SetOwnerDraw(int id, OwnerDraw* drawer) {
    DialogWindow::Control* c = window_ != nullptr ? window_->Find(id) : nullptr;
    if (c != nullptr && c->kind == ControlKind::Button) {
        c->drawer = drawer;
        static_cast<PushButton*>(c->widget)->SetDrawer(drawer);
    }
}

void Dialog::InvalidateItem(int id) {
    if (DialogWindow::Control* c = window_ != nullptr ? window_->Find(id) : nullptr) {
        // update() only schedules a repaint, so the drawing happens later from the event loop and
        // several calls may merge into one.
        c->widget->update();
    }
}

bool Dialog::IsDefaultButton(int id) const {
    const DialogWindow::Control* c = window_ != nullptr ? window_->Find(id) : nullptr;
    return c != nullptr && c->kind == ControlKind::Button && c->isDefault;
}

// Keeps the record's flag, which IsDefaultButton reads, in step with the Qt button and then tells
// the drawer. Only the given button's record is written here, so a caller that moves the default
// also clears the previous button.
void Dialog::SetDefaultButton(int id, bool isDefault) {
    DialogWindow::Control* c = window_ != nullptr ? window_->Find(id) : nullptr;
    if (c == nullptr || c->kind != ControlKind::Button) {
        return;
    }
    c->isDefault = isDefault;
    auto* button = static_cast<PushButton*>(c->widget);
    button->setDefault(isDefault);
    if (c->drawer != nullptr) {
        c->drawer->OnDefaultChanged(isDefault);
    }
    button->update();
}

// Walks the control records in order, wrapping round at the end. From index 2 of 4 it tries 3, 0,
// 1 and lastly 2 itself, which is passed over, so a lone candidate yields kNoId.
int Dialog::NextTabItem(int id) const {
    if (window_ == nullptr) {
        return kNoId;
    }
    const auto& controls = window_->Controls();
    const DialogWindow::Control* from = window_->Find(id);
    const size_t n = controls.size();
    // An unknown id starts at the last record, so the first step lands on index 0. With no
    // controls n - 1 wraps round, but the loop then never runs and the value is not used.
    const size_t start = from != nullptr ? static_cast<size_t>(from - controls.data()) : n - 1;
    for (size_t step = 1; step <= n; ++step) {
        const DialogWindow::Control& c = controls[(start + step) % n];
        if (&c != from && c.id != kNoId && c.widget->focusPolicy() == Qt::StrongFocus &&
            c.widget->isEnabled() && !c.widget->isHidden()) {
            return c.id;
        }
    }
    return kNoId;
}

// Id 0 is refused because 0 is also the failure result. A period of 5 ms is raised to 10.
uint32_t Dialog::SetTimer(uint32_t timerId, uint32_t periodMs) {
    if (window_ == nullptr || timerId == 0) {
        return 0;
    }
    return window_->StartTimer(timerId, std::max(periodMs, kMinimumTimerMs)) ? timerId : 0;
}

bool Dialog::KillTimer(uint32_t timerId) {
    return window_ != nullptr && window_->StopTimer(timerId);
}

// The picture is encoded in memory first, so a failed grab or encoding never reaches the file.
// grab() renders the window's contents without the desktop's frame.
bool Dialog::SaveScreenshot(const std::filesystem::path& png) const {
    if (window_ == nullptr) {
        return false;
    }
    const QPixmap pixmap = window_->grab();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (pixmap.isNull() || !buffer.open(QIODevice::WriteOnly) || !pixmap.save(&buffer, "PNG")) {
        return false;
    }
    // Required by the writer but not passed on; the caller learns only that the save failed.
    std::string error;
    return WholeFileWriter::WriteWhole(png.string(),
                                       std::string_view(bytes.constData(), size_t(bytes.size())),
                                       error, WholeFileWriter::Paths::HostOnly);
}

// Works without a window too: the units are then worked out from the template, so sizes can be
// converted before DoModal.
int Dialog::DluToPixelsX(int dlu) const {
    if (window_ != nullptr) {
        return window_->ToPixelsX(dlu);
    }
    return DialogUnits(tmpl_).ToPixelsX(dlu);
}

int Dialog::DluToPixelsY(int dlu) const {
    if (window_ != nullptr) {
        return window_->ToPixelsY(dlu);
    }
    return DialogUnits(tmpl_).ToPixelsY(dlu);
}

}  // namespace pf
