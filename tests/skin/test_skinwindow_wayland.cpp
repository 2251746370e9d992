// The skinned main window on a Wayland compositor (a private headless sway): its rounded corners
// show the desktop behind them, exactly where the X11 region cuts the window away.

#include "support/waylandsession.h"

#include "mainwindow/frmcolorpicker.h"
#include "mainwindow/frmcolorpicker_probe.h"
#include "skin/orvikform.h"

#include <QTest>

using namespace tintwell;
using namespace tintwell::testing;

class TestSkinWindowWayland : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        const QString problem = wayland::sessionProblem();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY2(m_pointer.start(), qPrintable(m_pointer.errors())); // and out of the way
    }

    void corners_showTheDesktopWhereTheRegionCutsThemAway()
    {
        frmColorPicker window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.testAttribute(Qt::WA_TranslucentBackground));
        std::optional<QRect> shownAt;
        QTRY_VERIFY((shownAt = wayland::windowRect(window.windowTitle())).has_value());
        QCOMPARE(shownAt->size(), window.size());

        // The window's pixels: the region's inside shows the face, its outside the desktop.
        const QRegion region = OrvikForm::targetRegion(window.width() * double(kTwipsPerPixel),
                                                       window.height() * double(kTwipsPerPixel), 5);
        const QImage face = WindowProbe::OrvikForm1(window)->image();
        const QRgb desktop = wayland::backgroundColour();
        QImage shown;
        const auto corner = [&](int x, int y) { return shown.pixel(x, y); };
        // The compositor shows the frame once the window has painted it.
        QTRY_VERIFY((shown = wayland::grabScreen(*shownAt)).pixel(2, 0) == face.pixel(2, 0));
        QCOMPARE(shown.size(), window.size());
        const int r = shown.width() - 1;
        const int b = shown.height() - 1;
        int cut = 0;
        for (const QPoint origin : {QPoint(0, 0), QPoint(r - 4, 0), QPoint(0, b - 4), QPoint(r - 4, b - 4)}) {
            for (int y = origin.y(); y < origin.y() + 5; ++y) {
                for (int x = origin.x(); x < origin.x() + 5; ++x) {
                    const QRgb expected = region.contains(QPoint(x, y)) ? face.pixel(x, y) : desktop;
                    QVERIFY2(corner(x, y) == expected, qPrintable(QStringLiteral("%1,%2: %3 instead of %4")
                                                                      .arg(x)
                                                                      .arg(y)
                                                                      .arg(corner(x, y), 8, 16)
                                                                      .arg(expected, 8, 16)));
                    cut += !region.contains(QPoint(x, y));
                }
            }
        }
        QCOMPARE(cut, 12); // three pixels in each corner
        // The whole title band and the sides show the face, opaque.
        for (int x = 2; x <= r - 2; ++x)
            QCOMPARE(shown.pixel(x, 0), face.pixel(x, 0));
        for (int y = 2; y <= b - 2; ++y) {
            QCOMPARE(shown.pixel(0, y), face.pixel(0, y));
            QCOMPARE(shown.pixel(r, y), face.pixel(r, y));
        }
    }

private:
    wayland::VirtualPointer m_pointer;
};

QTEST_MAIN(TestSkinWindowWayland)
#include "test_skinwindow_wayland.moc"
