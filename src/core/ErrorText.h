#pragma once

#include <cstdint>
#include <string_view>

namespace pf {
class StatusBar;
}

namespace pavo {

// Result-code names and the two routines that write a result into a status bar.
class ErrorText {
public:
    // The code's symbolic name, or an empty text when it has none.
    static std::string_view Name(int code);
    // As Name, with the Basic Operation window's long text for -261.
    static std::string_view BasicOpName(int code);
    // The text of the first finish bit set, in the table's order; empty when none is set.
    static std::string_view DriveFinishText(uint16_t finishStatus);

    // "Error Code: %d" / operation name / code name into panes 0, 1, 2.
    static void ShowResult(pf::StatusBar& bar, int16_t lastResult, std::string_view operation,
                           bool basicOpTexts = false);
    // "Error Code: 0" / "kv4mx_motion_done()" / finish text; nothing when no listed bit is set.
    static void ShowDriveFinish(pf::StatusBar& bar, uint16_t finishStatus);
};

}  // namespace pavo
