/*
 * Shows prompts as modal Qt dialogs over the active window. On a platform without a user it does
 * not wait: message text goes to stderr and a file request counts as cancelled. File requests are
 * translated on the way in, with the filter rewritten by ConvertFilter and the folder mapped by
 * Disk.
 */
#include "platform/QtPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>
#include <cstdio>

#include "platform/Disk.h"

namespace pf {

namespace {
QString ToQ(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Off the screen nobody could answer a prompt: it would wait for ever.
bool NobodyCanAnswer() {
    return QGuiApplication::platformName() == QLatin1String("offscreen") ||
           QGuiApplication::platformName() == QLatin1String("minimal");
}
}  // namespace

void QtPrompts::MessageBox(std::string_view text, std::string_view caption) {
    if (NobodyCanAnswer()) {
        if (caption.empty()) {
            // A string_view need not end in a zero byte, so the length is given as the precision.
            std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
        } else {
            std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                         static_cast<int>(text.size()), text.data());
        }
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, ToQ(caption), ToQ(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

void QtPrompts::Beep() {
    QApplication::beep();
}

// Walks the list as name and pattern pairs. "Text (*.txt)|*.txt||" splits into four parts: the
// first two give "Text (*.txt)", and the two empty ones stop the loop.
std::string QtPrompts::ConvertFilter(std::string_view filter) {
    const QStringList parts = ToQ(filter).split(QLatin1Char('|'));
    QStringList out;
    // A last name without a pattern after it is skipped, since i + 1 must still be a valid index.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i].trimmed();
        const QString patterns = parts[i + 1].trimmed();
        if (name.isEmpty() && patterns.isEmpty()) {
            break;  // the "||" that ends the list
        }
        // The toolkit takes the patterns from the parentheses, so the name's own are dropped
        // and the real ones put in their place; "*.*" means every file here.
        if (const qsizetype open = name.lastIndexOf(QLatin1Char('(')); open > 0) {
            // "Text (*.txt)" becomes "Text". A name that starts with its parenthesis is kept
            // whole, as cutting there would leave it empty.
            name = name.left(open).trimmed();
        }
        QStringList globs = patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& g : globs) {
            g = g.trimmed() == QLatin1String("*.*") ? QStringLiteral("*") : g.trimmed();
        }
        // Qt separates patterns with spaces, so "*.c;*.h" under the name "Source" gives "Source
        // (*.c *.h)".
        out << QStringLiteral("%1 (%2)").arg(name, globs.join(QLatin1Char(' ')));
    }
    return out.join(QStringLiteral(";;")).toStdString();
}

std::optional<std::string> QtPrompts::FileOpen(const FileOpenRequest& request) {
    if (NobodyCanAnswer()) {
        return std::nullopt;  // as if cancelled
    }
    QFileDialog dialog(QApplication::activeWindow(), ToQ(request.title));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const std::string filter = ConvertFilter(request.filter);
    if (!filter.empty()) {
        dialog.setNameFilter(QString::fromStdString(filter));
    }
    std::string_view ext = request.defaultExt;
    if (!ext.empty() && ext.front() == '.') {
        // ".bin" becomes "bin"; an extension given without a dot passes unchanged.
        ext.remove_prefix(1);
    }
    dialog.setDefaultSuffix(ToQ(ext));
    if (!request.initialFolder.empty()) {
        // A folder that cannot be mapped is no error: the dialog then opens in its default
        // directory.
        if (const auto folder = Disk::Map(request.initialFolder)) {
            dialog.setDirectory(QString::fromStdString(folder->string()));
        }
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front().toStdString();
}

}  // namespace pf
