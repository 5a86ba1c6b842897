// The system colours, taken from the application's palette.
#include <QApplication>
#include <QPalette>

#include "platform/DeviceContext.h"

namespace pf {

// Answers from the application's palette, or from fixed values while there is no QApplication. The
// cast also fails for a plain QCoreApplication, which has no palette to ask.
Color GetSysColor(SysColor which) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        // No toolkit yet: the classic grey scheme.
        switch (which) {
            case SysColor::BtnFace:
                return {192, 192, 192};
            case SysColor::BtnShadow:
                return {128, 128, 128};
            case SysColor::BtnHighlight:
                return {255, 255, 255};
            case SysColor::GrayText:
                return {128, 128, 128};
            case SysColor::Window:
                return {255, 255, 255};
            case SysColor::BtnText:
            case SysColor::WindowText:
                return {0, 0, 0};
        }
        // Reached only when the value matches none of the cases above.
        return {};
    }
    // Fetched on every call, so a changed palette shows in the next colour asked for.
    const QPalette palette = QApplication::palette();
    QColor c;
    switch (which) {
        case SysColor::BtnFace:
            // Naming the Active group keeps the colour the same whether or not a window has the
            // focus.
            c = palette.color(QPalette::Active, QPalette::Button);
            break;
        case SysColor::BtnShadow:
            c = palette.color(QPalette::Active, QPalette::Dark);
            break;
        case SysColor::BtnHighlight:
            c = palette.color(QPalette::Active, QPalette::Light);
            break;
        case SysColor::BtnText:
            c = palette.color(QPalette::Active, QPalette::ButtonText);
            break;
        case SysColor::GrayText:
            // The one colour taken from the Disabled group: it is the text colour of a disabled
            // control.
            c = palette.color(QPalette::Disabled, QPalette::Text);
            break;
        case SysColor::Window:
            c = palette.color(QPalette::Active, QPalette::Base);
            break;
        case SysColor::WindowText:
            c = palette.color(QPalette::Active, QPalette::Text);
            break;
    }
    // The channels are 0 to 255, so the casts lose nothing; alpha is dropped. A value no case
    // matched leaves c invalid, which reads as black.
    return {static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
            static_cast<uint8_t>(c.blue())};
}

}  // namespace pf
