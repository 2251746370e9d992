// The overlay's surface: which snapshot pixel lies under a pointer position at each device pixel
// ratio, what Point reads back, how the snapshot is drawn, and the mouse reports in twips.

#include "screenpick/screenapi.h"
#include "screenpick/snapshotsurface.h"
#include "surface/picturesurface.h"

#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <cmath>

using namespace tintwell;

namespace {

// A different colour for every pixel of a bitmap up to 4096 x 4096.
QRgb patternAt(int x, int y) { return qRgb(x % 256, y % 256, (x / 256) * 16 + y / 256); }

// The size is in device pixels. The ratio is a tag set once the pixels are written, so a 300 x 200
// bitmap at 1.5 still holds 300 x 200 pixels but is drawn 200 logical pixels wide.
QImage patternBitmap(QSize size, qreal ratio)
{
    QImage bitmap(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            bitmap.setPixel(x, y, patternAt(x, y));
    bitmap.setDevicePixelRatio(ratio);
    return bitmap;
}

} // namespace

// Qt Test runs a slot ending in _data first and then calls the slot of the same name once for each
// row it added, so the two must agree on column names and types.
class SnapshotSurfaceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pixelAt_data();
    void pixelAt();
    void pixelAt_everyReportedDevicePositionIsItsOwnPixel_data();
    void pixelAt_everyReportedDevicePositionIsItsOwnPixel();
    void point_readsTheSnapshotPixelUnderEveryDevicePosition_data();
    void point_readsTheSnapshotPixelUnderEveryDevicePosition();
    void point_givesMinusOneOutsideAndBlackPastTheSnapshot();
    void sharedSnapshot_eachSurfaceShowsItsMonitorsPart();
    void paint_drawsTheSnapshotPixelForPixel_data();
    void paint_drawsTheSnapshotPixelForPixel();
    void mouse_reportsButtonsShiftAndTwips();
    void picture_isReleasedWhenReplacedOrWithTheSurface();
};

// Positions are logical pixels, not twips. The expected pixel is the position times the ratio,
// rounded down: 10.75 at ratio 2 is 21.5, so pixel 21. Rounding towards zero would be wrong left
// of and above the origin, where -2.5 has to give -3 and not -2.
void SnapshotSurfaceTest::pixelAt_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QPoint>("pixel");

    QTest::newRow("1: origin") << 0.0 << 0.0 << 1.0 << QPoint(0, 0);
    QTest::newRow("1: inside the first pixel") << 0.999 << 0.5 << 1.0 << QPoint(0, 0);
    QTest::newRow("1: next pixel's edge") << 1.0 << 1.0 << 1.0 << QPoint(1, 1);
    QTest::newRow("1: far corner") << 1919.75 << 1079.5 << 1.0 << QPoint(1919, 1079);
    QTest::newRow("1: just left of the origin") << -0.01 << 0.0 << 1.0 << QPoint(-1, 0);
    QTest::newRow("1: above the origin") << 3.0 << -2.5 << 1.0 << QPoint(3, -3);
    QTest::newRow("2: half a logical pixel is a device pixel") << 0.5 << 0.0 << 2.0 << QPoint(1, 0);
    QTest::newRow("2: just before it") << 0.49 << 0.49 << 2.0 << QPoint(0, 0);
    QTest::newRow("2: whole positions") << 10.0 << 20.0 << 2.0 << QPoint(20, 40);
    QTest::newRow("2: three quarters") << 10.75 << 20.25 << 2.0 << QPoint(21, 40);
    QTest::newRow("2: far corner") << 959.5 << 539.75 << 2.0 << QPoint(1919, 1079);
    QTest::newRow("1.5: a third") << 1.0 / 3 << 1.0 / 3 << 1.5 << QPoint(0, 0);
    // 2.0 / 3 is stored slightly below two thirds, yet it stands for the edge of pixel 1 and must
    // not fall back to pixel 0. The row for 0.66 limits the tolerance from the other side: 0.66 *
    // 1.5 is 0.99 and stays pixel 0.
    QTest::newRow("1.5: two thirds, rounded below the edge") << 2.0 / 3 << 2.0 / 3 << 1.5 << QPoint(1, 1);
    QTest::newRow("1.5: four thirds") << 4.0 / 3 << 4.0 / 3 << 1.5 << QPoint(2, 2);
    QTest::newRow("1.5: clearly before an edge") << 0.66 << 1.33 << 1.5 << QPoint(0, 1);
    QTest::newRow("1.5: far corner") << 1279.5 << 719.5 << 1.5 << QPoint(1919, 1079);
    QTest::newRow("1.5: negative") << -1.0 / 3 << -0.1 << 1.5 << QPoint(-1, -1);
    // Twice 1e12 does not fit an int, and converting such a double to int is undefined in C++, so
    // the result is expected to stop at the ends of the int range.
    QTest::newRow("huge stays in range") << 1e12 << -1e12 << 2.0
                                         << QPoint(std::numeric_limits<int>::max(), std::numeric_limits<int>::min());
}

void SnapshotSurfaceTest::pixelAt()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, ratio);
    QFETCH(QPoint, pixel);
    QCOMPARE(snapshotPixelAt(QPointF(x, y), ratio), pixel);
}

void SnapshotSurfaceTest::pixelAt_everyReportedDevicePositionIsItsOwnPixel_data()
{
    QTest::addColumn<double>("ratio");
    for (const double ratio : {1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0})
        QTest::addRow("%g", ratio) << ratio;
}

// Takes 8000 device positions along the diagonal and asks for the pixel in three ways: at its
// edge, at its edge after the trip through twips, and at its middle. At ratio 1.25, device
// position 3 is logical 2.4 at the edge and 2.8 in the middle, and both must read as 3.
void SnapshotSurfaceTest::pixelAt_everyReportedDevicePositionIsItsOwnPixel()
{
    QFETCH(double, ratio);
    // The pointer arrives as a whole device position divided by the ratio, and through the
    // overlay's handlers also multiplied into twips and back.
    for (int device = 0; device < 8000; ++device) {
        const double logical = device / ratio;
        // Multiplying and dividing again looks pointless, but the two extra roundings can leave
        // the value a trace below the edge, which a plain rounding down would turn into the pixel
        // before.
        const double throughTwips = (logical * kTwipsPerPixel) / kTwipsPerPixel;
        const double inside = (device + 0.5) / ratio;
        const QPoint expected(device, device);
        if (snapshotPixelAt(QPointF(logical, logical), ratio) != expected
            || snapshotPixelAt(QPointF(throughTwips, throughTwips), ratio) != expected
            || snapshotPixelAt(QPointF(inside, inside), ratio) != expected)
            QFAIL(qPrintable(QStringLiteral("device position %1 misread").arg(device)));
    }
}

// The logical size covers the whole 300 x 200 bitmap at each ratio. At 1.5 its 200 rows take
// 133.33 logical pixels, so the height is rounded up to 134. The paint test uses these rows too.
void SnapshotSurfaceTest::point_readsTheSnapshotPixelUnderEveryDevicePosition_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QSize>("logicalSize");
    QTest::newRow("1") << 1.0 << QSize(300, 200);
    QTest::newRow("1.5") << 1.5 << QSize(200, 134);
    QTest::newRow("2") << 2.0 << QSize(150, 100);
}

void SnapshotSurfaceTest::point_readsTheSnapshotPixelUnderEveryDevicePosition()
{
    QFETCH(double, ratio);
    QFETCH(QSize, logicalSize);
    const QSize device(300, 200);
    SnapshotSurface surface;
    surface.resize(logicalSize);
    surface.setPicture(ScreenAPI::CreateBitmapPicture(patternBitmap(device, ratio)));
    for (int y = 0; y < device.height(); ++y) {
        for (int x = 0; x < device.width(); ++x) {
            // Point takes twips, 15 to a logical pixel, so the device column is divided by the
            // ratio first. At ratio 1.5, column 1 lies at 10 twips and column 2 at 20.
            const double twipsX = x / ratio * kTwipsPerPixel;
            const double twipsY = y / ratio * kTwipsPerPixel;
            const ColorValue expected = fromRgb(patternAt(x, y));
            if (surface.Point(twipsX, twipsY) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel %1, %2 misread").arg(x).arg(y)));
        }
    }
}

// Tells three answers apart: kNoColor with no picture or outside the surface, kBlack on the
// surface but past the snapshot, and otherwise the snapshot's own colour.
void SnapshotSurfaceTest::point_givesMinusOneOutsideAndBlackPastTheSnapshot()
{
    SnapshotSurface surface;
    surface.resize(40, 30);
    QCOMPARE(surface.Point(15, 15), kNoColor); // nothing shown yet

    // Half as wide and a third as high as the surface, which leaves a part of the surface that the
    // snapshot doesn't reach.
    QImage bitmap(20, 10, QImage::Format_RGB32);
    bitmap.fill(qRgb(10, 20, 30));
    surface.setPicture(ScreenAPI::CreateBitmapPicture(bitmap));
    const ColorValue shown = rgb(10, 20, 30);
    QCOMPARE(surface.Point(0, 0), shown);
    // The last whole twip of the last pixel: 19 * 15 + 14 is 299 across and 9 * 15 + 14 is 149
    // down. One twip more, at 300 or 150, is already past the snapshot.
    QCOMPARE(surface.Point(19 * 15 + 14, 9 * 15 + 14), shown);
    QCOMPARE(surface.Point(20 * 15, 0), kBlack);
    QCOMPARE(surface.Point(0, 10 * 15), kBlack);
    QCOMPARE(surface.Point(39 * 15 + 14, 29 * 15 + 14), kBlack);
    // The surface's near edges belong to it and its far edges do not: 0 is inside, 600 twips
    // across is outside. The -0.01 catches a conversion that cuts the fraction off and so lands on
    // 0.
    QCOMPARE(surface.Point(-1, 0), kNoColor);
    QCOMPARE(surface.Point(0, -0.01), kNoColor);
    QCOMPARE(surface.Point(40 * 15, 0), kNoColor);
    QCOMPARE(surface.Point(0, 30 * 15), kNoColor);

    // Once its pick has ended and the picture is released, the surface shows no colour: a late
    // pointer event cannot hand on black.
    surface.setPicture(nullptr);
    QCOMPARE(surface.Point(15, 15), kNoColor);
}

void SnapshotSurfaceTest::sharedSnapshot_eachSurfaceShowsItsMonitorsPart()
{
    // A desktop of two monitors side by side, 20 x 10 device pixels each, at ratio 2.
    const QImage bitmap = patternBitmap(QSize(40, 10), 2);
    const SharedSnapshot snapshot(ScreenAPI::CreateBitmapPicture(bitmap));
    // Counted after the shared picture exists, so a surface that made its own copy would raise the
    // count.
    const int before = ScreenAPI::BitmapPicture::liveCount();
    {
        SnapshotSurface left;
        SnapshotSurface right;
        left.resize(10, 5);
        right.resize(10, 5);
        left.setSnapshot(snapshot, QPoint(0, 0));
        // The second argument is the device pixel of the snapshot that lies at the surface's
        // top-left corner. Logical 9.5 at ratio 2 is device column 19, and with the offset of 20
        // it reads snapshot column 39.
        right.setSnapshot(snapshot, QPoint(20, 0));
        QCOMPARE(ScreenAPI::BitmapPicture::liveCount(), before); // shared, not copied
        QCOMPARE(left.Point(0, 0), fromRgb(patternAt(0, 0)));
        QCOMPARE(right.Point(0, 0), fromRgb(patternAt(20, 0)));
        QCOMPARE(right.Point(9.5 * 15, 4.5 * 15), fromRgb(patternAt(39, 9)));
        // The result counts from the snapshot's corner, not the surface's: 3.5 * 2 + 20 is 27.
        QCOMPARE(right.pixelAt(QPointF(3.5, 1)), QPoint(27, 2));

        QImage drawn(QSize(20, 10), QImage::Format_RGB32);
        drawn.setDevicePixelRatio(2);
        right.render(&drawn);
        QCOMPARE(drawn.convertToFormat(QImage::Format_RGB32), bitmap.copy(20, 0, 20, 10));
    }
    // The block above has destroyed both surfaces, so the test's own handle must be the last one
    // left.
    QCOMPARE(snapshot.use_count(), 1);
}

void SnapshotSurfaceTest::paint_drawsTheSnapshotPixelForPixel_data()
{
    point_readsTheSnapshotPixelUnderEveryDevicePosition_data();
}

void SnapshotSurfaceTest::paint_drawsTheSnapshotPixelForPixel()
{
    QFETCH(double, ratio);
    QFETCH(QSize, logicalSize);
    const QImage bitmap = patternBitmap(QSize(300, 200), ratio);
    SnapshotSurface surface;
    // Two logical pixels wider and higher than the snapshot, to see what lies past it.
    surface.resize(logicalSize + QSize(2, 2));
    surface.setPicture(ScreenAPI::CreateBitmapPicture(bitmap));

    // At ratio 1.5 the surface is 202 x 136 logical pixels, which makes a target of 303 x 204
    // device pixels: 3 columns and 4 rows past the snapshot.
    const QSize deviceSize = (QSizeF(surface.size()) * ratio).toSize();
    QImage target(deviceSize, QImage::Format_RGB32);
    // White occurs neither in this part of the pattern nor past the snapshot, so a pixel the
    // surface leaves unpainted shows up as a mismatch.
    target.fill(Qt::white);
    target.setDevicePixelRatio(ratio);
    surface.render(&target);

    for (int y = 0; y < deviceSize.height(); ++y) {
        for (int x = 0; x < deviceSize.width(); ++x) {
            const bool onSnapshot = x < bitmap.width() && y < bitmap.height();
            const QRgb expected = onSnapshot ? patternAt(x, y) : qRgb(0, 0, 0);
            if (target.pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("device pixel %1, %2 is %3, not %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(target.pixel(x, y), 0, 16)
                                     .arg(expected, 0, 16)));
        }
    }
}

void SnapshotSurfaceTest::mouse_reportsButtonsShiftAndTwips()
{
    // Placed away from its window's corner, with events as the window system hands them over.
    QWidget holder;
    holder.resize(200, 160);
    auto* surface = new SnapshotSurface(&holder);
    surface->setGeometry(10, 20, 100, 80);
    holder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&holder));
    QWindow* window = holder.windowHandle();
    QSignalSpy moves(surface, &SnapshotSurface::mouseMove);
    QSignalSpy presses(surface, &SnapshotSurface::mouseDown);

    // The event is sent to the window, and the surface sits at (10, 20) in it. The pointer is thus
    // at (7, 9) on the surface, which is 105 and 135 twips.
    QTest::mouseMove(window, QPoint(17, 29));
    QCOMPARE(moves.size(), 1); // reported with no button held
    const auto moved = moves.at(0).at(0).value<MouseArgs>();
    QCOMPARE(moved.x, 105.0);
    QCOMPARE(moved.y, 135.0);
    QCOMPARE(moved.button, 0);

    // On the surface this is (30, 40), or 450 and 600 twips. Two modifiers are held to show that
    // their masks are combined.
    QTest::mousePress(window, Qt::RightButton, Qt::ShiftModifier | Qt::AltModifier, QPoint(40, 60));
    QCOMPARE(presses.size(), 1);
    const auto pressed = presses.at(0).at(0).value<MouseArgs>();
    QCOMPARE(pressed.button, kRightButton);
    QCOMPARE(pressed.shift, kShiftMask | kAltMask);
    QCOMPARE(pressed.x, 450.0);
    QCOMPARE(pressed.y, 600.0);
    QTest::mouseRelease(window, Qt::RightButton, Qt::ShiftModifier | Qt::AltModifier, QPoint(40, 60));
}

void SnapshotSurfaceTest::picture_isReleasedWhenReplacedOrWithTheSurface()
{
    // The count covers the whole process, so the checks compare with this starting value and not
    // with zero.
    const int before = ScreenAPI::BitmapPicture::liveCount();
    QImage bitmap(8, 8, QImage::Format_RGB32);
    bitmap.fill(Qt::red);
    {
        SnapshotSurface surface;
        surface.setPicture(ScreenAPI::CreateBitmapPicture(bitmap));
        QCOMPARE(ScreenAPI::BitmapPicture::liveCount(), before + 1);
        // The count stays at one more than before, which holds only if the replaced picture is
        // released as the new one comes in.
        surface.setPicture(ScreenAPI::CreateBitmapPicture(bitmap));
        QCOMPARE(ScreenAPI::BitmapPicture::liveCount(), before + 1);
        surface.setPicture(nullptr);
        QCOMPARE(ScreenAPI::BitmapPicture::liveCount(), before);
        QVERIFY(!surface.Picture());
        // Left in place on purpose, so that the end of the block shows the surface's destructor
        // releasing it.
        surface.setPicture(ScreenAPI::CreateBitmapPicture(bitmap));
        QCOMPARE(ScreenAPI::BitmapPicture::liveCount(), before + 1);
    }
    QCOMPARE(ScreenAPI::BitmapPicture::liveCount(), before);
}

QTEST_MAIN(SnapshotSurfaceTest)
#include "test_snapshotsurface.moc"
