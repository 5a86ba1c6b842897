#include "platform/DialogWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QTreeWidgetItem>
#include <algorithm>

#include "platform/AccessibleControls.h"
#include "platform/AccessibleNames.h"
#include "platform/CheckBox.h"
#include "platform/Dial.h"
#include "platform/EditBox.h"
#include "platform/GroupBox.h"
#include "platform/IconImage.h"
#include "platform/PanelCacheStyle.h"
#include "platform/PictureBox.h"
#include "platform/PushButton.h"
#include "platform/RadioButton.h"
#include "platform/ScrollLabel.h"
#include "platform/StatusBarWidget.h"
#include "platform/TimerSource.h"
#include "platform/TreeView.h"

namespace pf {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString ToQ(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// "&Load" shows as "Load" in a label, "&&" as one ampersand.
QString WithoutMnemonics(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skips the ampersand and copies whatever follows it, so "&&" leaves one. An ampersand at
        // the very end has nothing to mark and is kept.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;
        }
        out += text[i];
    }
    return out;
}

bool TakesFocus(ControlKind kind) {
    switch (kind) {
        case ControlKind::Edit:
        case ControlKind::Combo:
        case ControlKind::Button:
        case ControlKind::Check:
        case ControlKind::Radio:
        case ControlKind::Tree:
        case ControlKind::Dial:
            return true;
        default:
            return false;
    }
}

}  // namespace

DialogWindow::DialogWindow(Dialog& owner)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      owner_(owner),
      units_(owner.Template()) {
    AccessibleControls::Install();
    Build();
}

DialogWindow::~DialogWindow() {
    // An open tool window is its dialog's, not ours: it must outlive this window.
    const QObjectList children = this->children();  // a copy: the loop takes some away
    for (QObject* object : children) {
        auto* child = dynamic_cast<DialogWindow*>(object);
        if (child != nullptr && child->IsTool()) {
            child->hide();
            child->setParent(nullptr);
        }
    }
    StopAllTimers();
    if (loop_ != nullptr) {
        loop_->quit();
    }
    // The controls go before the table that describes them, which their going may consult.
    for (Control& c : controls_) {
        delete c.widget;
        c.widget = nullptr;
    }
}

void DialogWindow::Build() {
    const DialogTemplate& tmpl = owner_.Template();
    setWindowTitle(ToQ(tmpl.caption));
    setFont(DialogUnits::Font(tmpl));
    clientSize_ = QSize(ToPixelsX(tmpl.width), ToPixelsY(tmpl.height));
    setFixedSize(clientSize_);
    setWindowModality(Qt::ApplicationModal);

    controls_.reserve(tmpl.controls.size());
    const std::vector<std::string> names = AccessibleNames::Names(tmpl);
    const std::vector<size_t> leads = AccessibleNames::StackLeads(tmpl);
    int group = 0;
    for (const ControlTemplate& t : tmpl.controls) {
        Control c;
        c.tmpl = &t;
        c.kind = t.kind;
        c.id = t.id;
        c.text = t.text;
        c.isDefault = (t.styles & style::Default) != 0;
        if (t.styles & style::Group) {
            ++group;
        }
        c.group = group;
        c.icon = t.resource;
        c.stackLead = leads[controls_.size()];
        controls_.push_back(std::move(c));
        Control& added = controls_.back();
        if (added.id != kNoId) {
            byId_[added.id] = controls_.size() - 1;
        }
        QWidget* w = CreateWidget(added);
        added.widget = w;
        if (const std::string& name = names[controls_.size() - 1]; !name.empty()) {
            w->setAccessibleName(ToQ(name));
        }
        w->setGeometry(units_.ControlRect(t));
        if (TakesFocus(t.kind)) {
            w->setFocusPolicy((t.styles & style::TabStop) ? Qt::StrongFocus : Qt::ClickFocus);
            keyboard_.Watch(w);
        } else {
            w->setFocusPolicy(Qt::NoFocus);
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        if (t.styles & style::Disabled) {
            w->setEnabled(false);
        }
        if (t.styles & style::Hidden) {
            w->hide();
        }
    }
    // Frames stay behind what they frame, whatever their place in the tab order. A frame that
    // lies on the bare dialog keeps its painted face (see GroupBox).
    for (Control& c : controls_) {
        if (c.kind == ControlKind::Group) {
            c.widget->lower();
            const QRect frame = c.widget->geometry();
            const bool alone =
                std::none_of(controls_.begin(), controls_.end(), [&](const Control& o) {
                    return o.kind == ControlKind::Group && &o != &c &&
                           o.widget->geometry().intersects(frame);
                });
            static_cast<GroupBox*>(c.widget)->KeepFace(alone);
        }
    }
    // One style for the window's edits, made after them so it outlives them.
    PanelCacheStyle* editStyle = nullptr;
    for (Control& c : controls_) {
        if (c.kind == ControlKind::Edit) {
            if (editStyle == nullptr) {
                editStyle = new PanelCacheStyle();
                editStyle->setParent(this);
            }
            c.widget->setStyle(editStyle);
        }
    }
    for (Control& c : controls_) {
        Connect(c);
    }
    keyboard_.Watch(this);  // keys that reach the dialog with no control focused
}

QWidget* DialogWindow::CreateWidget(Control& c) {
    const ControlTemplate& t = *c.tmpl;
    const QString text = ToQ(t.text);
    const bool right = (t.styles & style::Right) != 0;
    switch (t.kind) {
        case ControlKind::Edit: {
            auto* edit = new EditBox(text, this);
            edit->SetDigitsOnly((t.styles & style::Digits) != 0);
            if (t.styles & style::ReadOnly) {
                // Shown on the face colour, so a display field does not look like an input.
                edit->setReadOnly(true);
                QPalette palette = edit->palette();
                palette.setColor(QPalette::Base, palette.color(QPalette::Window));
                edit->setPalette(palette);
            }
            edit->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
            edit->setCursorPosition(edit->text().size());
            return edit;
        }
        case ControlKind::Combo: {
            auto* combo = new QComboBox(this);
            for (const std::string& item : t.items) {
                combo->addItem(ToQ(item));
            }
            combo->setCurrentIndex(-1);  // a new list has no selection
            return combo;
        }
        case ControlKind::Button: {
            auto* button = new PushButton(text, this);
            button->setAutoDefault(false);
            button->setDefault(c.isDefault);
            return button;
        }
        case ControlKind::Check:
            return new CheckBox(text, this);
        case ControlKind::Radio: {
            const size_t index = controls_.size() - 1;
            return new RadioButton(text, this,
                                   [this, index] { UncheckGroupOthers(controls_[index]); });
        }
        case ControlKind::Group:
            return new GroupBox(text, this);
        case ControlKind::Static: {
            auto* label = (t.styles & style::Scroll) != 0
                              ? new ScrollLabel(WithoutMnemonics(text), this)
                              : new QLabel(WithoutMnemonics(text), this);
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            label->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
            return label;
        }
        case ControlKind::Icon: {
            auto* label = new QLabel(this);
            label->setPixmap(QPixmap::fromImage(IconImage::Render(
                t.resource, QSize(DialogUnits::kIconSize, DialogUnits::kIconSize))));
            return label;
        }
        case ControlKind::Picture:
            return new PictureBox(IconImage::Render(t.resource, units_.ControlRect(t).size()),
                                  this);
        case ControlKind::Tree:
            return new TreeView(this);
        case ControlKind::Dial: {
            auto* dial = new Dial(this);
            dial->setAccessibleName(text);
            return dial;
        }
        case ControlKind::Progress: {
            auto* bar = new QProgressBar(this);
            bar->setRange(0, kProgressFull);
            bar->setValue(0);
            bar->setFormat(QStringLiteral("%p %"));  // as the windows write a share
            bar->setAlignment(Qt::AlignCenter);
            bar->setAccessibleName(WithoutMnemonics(text));
            return bar;
        }
    }
    return new QWidget(this);
}

// The handlers capture the identifier by value and tell the owner nothing else about the control;
// the owner has to ask for the new state itself.
void DialogWindow::Connect(Control& c) {
    const int id = c.id;
    switch (c.kind) {
        case ControlKind::Edit:
            connect(static_cast<EditBox*>(c.widget), &QLineEdit::textChanged, this,
                    [this, id] { owner_.OnEditChange(id); });
            break;
        case ControlKind::Combo:
            // Qt emits activated only for a choice by the user, so a selection made by
            // SetControlText is not reported.
            connect(static_cast<QComboBox*>(c.widget), &QComboBox::activated, this,
                    [this, id] { owner_.OnComboSelChange(id); });
            break;
        case ControlKind::Button:
            connect(static_cast<QAbstractButton*>(c.widget), &QAbstractButton::pressed, this,
                    [this, id] { owner_.OnButtonHeld(id, true); });
            connect(static_cast<QAbstractButton*>(c.widget), &QAbstractButton::released, this,
                    [this, id] { owner_.OnButtonHeld(id, false); });
            // A button reports its clicks as well. For one mouse click the owner gets OnButtonHeld
            // true, OnButtonHeld false and then OnClicked.
            [[fallthrough]];
        case ControlKind::Check:
        case ControlKind::Radio:
            connect(static_cast<QAbstractButton*>(c.widget), &QAbstractButton::clicked, this,
                    [this, id] { owner_.OnClicked(id); });
            break;
        case ControlKind::Dial: {
            auto* dial = static_cast<QDial*>(c.widget);
            // The shortest way round from the last notch: a turn past the top goes on.
            connect(dial, &QDial::valueChanged, this,
                    [this, id, last = dial->value()](int value) mutable {
                        // From 23 to 1 this gives (1 - 23 + 24) % 24 = 2, two notches on. From 1
                        // to 23 it gives 22, which is over 12 and becomes -2. From 24 to 0 it
                        // gives 0, the same notch, and nothing is sent. Exactly half a turn counts
                        // as +12.
                        int step = (value - last + kDialDetents) % kDialDetents;
                        if (step > kDialDetents / 2) {
                            step -= kDialDetents;
                        }
                        last = value;
                        if (step != 0) {
                            owner_.OnDialTurned(id, step);
                        }
                    });
            break;
        }
        case ControlKind::Tree:
            connect(static_cast<TreeView*>(c.widget), &QTreeWidget::currentItemChanged, this,
                    [this, id] { owner_.OnTreeSelChanged(id); });
            break;
        default:
            break;
    }
}

// Compares the group numbers that Build assigned. The owner is not told of the buttons cleared
// here, since only their clicked signal is connected and setChecked does not emit it.
void DialogWindow::UncheckGroupOthers(const Control& c) {
    for (Control& other : controls_) {
        if (&other != &c && other.kind == ControlKind::Radio && other.group == c.group) {
            static_cast<QAbstractButton*>(other.widget)->setChecked(false);
        }
    }
}

const DialogWindow::Control* DialogWindow::ControlOf(const QObject* widget) const {
    for (const Control& c : controls_) {
        if (c.widget == widget) {
            return &c;
        }
    }
    return nullptr;
}

const DialogWindow::Control* DialogWindow::ShownInStack(const Control& lead) const {
    const size_t first = static_cast<size_t>(&lead - controls_.data());
    for (size_t i = first; i < controls_.size() && controls_[i].stackLead == first; ++i) {
        if (controls_[i].widget != nullptr && !controls_[i].widget->isHidden()) {
            return &controls_[i];
        }
    }
    return nullptr;
}

void DialogWindow::SetControlIcon(Control& c, int iconResource) {
    c.icon = iconResource;
    static_cast<QLabel*>(c.widget)->setPixmap(
        QPixmap::fromImage(IconImage::Render(iconResource, c.widget->size())));
    AccessibleControls::LampChanged(*this, c);
}

DialogWindow::Control* DialogWindow::Find(int id) {
    const auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : &controls_[it->second];
}

const DialogWindow::Control* DialogWindow::Find(int id) const {
    const auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : &controls_[it->second];
}

// Goes in template order. isHidden asks whether the control itself was hidden, so the search also
// works before the window is shown, when isVisible would be false for each control. With no match
// the focus stays where it was.
void DialogWindow::FocusFirstTabStop() {
    for (Control& c : controls_) {
        if (c.widget->focusPolicy() == Qt::StrongFocus && c.widget->isEnabled() &&
            !c.widget->isHidden()) {
            c.widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void DialogWindow::RunLoop() {
    // QuitLoop may come before the loop has started. The flag is not reset, so once it is set this
    // window does not run again.
    if (quit_) {
        return;
    }
    QEventLoop loop;
    loop_ = &loop;
    loop.exec(QEventLoop::DialogExec);
    // The loop is a local variable, so the pointer is cleared before it goes out of scope.
    loop_ = nullptr;
}

void DialogWindow::QuitLoop() {
    quit_ = true;
    if (loop_ != nullptr) {
        loop_->quit();
    }
}

// The bar goes below the client area and the window grows by its height, so no control moves: a
// client height of 300 and a bar of 20 make 320. clientSize_ keeps the height without the bar, so
// attaching again does not add the height twice.
void DialogWindow::AttachStatusBar(StatusBarWidget* bar) {
    statusBar_ = bar;
    const int height = StatusBarWidget::BarHeight(*this);
    bar->setGeometry(0, clientSize_.height(), clientSize_.width(), height);
    bar->show();
    setFixedSize(clientSize_.width(), clientSize_.height() + height);
}

// Starting an identifier that is already running replaces its timer. The installed source is asked
// first; a QTimer is the fallback when there is none or it declines.
bool DialogWindow::StartTimer(uint32_t id, uint32_t periodMs) {
    StopTimer(id);
    // A dialog that is ending ticks no more, even while a nested run keeps its loop from
    // returning yet.
    auto tick = [this, id] {
        if (!owner_.IsEnding()) {
            owner_.OnTimer(id);
        }
    };
    if (TimerSource* source = TimerSource::Installed();
        source != nullptr && source->Start(&owner_, id, periodMs, tick)) {
        return true;
    }
    auto* timer = new QTimer(this);
    if (periodMs < 20) {
        timer->setTimerType(Qt::PreciseTimer);  // a coarse timer may stray by 5 % either way
    }
    // The toolkit does not fire a timer again while its own handler runs, but a tick may open
    // a modal run during which the same timer must keep ticking. So the tick runs as a posted
    // call, outside the timer's own firing; one waits at a time, as timer messages do, and
    // a waiting one does nothing once the timer is killed.
    connect(timer, &QTimer::timeout, this, [timer, tick] {
        // Timeouts that come while a tick waits are dropped, so three of them during a long
        // handler still lead to one tick.
        if (timer->property("tickWaiting").toBool()) {
            return;
        }
        timer->setProperty("tickWaiting", true);
        // The timer is the context of the posted call, so Qt discards the call if the timer is
        // deleted first.
        QMetaObject::invokeMethod(
            timer,
            [timer, tick] {
                // Cleared before the tick runs. If it were cleared afterwards, a tick that opens a
                // modal run would block every later one until that run ended.
                timer->setProperty("tickWaiting", false);
                if (timer->isActive()) {
                    tick();
                }
            },
            Qt::QueuedConnection);
    });
    // QTimer takes a signed count, so longer periods are capped: 4000000000 becomes 2147483647.
    timer->start(static_cast<int>(std::min<uint32_t>(periodMs, INT32_MAX)));
    timers_[id] = timer;
    return true;
}

// Asks both places where a timer may live and returns true if either had it. After Detach the
// source is left out, since its timers are filed under the dialog, which may have a new window by
// then.
bool DialogWindow::StopTimer(uint32_t id) {
    TimerSource* source = detached_ ? nullptr : TimerSource::Installed();
    bool found = source != nullptr && source->Stop(&owner_, id);
    if (const auto it = timers_.find(id); it != timers_.end()) {
        // Possibly from inside its own tick: stopped now, deleted once that has returned.
        it->second->stop();
        it->second->deleteLater();
        timers_.erase(it);
        found = true;
    }
    return found;
}

// The source drops everything filed under the owner, not just what this window started, which is
// why a detached window must not ask it. The QTimers belong to this window and go in either case.
void DialogWindow::StopAllTimers() {
    TimerSource* source = detached_ ? nullptr : TimerSource::Installed();
    if (source != nullptr) {
        source->StopAll(&owner_);
    }
    for (auto& [id, timer] : timers_) {
        delete timer;
    }
    timers_.clear();
}

bool DialogWindow::OwnsTreeItem(const Control& tree, TreeItem item) const {
    const auto* p = reinterpret_cast<const QTreeWidgetItem*>(item);
    // The handle is looked up by its pointer value first and followed only when it is known, so a
    // made-up number is not dereferenced. The last test rejects an item of another tree.
    return item != 0 && treeItems_.count(p) != 0 && p->treeWidget() == tree.widget;
}

void DialogWindow::SetControlText(Control& c, std::string_view text) {
    c.text = std::string(text);
    const QString q = ToQ(text);
    switch (c.kind) {
        case ControlKind::Edit: {
            auto* edit = static_cast<EditBox*>(c.widget);
            if (edit->text() == q) {
                // Qt stays silent when the text does not change, but the windows validate
                // every write. Leaving the widget alone keeps the user's caret and selection.
                owner_.OnEditChange(c.id);
            } else {
                edit->setText(q);  // raises the change notification, re-entrantly
            }
            break;
        }
        case ControlKind::Combo: {
            // A drop-down list shows only its items: the text picks the item that has it.
            auto* combo = static_cast<QComboBox*>(c.widget);
            const int index = combo->findText(q, Qt::MatchExactly);
            if (index >= 0) {
                combo->setCurrentIndex(index);
            }
            break;
        }
        case ControlKind::Button:
        case ControlKind::Check:
        case ControlKind::Radio:
            static_cast<QAbstractButton*>(c.widget)->setText(q);
            break;
        case ControlKind::Group:
            static_cast<GroupBox*>(c.widget)->setTitle(q);
            break;
        case ControlKind::Static:
            static_cast<QLabel*>(c.widget)->setText(WithoutMnemonics(q));
            if (auto* scrolls = dynamic_cast<ScrollLabel*>(c.widget)) {
                scrolls->Sync();  // the bar comes or goes with the text, not at the next paint
            }
            break;
        default:
            break;
    }
}

void DialogWindow::SetControlEnabled(Control& c, bool enable) {
    if (!enable) {
        keyboard_.ReleaseFocus(static_cast<size_t>(&c - controls_.data()));
    }
    c.widget->setEnabled(enable);
}

void DialogWindow::SetControlVisible(Control& c, bool show) {
    if (!show) {
        keyboard_.ReleaseFocus(static_cast<size_t>(&c - controls_.data()));
    }
    if (c.widget->isHidden() == show) {
        c.widget->setVisible(show);
        AccessibleControls::LampChanged(*this, c);
    }
}

bool DialogWindow::event(QEvent* event) {
    // Qt sends these two events when a modal window starts and stops blocking this one. They are
    // only noted here and still go on to the base class.
    if (event->type() == QEvent::WindowBlocked) {
        blocked_ = true;
    } else if (event->type() == QEvent::WindowUnblocked) {
        blocked_ = false;
    }
    return QDialog::event(event);
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
    // The dialog's keys were taken by its keyboard (DialogKeyboard) on the way in; what is
    // left is no key of the dialog manager's, and the toolkit's dialog keys must not run.
    QWidget::keyPressEvent(event);
}

bool DialogWindow::focusNextPrevChild(bool next) {
    keyboard_.FocusTab(next);
    return true;
}

void DialogWindow::closeEvent(QCloseEvent* event) {
    // The close box is the Cancel command; the window closes only through EndDialog.
    event->ignore();
    owner_.OnClicked(IDCANCEL);
}

// The base version would hide the window and finish the dialog. Here it is only a request, and the
// owner decides whether to end.
void DialogWindow::reject() {
    owner_.OnClicked(IDCANCEL);
}

}  // namespace pf
