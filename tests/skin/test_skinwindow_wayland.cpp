// The skinned main window on a Wayland compositor (a private headless sway): its rounded corners
// show the desktop behind them, exactly where the X11 region cuts the window away, and every
// other pixel stays the window's own after any repaint, at the session's scale.

#include "support/waylandsession.h"

#include "mainwindow/frmcolorpicker.h"
#include "mainwindow/frmcolorpicker_probe.h"
#include "skin/orvikform.h"
#include "surface/picturesurface.h"

#include <QPixmap>
#include <QScrollBar>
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

    void partialRepaint_leavesTheFramesOfTheSurfacesOpaque_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("a new colour shown") << QStringLiteral("bar");
        QTest::newRow("the palette's mark moved") << QStringLiteral("mark");
        QTest::newRow("the hue strip's mark moved") << QStringLiteral("hue");
    }

    // A repaint of a few pixels of a surface leaves its sunken frame on the screen as the window
    // paints it, never the desktop through the translucent window.
    void partialRepaint_leavesTheFramesOfTheSurfacesOpaque()
    {
        QFETCH(QString, change);
        frmColorPicker window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        std::optional<QRect> shownAt;
        QTRY_VERIFY((shownAt = wayland::windowRect(window.windowTitle())).has_value());
        const std::vector<wayland::Output> outputs = wayland::outputs();
        QVERIFY(!outputs.empty());
        const int scale = outputs.front().scale;
        const QRgb desktop = wayland::backgroundColour();
        const struct
        {
            const char* name;
            PictureSurface* surface;
        } surfaces[] = {{"colour field", WindowProbe::lbColor(window)},
                        {"palette", WindowProbe::pcMain(window)},
                        {"hue strip", WindowProbe::pcVertical(window)}};
        for (const auto& [name, surface] : surfaces)
            QVERIFY2(surface->frameWidth() > 0, name);
        const auto placeOf = [&](const QWidget* widget) {
            return QRect(shownAt->topLeft() + widget->mapTo(&window, QPoint(0, 0)), widget->size());
        };
        // The first mismatch between what the screen shows of a surface's frame and what the
        // window paints there; empty when they agree.
        const auto frameMismatch = [&] {
            for (const auto& [name, surface] : surfaces) {
                const QImage painted = surface->grab().toImage().convertToFormat(QImage::Format_RGB32);
                const QImage shown = wayland::grabScreen(placeOf(surface), scale);
                if (shown.isNull() || shown.size() != painted.size())
                    return QStringLiteral("%1: the screen was not read at %2 device pixels a pixel")
                        .arg(QLatin1String(name))
                        .arg(scale);
                const int width = surface->frameWidth() * scale;
                for (int y = 0; y < shown.height(); ++y) {
                    for (int x = 0; x < shown.width(); ++x) {
                        const bool inFrame =
                            x < width || y < width || x >= shown.width() - width || y >= shown.height() - width;
                        if (inFrame && (shown.pixel(x, y) != painted.pixel(x, y) || shown.pixel(x, y) == desktop))
                            return QStringLiteral("%1 at device pixel %2,%3: the screen shows %4, the frame is %5")
                                .arg(QLatin1String(name))
                                .arg(x)
                                .arg(y)
                                .arg(shown.pixel(x, y), 8, 16)
                                .arg(painted.pixel(x, y), 8, 16);
                    }
                }
            }
            return QString();
        };
        QString mismatch;
        QVERIFY2(QTest::qWaitFor([&] { return (mismatch = frameMismatch()).isEmpty(); }), qPrintable(mismatch));

        // The change repaints only part of a surface, through the real pointer where a person
        // would click.
        QScrollBar* red = WindowProbe::scColor(window)[0];
        const ColorValue before = window.state().committed();
        if (change == QStringLiteral("bar")) {
            red->setValue(red->value() < 128 ? 200 : 50);
        } else {
            const PictureSurface* target =
                change == QStringLiteral("mark") ? WindowProbe::pcMain(window) : WindowProbe::pcVertical(window);
            const QRect place = placeOf(target);
            QVERIFY(m_pointer.clickAt(place.topLeft() + QPoint(place.width() / 3, place.height() / 3)));
            QVERIFY(m_pointer.moveAway());
        }
        QTRY_VERIFY(window.state().committed() != before);
        QVERIFY2(QTest::qWaitFor([&] { return (mismatch = frameMismatch()).isEmpty(); }), qPrintable(mismatch));
    }

private:
    wayland::VirtualPointer m_pointer;
};

QTEST_MAIN(TestSkinWindowWayland)
#include "test_skinwindow_wayland.moc"
