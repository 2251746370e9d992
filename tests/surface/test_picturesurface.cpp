/*
 * Drives a PictureSurface through its drawing calls, its colours and draw mode and simulated mouse
 * presses, and checks the outcome by reading single pixels back with Point or by comparing the
 * whole image. The surface tests start from a fresh surface out of makeSurface, so what one draws
 * cannot reach the next; the pointer test works on process-wide state instead and has to put it
 * back. Positions are in the surface's scale and count from inside the border. Colours are plain
 * integers with blue in the high byte and red in the low one, the reverse of a QRgb.
 */
#include "surface/picturesurface.h"
#include "surface/screen.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using namespace tintwell;

namespace {

// A surface of 20 x 10 inner pixels inside its 2-pixel sunken border.
std::unique_ptr<PictureSurface> makeSurface(ScaleMode scale = ScaleMode::Pixels)
{
    auto surface = std::make_unique<PictureSurface>(nullptr, scale);
    surface->resize(24, 14);
    return surface;
}

// Smaller than the surface, so a test can see the picture and the background beside it. The
// colours alternate with x + y: 0,0 is even and gets qRgb(200, 100, 50), 1,0 is odd and gets
// qRgb(10, 20, 30), so a shift of one pixel sideways shows.
QImage checkerPicture()
{
    QImage picture(4, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            picture.setPixel(x, y, (x + y) % 2 ? qRgb(10, 20, 30) : qRgb(200, 100, 50));
    return picture;
}

} // namespace

// A slot whose name ends in _data is not a test of its own: it fills the table for the slot named
// before the suffix, which Qt Test then runs once per row.
class TestPictureSurface : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void point_givesMinusOneOutsideTheInnerArea_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<int>("expected");
        QTest::newRow("inside top-left") << 0.0 << 0.0 << 255;
        QTest::newRow("inside bottom-right") << 19.0 << 9.0 << 255;
        // A fraction belongs to the pixel it starts in: 19.9 is still column 19 and 9.9 still row
        // 9.
        QTest::newRow("fraction inside") << 19.9 << 9.9 << 255;
        // Cutting off the fraction would turn -0.5 into column 0, so the range has to be judged
        // before or by rounding down.
        QTest::newRow("left of it") << -0.5 << 0.0 << -1;
        QTest::newRow("right of it") << 20.0 << 0.0 << -1;
        QTest::newRow("below it") << 0.0 << 10.0 << -1;
        QTest::newRow("far away") << 1e9 << -1e9 << -1;
    }
    void point_givesMinusOneOutsideTheInnerArea()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(int, expected);
        auto surface = makeSurface();
        QCOMPARE(surface->ScaleWidth(), 20.0);
        QCOMPARE(surface->ScaleHeight(), 10.0);
        surface->setBackColor(255);
        QCOMPARE(surface->Point(x, y), expected);
    }

    void point_readsTwipsInATwipsScale()
    {
        auto surface = makeSurface(ScaleMode::Twips);
        QCOMPARE(surface->ScaleWidth(), 300.0);
        surface->setBackColor(0);
        // 20 inner pixels are 300 twips wide, so a pixel is 15 twips. The box from 15 to 30
        // therefore fills pixel 1,1 alone: 29 still falls in it, while 30 is already pixel 2.
        surface->FilledBox(15, 15, 30, 30, 0x123456);
        QCOMPARE(surface->Point(15, 15), 0x123456);
        QCOMPARE(surface->Point(29, 29), 0x123456);
        QCOMPARE(surface->Point(30, 15), 0);
        QCOMPARE(surface->Point(299, 149), 0);
        QCOMPARE(surface->Point(300, 0), -1);
    }

    void cls_keepsTheAssignedPictureAndErasesDrawing()
    {
        auto surface = makeSurface();
        surface->setBackColor(0x00FF00);
        surface->setPicture(checkerPicture());
        surface->FilledBox(0, 0, 20, 10, 0x0000FF);
        // Moved off zero first, so that the zero found afterwards can only come from Cls.
        surface->CurrentX = 5;
        surface->Cls();
        QCOMPARE(surface->CurrentX, 0.0);
        QCOMPARE(surface->Point(0, 0), fromRgb(qRgb(200, 100, 50)));
        QCOMPARE(surface->Point(1, 0), fromRgb(qRgb(10, 20, 30)));
        QCOMPARE(surface->Point(4, 0), 0x00FF00); // beyond the picture: the background
    }

    void backColor_repaintsAndErasesDrawing()
    {
        auto surface = makeSurface();
        surface->FilledBox(0, 0, 20, 10, 0x0000FF);
        surface->setBackColor(0xABCDEF);
        // The box had covered the whole inner area, so the new colour must show over drawn pixels
        // too, not just where the old background was bare.
        for (int x = 0; x < 20; ++x)
            QCOMPARE(surface->Point(x, 5), 0xABCDEF);
    }

    void invertTwice_restoresEveryPixel()
    {
        auto surface = makeSurface();
        surface->setPicture(checkerPicture());
        surface->Line(0, 3, 20, 3, 0x112233);
        const QImage before = surface->image();
        surface->setDrawMode(DrawMode::Invert);
        // Each shape is repeated with its points in the same order. A line leaves out its end, so
        // undoing this one from 19,9 to 0,0 would leave both end pixels inverted.
        surface->Line(0, 0, 19, 9);
        surface->Line(0, 0, 19, 9);
        surface->FilledBox(2, 2, 10, 8, 0);
        surface->FilledBox(2, 2, 10, 8, 0);
        surface->Box(1, 1, 15, 9, 0);
        surface->Box(1, 1, 15, 9, 0);
        QCOMPARE(surface->image(), before);
    }

    void invert_complementsAndIgnoresTheColour()
    {
        auto surface = makeSurface();
        surface->setBackColor(0x102030);
        surface->setDrawMode(DrawMode::Invert);
        surface->Line(0, 4, 20, 4, 0x00FF00);
        // Each channel is subtracted from 255, which gives 0xEFDFCF here; the colour passed to
        // Line plays no part.
        QCOMPARE(surface->Point(7, 4), 0xFFFFFF - 0x102030);
        QCOMPARE(surface->Point(7, 5), 0x102030);
    }

    void line_leavesOutItsEndPoint_data()
    {
        QTest::addColumn<QLine>("line");
        QTest::addColumn<QList<QPoint>>("drawn");
        QTest::addColumn<QList<QPoint>>("untouched");
        // The rows come in opposite directions because the pixel left out depends on the
        // direction: from 3,1 to 3,5 covers rows 1 to 4, from 3,5 to 3,1 covers rows 5 to 2.
        QTest::newRow("down") << QLine(3, 1, 3, 5) << QList<QPoint>{{3, 1}, {3, 4}} << QList<QPoint>{{3, 5}, {3, 0}};
        QTest::newRow("up") << QLine(3, 5, 3, 1) << QList<QPoint>{{3, 5}, {3, 2}} << QList<QPoint>{{3, 1}, {3, 6}};
        QTest::newRow("right") << QLine(2, 4, 6, 4) << QList<QPoint>{{2, 4}, {5, 4}} << QList<QPoint>{{6, 4}};
        QTest::newRow("left") << QLine(6, 4, 2, 4) << QList<QPoint>{{6, 4}, {3, 4}} << QList<QPoint>{{2, 4}};
        QTest::newRow("diagonal") << QLine(0, 0, 4, 4) << QList<QPoint>{{0, 0}, {3, 3}} << QList<QPoint>{{4, 4}};
        // Start and end are the same pixel, and leaving out the end leaves nothing to draw.
        QTest::newRow("a point") << QLine(2, 2, 2, 2) << QList<QPoint>{} << QList<QPoint>{{2, 2}};
    }
    void line_leavesOutItsEndPoint()
    {
        QFETCH(QLine, line);
        QFETCH(QList<QPoint>, drawn);
        QFETCH(QList<QPoint>, untouched);
        auto surface = makeSurface();
        surface->setBackColor(0);
        surface->setForeColor(0xFFFFFF);
        // Without a colour argument the line takes the fore colour set above.
        surface->Line(line.x1(), line.y1(), line.x2(), line.y2());
        for (const QPoint& p : drawn)
            QCOMPARE(surface->Point(p.x(), p.y()), 0xFFFFFF);
        for (const QPoint& p : untouched)
            QCOMPARE(surface->Point(p.x(), p.y()), 0);
    }

    void boxes_tileWithoutGapsOrOverlap()
    {
        auto surface = makeSurface();
        surface->setBackColor(0);
        // Three boxes with fractional shared edges cover the width exactly once.
        const double w = 20.0 / 3;
        // Neighbours compute their shared edge with the same expression, so both get the same
        // value (about 6.67 and 13.33) and must round it to the same column.
        for (int c = 0; c < 3; ++c)
            surface->FilledBox(c * w, 0, (c + 1) * w, 10, 0x010000 * (c + 1));
        // Inverting the same boxes once more tells the faults apart from a good tiling: a column
        // in a gap keeps its old value, and one covered by two boxes is inverted twice and comes
        // back to it. Neither matches a colour accepted below. Which box owns a column is left
        // open, as that depends on the rounding of the edges.
        surface->setDrawMode(DrawMode::Invert);
        for (int c = 0; c < 3; ++c)
            surface->FilledBox(c * w, 0, (c + 1) * w, 10, 0);
        for (int x = 0; x < 20; ++x) {
            const int colour = surface->Point(x, 5);
            QVERIFY2(colour == 0xFFFFFF - 0x010000 || colour == 0xFFFFFF - 0x020000 || colour == 0xFFFFFF - 0x030000,
                     qPrintable(QString::number(x)));
        }
    }

    void box_outlinesTheFilledBoxEdges()
    {
        auto surface = makeSurface();
        surface->setBackColor(0);
        surface->Box(2, 2, 8, 6, 0xFFFFFF);
        // The far corner 8,6 is left out, so the outline runs along columns 2 and 7 and rows 2 and
        // 5. The second list holds a pixel of the interior and the ones just past the edges.
        for (const QPoint p : {QPoint(2, 2), QPoint(7, 2), QPoint(2, 5), QPoint(7, 5), QPoint(4, 2), QPoint(7, 4)})
            QCOMPARE(surface->Point(p.x(), p.y()), 0xFFFFFF);
        for (const QPoint p : {QPoint(4, 4), QPoint(8, 2), QPoint(2, 6), QPoint(1, 1)})
            QCOMPARE(surface->Point(p.x(), p.y()), 0);
    }

    void print_drawsInTheForeColourWhateverTheDrawMode()
    {
        auto surface = makeSurface();
        // Gives 100 x 40 inner pixels, since text 20 pixels high would not fit the usual 10 rows.
        surface->resize(104, 44);
        surface->setBackColor(0xFFFFFF);
        surface->setForeColor(0);
        surface->setDrawMode(DrawMode::Invert);
        surface->font().setPixelSize(20);
        surface->Print(8);
        int dark = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 100; ++x)
                dark += surface->Point(x, y) == 0 ? 1 : 0;
        QVERIFY(dark > 10); // black text, not inverted white
        QVERIFY(surface->CurrentY > 0);
    }

    void paintPicture_stretchesTheSourceRectangle()
    {
        auto surface = makeSurface();
        surface->setBackColor(0);
        QImage source(2, 1, QImage::Format_RGB32);
        source.setPixel(0, 0, qRgb(255, 0, 0));
        source.setPixel(1, 0, qRgb(0, 0, 255));
        // The target is 8 x 4 pixels at 4,2, the source the single blue pixel at 1,0. Stretched,
        // it fills columns 4 to 11 and rows 2 to 5, and reads back as 0xFF0000 because blue is the
        // high byte.
        surface->PaintPicture(source, 4, 2, 8, 4, 1, 0, 1, 1);
        QCOMPARE(surface->Point(4, 2), 0xFF0000);
        QCOMPARE(surface->Point(11, 5), 0xFF0000);
        QCOMPARE(surface->Point(12, 5), 0);
    }

    void mouse_isReportedInTheSurfacesScaleWithButtonAndShiftBits()
    {
        auto surface = makeSurface(ScaleMode::Twips);
        QSignalSpy downs(surface.get(), &PictureSurface::mouseDown);
        surface->show();
        // Positions given to QTest count from the widget's corner, border included: 5,4 is inner
        // pixel 3,2, reported as 45 and 30 twips.
        QTest::mousePress(surface.get(), Qt::RightButton, Qt::ShiftModifier | Qt::AltModifier, QPoint(5, 4));
        QTest::mouseRelease(surface.get(), Qt::RightButton, {}, QPoint(5, 4));
        QTest::mousePress(surface.get(), Qt::MiddleButton, Qt::ControlModifier, QPoint(3, 2));
        // Column 1 and row 1 lie within the 2-pixel border, so no signal may follow and the count
        // stays at two.
        QTest::mousePress(surface.get(), Qt::LeftButton, {}, QPoint(1, 1)); // on the border
        QCOMPARE(downs.size(), 2);
        const auto first = downs.at(0).at(0).value<MouseArgs>();
        QCOMPARE(first.button, kRightButton);
        QCOMPARE(first.shift, kShiftMask | kAltMask);
        QCOMPARE(first.x, 45.0); // 3 inner pixels
        QCOMPARE(first.y, 30.0);
        const auto second = downs.at(1).at(0).value<MouseArgs>();
        QCOMPARE(second.button, kMiddleButton);
        QCOMPARE(second.shift, kCtrlMask);
    }

    void busyPointer_isSetOnceAndRestored()
    {
        Screen::setMousePointer(Screen::kBusyPointer);
        // Qt stacks override cursors, so a second push would survive the single return to normal
        // below and leave the wait cursor on.
        Screen::setMousePointer(Screen::kBusyPointer);
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        Screen::setMousePointer(Screen::kNormalPointer);
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(Screen::MousePointer(), Screen::kNormalPointer);
    }
};

// Lets a QVariant carry MouseArgs, which is how the signal spy's recorded argument is unpacked
// above.
Q_DECLARE_METATYPE(tintwell::MouseArgs)

QTEST_MAIN(TestPictureSurface)
#include "test_picturesurface.moc"
