#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/CardRecord.h"

namespace pf {
class Dialog;
class StatusBar;
}  // namespace pf

namespace pavo {

class CardTable;
class InterpDialog;

// What must hold in the program whatever the user did. Each check appends one line per
// problem found to `problems`, naming where it was found.
class Invariants {
public:
    // A combo box as the user sees it: its list and the index of the selected item (-1: none).
    struct ComboView {
        std::vector<std::string> items;
        int selected = -1;
    };

    // Every flag is 0 or 1, filterMask is the OR of the filter flags' bits and intFactorMask
    // the OR of the interrupt flags' bits.
    static void Masks(const AxisSettings& s, std::string_view where,
                      std::vector<std::string>& problems);
    // Masks of every axis of every module in the table.
    static void Table(const CardTable& table, std::vector<std::string>& problems);

    // The interpolation window's axes: a 2nd axis only with a main axis, a 3rd only with a
    // 2nd, all different, the window's main axis member equal to the record's, and the three
    // boxes showing the record (a box in use offering exactly the axes not taken above it).
    static void Disposition(const InterpParams& p, uint32_t mainAxisMember,
                            const ComboView& mainBox, const ComboView& secondBox,
                            const ComboView& thirdBox, std::vector<std::string>& problems);
    static void Disposition(const InterpDialog& d, std::vector<std::string>& problems);

    // The three panes hold what the result routines write, all three from one call: " " in
    // each (cleared), a driver result ("Error Code: <n>", "kv4mx_...()", the code's name or
    // nothing) or a drive finish ("Error Code: 0", "kv4mx_motion_done()", a finish text).
    static void Panes(std::string_view p0, std::string_view p1, std::string_view p2,
                      bool basicOpTexts, std::vector<std::string>& problems);
    static void Panes(const pf::StatusBar& bar, bool basicOpTexts, std::string_view where,
                      std::vector<std::string>& problems);

    // True for the texts of the message boxes the program may show while it runs: the
    // configuration file's and the tree's.
    static bool AllowedMessage(std::string_view text);

    // True when the panes show a drive finish.
    static bool IsDriveFinish(std::string_view p2);

    // Every check that applies to the open window `d` (the start window, a mode window).
    static void Window(const pf::Dialog& d, std::vector<std::string>& problems);
};

}  // namespace pavo
