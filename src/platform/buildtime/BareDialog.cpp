// The yardsticks of the start-up benchmark. With no argument: the least a Qt program does to
// show one dialog, an empty one about the start window's size. With --same-widgets: a plain
// Qt dialog with the start window's controls (its caption, font, captions and sizes; no
// picture, no icons), the least any program showing that window could do, since text needs
// fonts that an empty dialog never loads. Either way it lets the first paint happen, prints
// "shown <ns>" (the steady clock's reading at that moment) and quits, as kv4mx-pavo does with
// --exit-when-shown.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <cstring>
#include <iostream>

#include "StartLayout.h"

namespace {

QWidget* Create(const start_layout::Control& c, QWidget* parent) {
    const QString text = QString::fromUtf8(c.text);
    switch (c.kind) {
        case start_layout::Kind::Button:
            return new QPushButton(text, parent);
        case start_layout::Kind::Label:
            return new QLabel(text, parent);
        case start_layout::Kind::Edit:
            return new QLineEdit(text, parent);
        case start_layout::Kind::Check:
            return new QCheckBox(text, parent);
        case start_layout::Kind::Radio:
            return new QRadioButton(text, parent);
        case start_layout::Kind::Group:
            return new QGroupBox(text, parent);
        case start_layout::Kind::Combo:
            return new QComboBox(parent);
        case start_layout::Kind::Tree:
            return new QTreeWidget(parent);
    }
    return new QWidget(parent);
}

}  // namespace

int main(int argc, char** argv) {
    const bool sameWidgets = argc > 1 && std::strcmp(argv[1], "--same-widgets") == 0;
    QApplication app(argc, argv);
    QDialog dialog;
    if (sameWidgets) {
        dialog.setWindowTitle(QString::fromUtf8(start_layout::kCaption));
        dialog.setFont(
            QFont(QString::fromUtf8(start_layout::kFontFamily), start_layout::kPointSize));
        dialog.setFixedSize(start_layout::kWidth, start_layout::kHeight);
        for (const start_layout::Control& c : start_layout::kControls) {
            Create(c, &dialog)->setGeometry(c.x, c.y, c.w, c.h);
        }
    } else {
        dialog.resize(622, 418);  // about the start window's size on screen
    }
    dialog.show();
    QTimer::singleShot(0, &dialog, [&dialog] {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::cout << "shown " << std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()
                  << std::endl;
        dialog.done(QDialog::Rejected);
        QCoreApplication::quit();
    });
    return app.exec();
}
