// The skinned main window on a real X server without a window manager: its rounded corners show
// what lies behind it, a drag on the title band moves it, and the close button ends the program.

#include "mainwindow/frmcolorpicker.h"
#include "mainwindow/frmcolorpicker_probe.h"
#include "skin/orvikform.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

#include <memory>

using namespace tintwell;

namespace {

constexpr QRgb kBehind = 0xFFFF00FF; // magenta, found nowhere in the frame

// A window filling the screen in one colour, under everything opened after it.
std::unique_ptr<QWidget> backdrop()
{
    auto widget = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(kBehind));
    widget->setPalette(palette);
    widget->setGeometry(QGuiApplication::primaryScreen()->geometry());
    widget->show();
    return widget;
}

// What the screen shows at a rectangle in screen coordinates.
QImage screenAt(const QRect& rect)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Paints both windows now; later requests on the same connection, such as the screen grab, see
// the result.
void paintNow(QWidget& window, QWidget& behind)
{
    behind.repaint();
    window.repaint();
    QCoreApplication::processEvents();
}

QString run(const QStringList& arguments, int timeoutMs = 20000)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill();
        tool.waitForFinished();
        return {};
    }
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

// The position of an X window on the screen, as the X server has it.
QPoint screenPosition(const QString& windowId)
{
    QPoint at(-1, -1);
    const QStringList lines =
        run({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), windowId}).split(u'\n');
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("X=")))
            at.setX(line.mid(2).toInt());
        else if (line.startsWith(QStringLiteral("Y=")))
            at.setY(line.mid(2).toInt());
    }
    return at;
}

} // namespace

class TestSkinWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(), "xdotool is needed");
    }

    void corners_showWhatLiesBehindTheWindow()
    {
        const auto behind = backdrop();
        QVERIFY(QTest::qWaitForWindowExposed(behind.get()));
        frmColorPicker window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), QSize(617, 353));
        paintNow(window, *behind);

        const QImage shown = screenAt(window.geometry());
        const QImage face = WindowProbe::OrvikForm1(window)->image();
        const int r = shown.width() - 1;
        const int b = shown.height() - 1;
        const QList<QPoint> cut{{0, 0}, {1, 0}, {0, 1},     {r, 0}, {r - 1, 0}, {r, 1},
                                {0, b}, {1, b}, {0, b - 1}, {r, b}, {r - 1, b}, {r, b - 1}};
        for (const QPoint p : cut)
            QVERIFY2(shown.pixel(p) == kBehind, qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
        // Right beside the cut the window's own frame shows.
        const QList<QPoint> kept{{2, 0}, {1, 1},     {0, 2},     {r - 2, 0}, {r - 1, 1},     {r, 2},
                                 {2, b}, {1, b - 1}, {0, b - 2}, {r - 2, b}, {r - 1, b - 1}, {r, b - 2}};
        for (const QPoint p : kept)
            QVERIFY2(shown.pixel(p) == face.pixel(p), qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
        // So does the whole title band outside the caption and the controls.
        for (int x = 2; x <= r - 2; ++x)
            QCOMPARE(shown.pixel(x, 0), face.pixel(x, 0));
    }

    void titleBandDrag_movesTheWindowByTheDrag()
    {
        const auto behind = backdrop();
        QVERIFY(QTest::qWaitForWindowExposed(behind.get()));
        frmColorPicker window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        paintNow(window, *behind);
        const QPoint start = window.pos();
        const QImage before = screenAt(window.geometry());
        QWindow* handle = window.windowHandle();
        const QPoint pressAt(150, 12);
        QVERIFY(WindowProbe::OrvikForm1(window)->LbJack()->geometry().contains(pressAt));
        const QPoint drag(60, 40);

        QTest::mousePress(handle, Qt::LeftButton, {}, pressAt);
        QCOMPARE(WindowProbe::OrvikForm1(window)->cursor().shape(), Qt::SizeAllCursor);
        QTest::mouseMove(handle, pressAt + drag);
        QCOMPARE(window.pos(), start + drag);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, pressAt); // the window has come along
        QVERIFY(!WindowProbe::OrvikForm1(window)->testAttribute(Qt::WA_SetCursor));
        QCOMPARE(window.pos(), start + drag);

        // The X server has the window at its new place, showing what it showed before.
        const QString id = QString::number(window.winId());
        QTRY_COMPARE(screenPosition(id), start + drag);
        paintNow(window, *behind);
        QCOMPARE(screenAt(QRect(start + drag, window.size())), before);
    }

    void realPointer_dragsTheWindowAndTheCloseButtonEndsTheProgram()
    {
        QProcess app;
        app.setProgram(QStringLiteral(TINTWELL_BINARY_DIR "/app/tintwell"));
        app.setProcessChannelMode(QProcess::ForwardedChannels);
        app.start();
        QVERIFY(app.waitForStarted());
        const QString id = run({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                QStringLiteral("--pid"), QString::number(app.processId())})
                               .section(u'\n', 0, 0);
        QVERIFY2(!id.isEmpty(), "the window did not appear");
        const QPoint start = screenPosition(id);
        QVERIFY(start.x() >= 0);

        // Press on the title band, drag with the real pointer, release.
        const QPoint grip = start + QPoint(150, 12);
        const QPoint drag(-120, 70);
        run({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(grip.x()),
             QString::number(grip.y()), QStringLiteral("mousedown"), QStringLiteral("1")});
        run({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(grip.x() + drag.x() / 2),
             QString::number(grip.y() + drag.y() / 2)});
        run({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(grip.x() + drag.x()),
             QString::number(grip.y() + drag.y()), QStringLiteral("mouseup"), QStringLiteral("1")});
        QTRY_COMPARE(screenPosition(id), start + drag);

        // The close glyph: 8 x 9 pixels, left at the width less 490 twips, 100 twips down.
        const QPoint glyph = start + drag + QPoint(584 + 4, 7 + 4);
        run({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(glyph.x()),
             QString::number(glyph.y()), QStringLiteral("click"), QStringLiteral("1")});
        const bool ended = app.waitForFinished(20000);
        if (!ended)
            app.kill();
        QVERIFY(ended);
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
    }
};

QTEST_MAIN(TestSkinWindow)
#include "test_skinwindow.moc"
