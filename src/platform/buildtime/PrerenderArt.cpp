// Build step: checks every dialog template and the artwork it names, renders the artwork at
// the sizes the windows ask for into a C++ source of premultiplied ARGB words, and writes the
// start window's layout for the same-widgets yardstick of the start-up benchmark.
//   pavo-prerender-art ART_CPP LAYOUT_H
// A broken template stops the build here with the template's name and the fault.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "platform/DialogTemplate.h"
#include "platform/DialogUnits.h"
#include "platform/SvgArt.h"

namespace {

constexpr int kStartTemplate = 102;
constexpr int kIconSizes[] = {16, 32};  // window icons; icon controls and buttons take 32

using Request = std::tuple<int, int, int>;  // resource, width, height

// Makes a C++ string literal: say "hi" becomes "say \"hi\"". Only quotes and backslashes are
// escaped, so the text must hold no line breaks. Other bytes pass unchanged, and the benchmark
// reads them back as UTF-8.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

// Leaves the file alone when it already holds `text`, so nothing rebuilds needlessly.
bool WriteIfChanged(const char* path, const std::string& text) {
    {
        // The inner block closes this stream before the same path is opened for truncation. A
        // missing file fails the test below and is simply written.
        std::ifstream in(path, std::ios::binary);
        std::stringstream old;
        old << in.rdbuf();
        if (in && old.str() == text) {
            return true;
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing before the test brings out errors that buffering would hide, such as a full disk; a
    // failed open also ends up false here.
    return static_cast<bool>(out.flush());
}

// Builds the whole source in memory. The set is sorted by resource, width and height, so equal
// requests give equal text, which WriteIfChanged depends on to leave the file alone.
std::string ArtSource(const std::set<Request>& requests) {
    std::ostringstream out;
    out << "// Written by pavo-prerender-art from src/res at build time.\n"
           "#include <iterator>\n\n"
           "#include \"platform/PrerenderedArt.h\"\n\n"
           "namespace pf {\nnamespace {\n\n";
    // The table rows gather in a stream of their own because the table has to follow all the
    // arrays it points to; `index` ties each row to its kArt array.
    std::ostringstream entries;
    int index = 0;
    for (const auto& [resource, width, height] : requests) {
        const QImage image = pf::SvgArt::Render(resource, QSize(width, height))
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The loops below read exactly width by height words, so an image of another size must not
        // reach them. Throwing here also comes before the output file is opened, which leaves the
        // previous one whole.
        if (image.isNull() || image.width() != width || image.height() != height) {
            throw pf::TemplateError("artwork " + std::to_string(resource) + " cannot be rendered");
        }
        out << "// " << resource << " at " << width << " x " << height << "\n"
            << "const uint32_t kArt" << index << "[] = {";
        // Counts on across image rows, giving eight words a line whatever the width: a 16 by 16
        // icon takes 32 lines.
        int column = 0;
        char word[16];
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                // Each word is one pixel with alpha in the top byte; half-transparent red is
                // 0x80800000u. The text takes 12 characters and a terminator, which fits `word`.
                std::snprintf(word, sizeof word, "0x%08xu,", row[x]);
                out << (column++ % 8 == 0 ? "\n    " : " ") << word;
            }
        }
        out << "\n};\n\n";
        entries << "    {" << resource << ", " << width << ", " << height << ", kArt" << index
                << "},\n";
        ++index;
    }
    out << "constexpr PrerenderedArt::Entry kEntries[] = {\n"
        << entries.str() << "};\n\n"
        << "}  // namespace\n\n"
           "const PrerenderedArt::Entry* PrerenderedArt::Entries() {\n"
           "    return kEntries;\n}\n\n"
           "std::size_t PrerenderedArt::Count() {\n"
           "    return std::size(kEntries);\n}\n\n"
           "}  // namespace pf\n";
    return out.str();
}

// The start window's controls in pixels, without its picture and icons.
std::string LayoutHeader(const pf::DialogTemplate& tmpl) {
    const pf::DialogUnits units(tmpl);
    const QFont font = pf::DialogUnits::Font(tmpl);
    std::ostringstream out;
    // BareDialog.cpp compiles against this text: its switch uses these Kind names, and the rows
    // written below must follow Control's field order of kind, text, x, y, w, h.
    out << "// Written by pavo-prerender-art from the start window's template at build time.\n"
           "#pragma once\n\n"
           "namespace start_layout {\n\n"
           "enum class Kind { Button, Label, Edit, Check, Radio, Group, Combo, Tree };\n"
           "struct Control {\n    Kind kind;\n    const char* text;\n    int x, y, w, h;\n};\n\n"
        << "constexpr const char* kCaption = " << Quoted(tmpl.caption) << ";\n"
        << "constexpr const char* kFontFamily = " << Quoted(font.family().toStdString()) << ";\n"
        << "constexpr int kPointSize = " << font.pointSize() << ";\n"
        << "constexpr int kWidth = " << units.ToPixelsX(tmpl.width) << ";\n"
        << "constexpr int kHeight = " << units.ToPixelsY(tmpl.height) << ";\n"
        << "constexpr Control kControls[] = {\n";
    for (const pf::ControlTemplate& c : tmpl.controls) {
        const char* kind = nullptr;
        // Each name chosen here must be in the Kind list written above. A control kind without a
        // case would leave `kind` null for the output below.
        switch (c.kind) {
            case pf::ControlKind::Button:
                kind = "Button";
                break;
            case pf::ControlKind::Static:
                kind = "Label";
                break;
            case pf::ControlKind::Edit:
                kind = "Edit";
                break;
            case pf::ControlKind::Check:
                kind = "Check";
                break;
            case pf::ControlKind::Radio:
                kind = "Radio";
                break;
            case pf::ControlKind::Group:
                kind = "Group";
                break;
            case pf::ControlKind::Combo:
                kind = "Combo";
                break;
            case pf::ControlKind::Tree:
                kind = "Tree";
                break;
            case pf::ControlKind::Icon:
            case pf::ControlKind::Picture:
            case pf::ControlKind::Dial:  // the start window has none
            case pf::ControlKind::Progress:
                // Continues the loop over the controls, so these kinds get no row at all.
                continue;
        }
        // Positions and sizes are turned into pixels here, so the benchmark can place its widgets
        // without knowing dialog units.
        const QRect r = units.ControlRect(c);
        out << "    {Kind::" << kind << ", " << Quoted(c.text) << ", " << r.x() << ", " << r.y()
            << ", " << r.width() << ", " << r.height() << "},\n";
    }
    out << "};\n\n}  // namespace start_layout\n";
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: pavo-prerender-art ART_CPP LAYOUT_H\n";
        return 2;
    }
    // Has to be set before the application object, which picks its platform when constructed;
    // offscreen lets the build run on a machine without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    try {
        pf::ValidateResources();
        // A set, so artwork wanted at the same size by several dialogs, or both as a window icon
        // and in a control, is rendered once.
        std::set<Request> requests;
        const QStringList icons =
            QDir(QStringLiteral(":/icons")).entryList({QStringLiteral("*.svg")}, QDir::Files);
        for (const QString& file : icons) {
            for (const int size : kIconSizes) {
                // The file's name is its resource number: 7.svg loses its last four characters and
                // gives 7 at 16 by 16 and at 32 by 32. Templates lose five for .json.
                requests.insert({file.chopped(4).toInt(), size, size});
            }
        }
        const QStringList dialogs =
            QDir(QStringLiteral(":/dialogs")).entryList({QStringLiteral("*.json")}, QDir::Files);
        for (const QString& file : dialogs) {
            const pf::DialogTemplate& tmpl = pf::FindDialogTemplate(file.chopped(5).toInt());
            const pf::DialogUnits units(tmpl);
            for (const pf::ControlTemplate& c : tmpl.controls) {
                if (c.kind == pf::ControlKind::Picture || c.kind == pf::ControlKind::Icon) {
                    // The size comes from the same unit conversion as the layout, in pixels,
                    // because a control's template size is in dialog units.
                    const QSize size = units.ControlRect(c).size();
                    requests.insert({c.resource, size.width(), size.height()});
                }
            }
        }
        // The art is written first, and if that fails the layout is not attempted. LayoutHeader
        // runs only after it, so an exception there leaves the new art in place.
        if (!WriteIfChanged(argv[1], ArtSource(requests)) ||
            !WriteIfChanged(argv[2], LayoutHeader(pf::FindDialogTemplate(kStartTemplate)))) {
            std::cerr << "pavo-prerender-art: cannot write " << argv[1] << " or " << argv[2]
                      << "\n";
            return 1;
        }
    } catch (const std::exception& e) {
        // Exceptions from the checks and the rendering end here as one line and a non-zero exit,
        // which is what stops the build. Wrong usage returns 2 instead.
        std::cerr << "pavo-prerender-art: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
