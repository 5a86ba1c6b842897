/*
 * Fills a tree control with module and axis labels and turns the selected item back into a slot
 * number and an axis mask. The labels are the only link between the two directions: Fill writes
 * them, and both selection methods read them back through the Decode functions. Fill has to run
 * before SelectRemembered, which searches the items it inserted. OnSelectionChanged moves the
 * caller's slot and axis on and reports whether there is an earlier selection to store.
 */
#include "core/CardAxisTree.h"

#include <string>

#include "core/AxisNames.h"
#include "driver/MotionDriver.h"
#include "platform/Prompts.h"

namespace pavo {
namespace {

// Must match the text Fill puts before the slot number; otherwise every module label decodes to
// 255.
constexpr std::string_view kSlotPrefix = "SlotNo:";
constexpr std::string_view kAxisPrefix = "AXIS-";
constexpr uint32_t kNoSlotSelected = 255;
// Keeps slot numbers to one digit, which is all DecodeSlotLabel reads.
constexpr uint32_t kHighestSlot = 7;
constexpr std::string_view kNotInTree = "Incorrect m_ActiveSlotNo or m_ActiveAxis";

}  // namespace

CardAxisTree::CardAxisTree(pf::Dialog& dialog, int controlId, Form form)
    : dialog_(dialog), controlId_(controlId), form_(form) {}

bool CardAxisTree::Fill(MotionDriver& driver, int moduleCount, int16_t& lastResult,
                        uint8_t listedSlots) {
    // No label stands beside the tree: it is read by what it lists.
    dialog_.SetItemAccessibleName(controlId_,
                                  form_ == Form::TwoLevel ? "Modules and axes" : "Modules");
    for (int i = 0; i < moduleCount; ++i) {
        kv4mx_cardinfo info{};
        lastResult = driver.kv4mx_get_cardinfo(i, &info, 0);
        // Modules inserted before the failure stay in the tree.
        if (lastResult != 0)
            return false;
        // A slot the card table cannot hold, or holds no module for, is not offered.
        if (info.slot > kHighestSlot || (listedSlots & (1u << info.slot)) == 0)
            continue;
        const std::string label = "KV4MX SlotNo:" + std::to_string(info.slot);
        const pf::TreeItem module = dialog_.TreeInsertItem(controlId_, label);
        if (form_ == Form::TwoLevel) {
            for (int axis = 0; axis < AxisNames::kCount; ++axis) {
                dialog_.TreeInsertItem(controlId_, AxisNames::TreeLabel(axis), module);
            }
            dialog_.TreeExpand(controlId_, module);
        }
    }
    return true;
}

void CardAxisTree::SelectRemembered(uint32_t slot, uint32_t axis) {
    const pf::TreeItem first = dialog_.TreeGetRootItem(controlId_);
    const bool twoLevel = form_ == Form::TwoLevel;
    // An axis mask of 0 counts as nothing remembered only in the two-level form; the one-level
    // form ignores `axis`.
    const bool none = slot == kNoSlotSelected || (twoLevel && axis == 0);
    if (none) {
        if (first == 0)
            return;
        const pf::TreeItem target = twoLevel ? dialog_.TreeGetChildItem(controlId_, first) : first;
        if (target != 0)
            dialog_.TreeSelectItem(controlId_, target);
        return;
    }
    for (pf::TreeItem module = first; module != 0;
         module = dialog_.TreeGetNextSiblingItem(controlId_, module)) {
        if (DecodeSlot(module) != slot)
            continue;
        if (!twoLevel) {
            dialog_.TreeSelectItem(controlId_, module);
            return;
        }
        for (pf::TreeItem item = dialog_.TreeGetChildItem(controlId_, module); item != 0;
             item = dialog_.TreeGetNextSiblingItem(controlId_, item)) {
            // Compares the whole mask, so a mask naming two axes, such as 3, matches no item and
            // ends in the message below.
            if (DecodeAxis(item) == axis) {
                dialog_.TreeSelectItem(controlId_, item);
                return;
            }
        }
        break;  // only the first module with that slot counts
    }
    pf::MessageBox(kNotInTree);
}

bool CardAxisTree::OnSelectionChanged(uint32_t& slot, uint32_t& axis, uint32_t& previousSlot,
                                      uint32_t& previousAxis) {
    const pf::TreeItem item = dialog_.TreeGetSelection(controlId_);
    if (item == 0)
        return false;
    const bool twoLevel = form_ == Form::TwoLevel;
    const pf::TreeItem parent = dialog_.TreeGetParentItem(controlId_, item);
    if (twoLevel && parent == 0) {
        // A module label lands on its first axis; that selection notifies again.
        const pf::TreeItem firstAxis = dialog_.TreeGetChildItem(controlId_, item);
        if (firstAxis != 0)
            dialog_.TreeSelectItem(controlId_, firstAxis);
        return false;
    }
    // The outputs are written before the checks below, so the caller's slot and axis have already
    // moved even when the result is false.
    previousSlot = slot;
    previousAxis = axis;
    if (twoLevel) {
        axis = DecodeAxis(item);
        slot = DecodeSlot(parent);
    } else {
        slot = DecodeSlot(item);
    }
    if (slot == previousSlot && axis == previousAxis)
        return false;
    // First real selection: going from slot 255 to slot 3 leaves no earlier module whose working
    // copies could be stored.
    if (previousSlot == kNoSlotSelected || (twoLevel && previousAxis == 0))
        return false;
    return true;
}

uint32_t CardAxisTree::DecodeSlot(pf::TreeItem moduleItem) const {
    return DecodeSlotLabel(dialog_.TreeGetItemText(controlId_, moduleItem));
}

uint32_t CardAxisTree::DecodeAxis(pf::TreeItem axisItem) const {
    return DecodeAxisLabel(dialog_.TreeGetItemText(controlId_, axisItem));
}

uint32_t CardAxisTree::DecodeSlotLabel(std::string_view label) {
    const size_t at = label.find(kSlotPrefix);
    if (at == std::string_view::npos || at + kSlotPrefix.size() >= label.size()) {
        return kNoSlotSelected;
    }
    // In "KV4MX SlotNo:3" the prefix starts at 6 and is 7 long, so the digit is read at 13.
    const char c = label[at + kSlotPrefix.size()];
    if (c < '0' || c > '9')
        return kNoSlotSelected;
    return static_cast<uint32_t>(c - '0');
}

uint32_t CardAxisTree::DecodeAxisLabel(std::string_view label) {
    const size_t at = label.find(kAxisPrefix);
    if (at == std::string_view::npos || at + kAxisPrefix.size() >= label.size())
        return 0;
    // "AXIS-Y" yields 'Y' and so mask 2; an unknown letter yields 0, the same as a missing prefix.
    return AxisNames::MaskOfLetter(label[at + kAxisPrefix.size()]);
}

}  // namespace pavo
