/*
 * Flattens the accessibility tree below a dialog's window into a plain list of nodes. Walk gets
 * the window's interface from Qt and hands it to Visit, which appends the children it finds and
 * recurses into them with the same output vector; the window itself gets no node. Find walks
 * afresh on every call, so its result is a copy that does not follow later changes in the dialog.
 */
#include "platform/testing/AccessibilityProbe.h"

#include <QAccessible>
#include <QComboBox>

#include "platform/DialogWindow.h"

namespace pf {

namespace {

struct RoleName {
    QAccessible::Role role;
    const char* name;
    bool interactive;
};

// Visit looks roles up here; a role without a row is still reported, under its number and as not
// interactive.
constexpr RoleName kRoles[] = {
    {QAccessible::PushButton, "push button", true},
    {QAccessible::CheckBox, "check box", true},
    {QAccessible::RadioButton, "radio button", true},
    {QAccessible::ComboBox, "combo box", true},
    {QAccessible::EditableText, "edit", true},
    {QAccessible::Tree, "tree", true},
    {QAccessible::List, "list", true},
    {QAccessible::Dial, "dial", true},
    {QAccessible::Slider, "slider", true},
    {QAccessible::SpinBox, "spin box", true},
    {QAccessible::StaticText, "label", false},
    {QAccessible::ProgressBar, "progress bar", false},
    {QAccessible::Graphic, "graphic", false},
    {QAccessible::Grouping, "group", false},
    {QAccessible::StatusBar, "status bar", false},
    {QAccessible::Dialog, "dialog", false},
    {QAccessible::Client, "client", false},
};

void Visit(QAccessibleInterface* iface, std::vector<AccessibleNode>& out) {
    for (int i = 0, n = iface->childCount(); i < n; ++i) {
        QAccessibleInterface* child = iface->child(i);
        // An interface can outlive its object, so validity is checked before anything is read from
        // it.
        if (child == nullptr || !child->isValid()) {
            continue;
        }
        AccessibleNode node;
        const QAccessible::Role role = child->role();
        // Stands when the table has no row for the role, so an unexpected control shows up as
        // "role" and its number.
        node.role = "role " + std::to_string(static_cast<int>(role));
        for (const RoleName& r : kRoles) {
            if (r.role == role) {
                node.role = r.name;
                node.interactive = r.interactive;
            }
        }
        node.name = child->text(QAccessible::Name).toStdString();
        // A list or a tree has a selection, not a value (the toolkit answers with the name).
        if (role != QAccessible::Tree && role != QAccessible::List) {
            node.value = child->text(QAccessible::Value).toStdString();
        }
        node.description = child->text(QAccessible::Description).toStdString();
        const QAccessible::State state = child->state();
        node.invisible = state.invisible;
        node.checkable = state.checkable;
        node.checked = state.checked;
        node.width = child->rect().width();
        node.height = child->rect().height();
        // The items are read from the widget because the walk does not descend into a combo box.
        if (auto* combo = qobject_cast<QComboBox*>(child->object())) {
            for (int k = 0; k < combo->count(); ++k) {
                node.items.push_back(combo->itemText(k).toStdString());
            }
        }
        // Appending before descending puts a parent ahead of its children, the order on which
        // Find's first match depends.
        out.push_back(node);
        if (role != QAccessible::ComboBox && role != QAccessible::Tree &&
            role != QAccessible::List) {
            Visit(child, out);
        }
    }
}

}  // namespace

std::vector<AccessibleNode> AccessibilityProbe::Walk(const Dialog& dlg) {
    std::vector<AccessibleNode> nodes;
    if (QAccessibleInterface* root = QAccessible::queryAccessibleInterface(dlg.Window())) {
        Visit(root, nodes);
    }
    return nodes;
}

AccessibleNode AccessibilityProbe::Find(const Dialog& dlg, const std::string& name) {
    // Hidden objects are in the list too, so a match can have `invisible` set.
    for (const AccessibleNode& node : Walk(dlg)) {
        if (node.name == name) {
            return node;
        }
    }
    return {};
}

}  // namespace pf
