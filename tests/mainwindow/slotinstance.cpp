// Another running Tintwell for the memory-slot tests: the real main window, in a process of its
// own, sharing the test's settings store. Driven by lines on its standard input:
//
//   store INDEX COLOUR   shows COLOUR, right-presses slot INDEX; answers "stored" or "failed"
//                        (the notice bar showed)
//   wait INDEX COLOUR    answers "shows" once slot INDEX shows COLOUR, "timeout" after 10 s
//   notice               answers the text the notice bar shows, "none" when it is hidden
//
// Prints "ready" once the window stands; ends when its input closes.

#include "mainwindow/frmcolorpicker.h"
#include "mainwindow/frmcolorpicker_probe.h"
#include "mainwindow/noticebar.h"
#include "state/termination.h"
#include "surface/colorlabel.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTest>
#include <QTextStream>

#include <unistd.h>

namespace {

void say(const QString& line)
{
    QTextStream out(stdout);
    out << line << '\n';
    out.flush();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // As the program's own start does.
    tintwell::quitOnTermination();
    tintwell::frmColorPicker window;
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            app.quit();
            return;
        }
        pending.append(buffer, got);
        while (pending.contains('\n')) {
            const qsizetype end = pending.indexOf('\n');
            const QList<QByteArray> words = pending.left(end).split(' ');
            pending.remove(0, end + 1);
            if (words == QList<QByteArray>{"notice"}) {
                say(tintwell::WindowProbe::noticeBar(window)->isVisible()
                        ? tintwell::WindowProbe::noticeBar(window)->text()
                        : QStringLiteral("none"));
                continue;
            }
            if (words.size() != 3)
                continue;
            const int index = words.at(1).toInt();
            const tintwell::ColorValue colour = words.at(2).toInt();
            if (words.at(0) == "store") {
                window.state().setCommitted(colour);
                window.state().ShowColors(colour);
                QTest::mouseClick(tintwell::WindowProbe::lbSlot(window)[index], Qt::RightButton, {}, QPoint(5, 5));
                say(tintwell::WindowProbe::noticeBar(window)->isVisible() ? QStringLiteral("failed")
                                                                          : QStringLiteral("stored"));
            } else if (words.at(0) == "wait") {
                const bool shows = QTest::qWaitFor(
                    [&] { return tintwell::WindowProbe::lbSlot(window)[index]->BackColor() == colour; }, 10000);
                say(shows ? QStringLiteral("shows") : QStringLiteral("timeout"));
            }
        }
    });
    say(QStringLiteral("ready"));
    return app.exec();
}
