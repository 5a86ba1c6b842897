/*
 * Compares the table of prerendered images with what the vector artwork and the dialog templates
 * give now. One check walks the table and renders each entry again, the other walks the embedded
 * templates and asks the table for each picture at its size. Both return one line of text per
 * mismatch, so an empty list means agreement.
 */
#include "platform/testing/ArtworkProbe.h"

#include <QDir>

#include "platform/DialogTemplate.h"
#include "platform/DialogUnits.h"
#include "platform/PrerenderedArt.h"
#include "platform/SvgArt.h"

namespace pf {

namespace {

std::string Named(int resource, QSize size) {
    return std::to_string(resource) + " at " + std::to_string(size.width()) + " x " +
           std::to_string(size.height());
}

}  // namespace

int ArtworkProbe::PrerenderedCount() {
    return static_cast<int>(PrerenderedArt::Count());
}

std::vector<std::string> ArtworkProbe::PrerenderedThatDifferFromTheArtwork() {
    std::vector<std::string> differing;
    for (std::size_t i = 0; i < PrerenderedArt::Count(); ++i) {
        const PrerenderedArt::Entry& e = PrerenderedArt::Entries()[i];
        const QSize size(e.width, e.height);
        const QImage built = PrerenderedArt::Find(e.resource, size);
        const QImage now = SvgArt::Render(e.resource, size);
        // The fresh image must have the entry's size and the built image's format before the loop
        // below may read both row by row as words of the same layout.
        if (built.isNull() || now.size() != size || now.format() != built.format()) {
            differing.push_back(Named(e.resource, size) + ": not the same kind of image");
            continue;
        }
        int count = 0;
        for (int y = 0; y < e.height; ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(built.constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(now.constScanLine(y));
            for (int x = 0; x < e.width; ++x) {
                // Whole 32-bit words are compared, so a difference of one step in a single
                // channel, alpha included, counts as one pixel.
                count += a[x] != b[x] ? 1 : 0;
            }
        }
        if (count != 0) {
            differing.push_back(Named(e.resource, size) + ": " + std::to_string(count) +
                                " pixels differ");
        }
    }
    return differing;
}

std::vector<std::string> ArtworkProbe::TemplateArtNotPrerendered() {
    std::vector<std::string> missing;
    const QStringList files =
        QDir(QStringLiteral(":/dialogs")).entryList({QStringLiteral("*.json")}, QDir::Files);
    for (const QString& file : files) {
        // The file's name carries the template's number: "102.json" without its last 5 characters
        // gives 102.
        const DialogTemplate& tmpl = FindDialogTemplate(file.chopped(5).toInt());
        const DialogUnits units(tmpl);
        for (const ControlTemplate& c : tmpl.controls) {
            if (c.kind != ControlKind::Picture && c.kind != ControlKind::Icon) {
                continue;
            }
            const QSize size = units.ControlRect(c).size();
            if (PrerenderedArt::Find(c.resource, size).isNull()) {
                missing.push_back("dialog " + std::to_string(tmpl.id) + ": " +
                                  Named(c.resource, size));
            }
        }
    }
    return missing;
}

}  // namespace pf
