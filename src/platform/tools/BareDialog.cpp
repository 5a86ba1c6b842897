// The yardstick of the start-up benchmark: the least a Qt program does to show one dialog.
// Shows an empty dialog, lets its first paint happen, prints "shown <ns>" (the steady
// clock's reading at that moment) and quits, as kv4mx-pavo does with --exit-when-shown.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <chrono>
#include <iostream>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.resize(622, 418);  // about the start window's size on screen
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
