/*
 * Describes the program's dialogs to assistive technology, replacing the toolkit's own
 * descriptions where they would mislead. Describe is the factory Qt calls for a widget; it picks a
 * description by the widget's type and parent, or returns null to leave the widget to others. A
 * lamp is a stack of icons of which one shows, and it is presented as one object through the first
 * icon, its lead, with state, place and text taken from the icon shown. Install must run before
 * these descriptions are used, and LampChanged announces a change on that same lead.
 */
#include "platform/AccessibleControls.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include "platform/AccessibleNames.h"
#include "platform/StatusBarWidget.h"

namespace pf {

namespace {

QString Spoken(const QString& caption) {
    return QString::fromStdString(AccessibleNames::Spoken(caption.toStdString()));
}

// The dialog: its shown controls, each lamp once.
class DialogAccessible : public QAccessibleWidget {
public:
    explicit DialogAccessible(DialogWindow* window)
        : QAccessibleWidget(window, QAccessible::Dialog) {}

    // The count, the lookup by index and the search all go through Exposed(), so they agree on the
    // numbering. The list is built afresh on each call, so an index holds only until a control is
    // shown or hidden.
    int childCount() const override { return static_cast<int>(Exposed().size()); }
    QAccessibleInterface* child(int index) const override {
        const std::vector<QWidget*> exposed = Exposed();
        return index >= 0 && index < static_cast<int>(exposed.size())
                   ? QAccessible::queryAccessibleInterface(exposed[static_cast<size_t>(index)])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr) {
            return -1;
        }
        const std::vector<QWidget*> exposed = Exposed();
        // Compares the widgets behind the interfaces, not the interface pointers. A widget left
        // out of the list, such as a lamp's second icon, gives -1.
        const auto it = std::find(exposed.begin(), exposed.end(), child->object());
        return it == exposed.end() ? -1 : static_cast<int>(it - exposed.begin());
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0, n = childCount(); i < n; ++i) {
            QAccessibleInterface* c = child(i);
            // Both the point and rect() are in screen coordinates. For a lamp, rect() is the place
            // of the icon shown, so the lamp is found even where its lead is hidden.
            if (c != nullptr && c->rect().contains(x, y)) {
                return c;
            }
        }
        return nullptr;
    }

private:
    const DialogWindow& Window() const { return *static_cast<const DialogWindow*>(widget()); }

    std::vector<QWidget*> Exposed() const {
        std::vector<QWidget*> exposed;
        for (QObject* object : widget()->children()) {
            auto* w = qobject_cast<QWidget*>(object);
            if (w == nullptr || w->isWindow()) {
                continue;  // a tool window is a window of its own
            }
            const DialogWindow::Control* c = Window().ControlOf(w);
            if (c != nullptr && c->stackLead != AccessibleNames::kNotStacked) {
                // The control's index, from its place in the Controls() array; a lead is the
                // control whose stackLead is its own index. With icons 4, 5 and 6 all led by 4,
                // just number 4 is listed, and only while one of the stack is shown.
                const size_t self = static_cast<size_t>(c - Window().Controls().data());
                if (c->stackLead == self && Window().ShownInStack(*c) != nullptr) {
                    exposed.push_back(w);  // the lamp, whichever icon shows it
                }
                continue;
            }
            // isHidden() is true for a control hidden itself, not for one whose dialog is not on
            // screen yet, so the list is already right before the window opens. Controls without
            // an area are left out.
            if (!w->isHidden() && w->width() > 0 && w->height() > 0) {
                exposed.push_back(w);
            }
        }
        return exposed;
    }
};

// A static text or icon of a dialog. The toolkit may ask for it while the window is still
// being built, before it knows which control the widget is, so what it is gets decided when
// asked: a lamp (the first icon of its stack stands for all of them), or a label.
class LabelAccessible : public QAccessibleWidget {
    std::vector<QWidget*> ShownParts() const {
        std::vector<QWidget*> parts;
        for (QObject* object : widget()->children()) {
            auto* w = qobject_cast<QWidget*>(object);
            // Unlike the dialog's list, this asks for parts really on screen: isVisible() is false
            // while a parent is hidden.
            if (w != nullptr && !w->isWindow() && w->isVisible() && w->width() > 0 &&
                w->height() > 0) {
                parts.push_back(w);
            }
        }
        return parts;
    }

public:
    LabelAccessible(QLabel* label, const DialogWindow& window)
        : QAccessibleWidget(label, QAccessible::StaticText), window_(window) {}

    QAccessible::Role role() const override {
        // Asked anew each time and not fixed in the constructor, where the control may not be
        // known yet.
        return Lead() != nullptr ? QAccessible::Graphic : QAccessible::StaticText;
    }
    // A label's own parts (a scrolling label's bar) only while they are shown.
    int childCount() const override { return static_cast<int>(ShownParts().size()); }
    QAccessibleInterface* child(int index) const override {
        const std::vector<QWidget*> parts = ShownParts();
        return index >= 0 && index < static_cast<int>(parts.size())
                   ? QAccessible::queryAccessibleInterface(parts[static_cast<size_t>(index)])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const std::vector<QWidget*> parts = ShownParts();
        // A null child becomes a search for null, which the list never holds, so it ends in -1.
        const auto it = std::find(parts.begin(), parts.end(), child ? child->object() : nullptr);
        return it == parts.end() ? -1 : static_cast<int>(it - parts.begin());
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (const DialogWindow::Control* lead = Lead()) {
            // Set from the whole stack, because the lead may itself be hidden while another icon
            // of the lamp shows.
            s.invisible = window_.ShownInStack(*lead) == nullptr;
            s.checkable = true;
            // Off and NoAxis both read as unchecked; text() is what tells them apart. readOnly
            // goes with it because the lamp only displays a state and can't be toggled.
            s.checked = State() == LampState::On;
            s.readOnly = true;
        }
        return s;
    }
    QRect rect() const override {
        // Where the lamp's shown icon stands (the first icon may be the hidden one).
        const DialogWindow::Control* lead = Lead();
        const DialogWindow::Control* shown =
            lead != nullptr ? window_.ShownInStack(*lead) : nullptr;
        // Without a shown icon on screen there is no better place, so the widget's own rectangle
        // is given. Plain labels take this way too.
        if (shown == nullptr || !shown->widget->isVisible()) {
            return QAccessibleWidget::rect();
        }
        return {shown->widget->mapToGlobal(QPoint(0, 0)), shown->widget->size()};
    }
    QString text(QAccessible::Text t) const override {
        if (Lead() == nullptr) {
            // A name set explicitly wins; otherwise the label's own text is its name.
            if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
                return static_cast<QLabel*>(widget())->text();
            }
            return QAccessibleWidget::text(t);
        }
        switch (t) {
            case QAccessible::Value:
            case QAccessible::Description:
                switch (State()) {
                    case LampState::On:
                        return QStringLiteral("on");
                    case LampState::Off:
                        return QStringLiteral("off");
                    case LampState::NoAxis:
                        return QStringLiteral("no axis");
                    case LampState::NotALamp:
                        return {};
                }
                return {};
            default:
                return QAccessibleWidget::text(t);
        }
    }

private:
    // Leads from any icon of a stack to its first one, and gives null for plain labels and for
    // widgets the window does not know yet. The pointer is into the window's Controls(), so it is
    // fetched on each use and not kept.
    const DialogWindow::Control* Lead() const {
        const DialogWindow::Control* c = window_.ControlOf(widget());
        if (c == nullptr || c->stackLead == AccessibleNames::kNotStacked) {
            return nullptr;
        }
        return &window_.Controls()[c->stackLead];
    }
    LampState State() const {
        const DialogWindow::Control* lead = Lead();
        const DialogWindow::Control* shown =
            lead != nullptr ? window_.ShownInStack(*lead) : nullptr;
        // The icon shown decides the state. With none shown the result is NotALamp, for which
        // text() gives an empty string.
        return shown != nullptr ? AccessibleNames::StateOf(shown->icon) : LampState::NotALamp;
    }

    const DialogWindow& window_;
};

// Stands in for the toolkit's own radio button description, so it has to supply what the plain
// widget base lacks: the checked state, the caption as a name and the press action.
class RadioAccessible : public QAccessibleWidget {
public:
    explicit RadioAccessible(QRadioButton* radio)
        : QAccessibleWidget(radio, QAccessible::RadioButton) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = Radio()->isChecked();
        return s;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            // The caption goes through Spoken before it is read out; a name set on the widget is
            // used as it is.
            return Spoken(Radio()->text());
        }
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction(), toggleAction()}; }
    void doAction(const QString& action) override {
        if ((action == pressAction() || action == toggleAction()) && widget()->isEnabled()) {
            // click() and not setChecked(), so the button's clicked signal is sent and the dialog
            // reacts as it does to the mouse.
            Radio()->click();
        }
    }

private:
    QRadioButton* Radio() const { return static_cast<QRadioButton*>(widget()); }
};

// Describes a combo box as a name, a value and one child, the list view. The child is there
// whether the list is open or not, so the items can be read without opening it.
class ComboAccessible : public QAccessibleWidget {
public:
    explicit ComboAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        switch (t) {
            case QAccessible::Name:
                // No fallback to the current text: that is the value, and it would otherwise be
                // read twice.
                return widget()->accessibleName();
            case QAccessible::Value:
                return Combo()->currentText();
            default:
                return QAccessibleWidget::text(t);
        }
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        // Follows the list view's visibility, so it is right however the list was opened or
        // closed; collapsed is its exact opposite.
        s.expanded = Combo()->view()->isVisible();
        s.collapsed = !s.expanded;
        return s;
    }
    // Its list, for reading the items.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(Combo()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr && child->object() == Combo()->view() ? 0 : -1;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& action) override {
        if ((action == showMenuAction() || action == pressAction()) && widget()->isEnabled()) {
            // Both actions open the list; neither chooses an item.
            Combo()->showPopup();
        }
    }

private:
    QComboBox* Combo() const { return static_cast<QComboBox*>(widget()); }
};

// A status pane: named by what it shows; its text is its value.
class PaneAccessible : public QAccessibleWidget {
public:
    explicit PaneAccessible(QLabel* pane) : QAccessibleWidget(pane, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        switch (t) {
            case QAccessible::Name:
                return widget()->accessibleName();
            case QAccessible::Value:
            case QAccessible::Description:
                // Trimmed because a pane may be cleared with a single blank, as MachinePanel does,
                // and that should read as empty.
                return static_cast<QLabel*>(widget())->text().trimmed();
            default:
                return QAccessibleWidget::text(t);
        }
    }
};

// The class name is ignored, since the object itself is tested. A returned interface is handed
// over to Qt, which keeps and deletes it; null lets Qt go on to other descriptions.
QAccessibleInterface* Describe(const QString& /*className*/, QObject* object) {
    auto* w = qobject_cast<QWidget*>(object);
    if (w == nullptr) {
        return nullptr;
    }
    if (auto* window = dynamic_cast<DialogWindow*>(w)) {
        return new DialogAccessible(window);
    }
    if (auto* bar = dynamic_cast<StatusBarWidget*>(w)) {
        return new QAccessibleWidget(bar, QAccessible::StatusBar);
    }
    if (auto* pane = qobject_cast<QLabel*>(w);
        pane != nullptr && dynamic_cast<StatusBarWidget*>(w->parentWidget()) != nullptr) {
        // Must be tested before the parent check below: a pane's parent is the status bar and not
        // a dialog, so that check would turn it away.
        return new PaneAccessible(pane);
    }
    const auto* window = dynamic_cast<const DialogWindow*>(w->parentWidget());
    // Only direct children of a dialog are described from here on. Widgets deeper down, such as
    // the parts inside a combo box, keep the toolkit's descriptions.
    if (window == nullptr) {
        return nullptr;
    }
    // By the toolkit's type of the widget: the toolkit may ask while the widget is still being
    // built, before it is ours. A widget being destroyed is no longer of its type.
    if (auto* radio = qobject_cast<QRadioButton*>(w);
        radio != nullptr && dynamic_cast<QRadioButton*>(w)) {
        return new RadioAccessible(radio);
    }
    if (auto* combo = qobject_cast<QComboBox*>(w);
        combo != nullptr && dynamic_cast<QComboBox*>(w)) {
        return new ComboAccessible(combo);
    }
    if (auto* label = qobject_cast<QLabel*>(w); label != nullptr && dynamic_cast<QLabel*>(w)) {
        return new LabelAccessible(label, *window);
    }
    return nullptr;
}

}  // namespace

void AccessibleControls::Install() {
    // Consulted before the toolkit's own descriptions, as the last one installed.
    static const bool installed = [] {
        // The initializer of a local static runs once, so Install may be called repeatedly.
        QAccessible::installFactory(Describe);
        return true;
    }();
    (void)installed;
}

void AccessibleControls::LampChanged(const DialogWindow& window,
                                     const DialogWindow::Control& icon) {
    // Leaves early when no assistive technology is listening, and for an icon outside a stack,
    // whose stackLead is no index into Controls().
    if (!QAccessible::isActive() || icon.stackLead == AccessibleNames::kNotStacked) {
        return;
    }
    QAccessible::State changed;
    // These flags name which states changed, not their new values; a listener then asks
    // LabelAccessible::state() for those. Both are named because a lamp may change its icon or
    // vanish altogether.
    changed.checked = true;
    changed.invisible = true;
    // Sent for the lead even when another icon changed, because the dialog lists no other icon of
    // the stack. So the lamp's icons must already be switched when this is called, or the listener
    // reads the earlier state.
    QAccessibleStateChangeEvent event(window.Controls()[icon.stackLead].widget, changed);
    QAccessible::updateAccessibility(&event);
}

}  // namespace pf
