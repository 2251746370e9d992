/*
 * Checks the raster functions on a small image against pictures drawn in text. A table row pairs a
 * drawing, held as a function still waiting for its image and draw mode, with the pixels it must
 * cover and the rectangle it must report as changed. The same table serves two tests, one copying
 * the ink and one inverting, so a new row is checked in both modes. Start edges are covered and
 * end edges left out, and whatever falls outside the image is clipped.
 */
#include "surface/raster.h"

#include <QTest>

#include <functional>

using namespace tintwell;

namespace {

// The text pictures below are written for this size, 6 rows of 8 characters; changing it means
// redrawing them, since drawnAt looks up each pixel of the canvas in them.
constexpr int kWidth = 8;
constexpr int kHeight = 6;
// Opaque, because reading a pixel of an RGB32 image gives an alpha of 255 and the tests compare
// the whole value.
constexpr QRgb kInk = 0xFFFF0000u;

// Every pixel of the canvas differs from every other and from the ink, so a pixel drawn twice,
// drawn in the wrong place or taken from a neighbour shows.
QImage canvas()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            image.setPixel(x, y, qRgb(20 + 20 * x, 30 + 30 * y, 7));
    return image;
}

using Drawing = std::function<QRect(QImage&, DrawMode)>;

// The corners are captured by value, as the function runs long after the table row was built.
Drawing line(int x1, int y1, int x2, int y2)
{
    return [=](QImage& image, DrawMode mode) { return drawLine(image, x1, y1, x2, y2, kInk, mode); };
}
Drawing box(int x1, int y1, int x2, int y2)
{
    return [=](QImage& image, DrawMode mode) { return drawBox(image, x1, y1, x2, y2, kInk, mode); };
}
Drawing filledBox(int x1, int y1, int x2, int y2)
{
    return [=](QImage& image, DrawMode mode) { return fillBox(image, x1, y1, x2, y2, kInk, mode); };
}
// Unlike filledBox, this takes its corners as they come: reversed corners cover nothing instead of
// being swapped.
Drawing pixels(int x1, int y1, int x2, int y2)
{
    return [=](QImage& image, DrawMode mode) { return fillPixels(image, x1, y1, x2, y2, kInk, mode); };
}

// The pixels a drawing covers, one text row per image row: '#' drawn, '.' left alone.
using Art = QByteArrayList;

// The picture is a list of rows, so y picks the string and x the character in it.
bool drawnAt(const Art& art, int x, int y) { return art.at(y).at(x) == '#'; }

QString where(int x, int y) { return QStringLiteral("pixel %1,%2").arg(x).arg(y); }

} // namespace

// Lets the test table store a Drawing in a column and QFETCH take it out again.
Q_DECLARE_METATYPE(Drawing)

class TestRaster : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void drawing_coversExactlyItsPixels_data()
    {
        QTest::addColumn<Drawing>("drawing");
        QTest::addColumn<Art>("art");
        QTest::addColumn<QRect>("changed");

        // From 1 to 5 covers columns 1 to 4, so the changed rectangle is 4 wide. The next row
        // draws back from 5 to 1 and covers 5 to 2, which moves the rectangle to column 2.
        QTest::newRow("line right, end left out")
            << line(1, 2, 5, 2) << Art{"........", "........", ".####...", "........", "........", "........"}
            << QRect(1, 2, 4, 1);
        QTest::newRow("line left, end left out")
            << line(5, 2, 1, 2) << Art{"........", "........", "..####..", "........", "........", "........"}
            << QRect(2, 2, 4, 1);
        QTest::newRow("line down") << line(3, 0, 3, 4)
                                   << Art{"...#....", "...#....", "...#....", "...#....", "........", "........"}
                                   << QRect(3, 0, 1, 4);
        QTest::newRow("line up") << line(3, 4, 3, 0)
                                 << Art{"........", "...#....", "...#....", "...#....", "...#....", "........"}
                                 << QRect(3, 1, 1, 4);
        // Columns -2 to 2 are covered, of which 0 to 2 exist; the rectangle is clipped along with
        // the pixels.
        QTest::newRow("line clipped at the left edge")
            << line(-2, 1, 3, 1) << Art{"........", "###.....", "........", "........", "........", "........"}
            << QRect(0, 1, 3, 1);
        // When nothing is drawn the result must equal QRect() itself; another empty rectangle, say
        // at the line's start, would fail the comparison.
        QTest::newRow("line wholly outside")
            << line(-5, -1, -1, -1) << Art{"........", "........", "........", "........", "........", "........"}
            << QRect();
        QTest::newRow("line of no length")
            << line(2, 2, 2, 2) << Art{"........", "........", "........", "........", "........", "........"}
            << QRect();
        // Slanted lines report the box from start to end, the end included.
        QTest::newRow("diagonal") << line(0, 0, 4, 4)
                                  << Art{"#.......", ".#......", "..#.....", "...#....", "........", "........"}
                                  << QRect(0, 0, 5, 5);
        // The row rises by a third per column and is rounded to the nearest: column 1 gives 0.33
        // and stays in row 0, column 2 gives 0.67 and goes to row 1, column 5 gives 1.67 and goes
        // to row 2. Column 6 is the end and left out, yet the rectangle is 7 wide.
        QTest::newRow("shallow slant") << line(0, 0, 6, 2)
                                       << Art{"##......", "..###...", ".....#..", "........", "........", "........"}
                                       << QRect(0, 0, 7, 3);
        // The same steps as above with the other end missing, so the two directions differ at 0,0
        // and 6,2.
        QTest::newRow("shallow slant drawn backwards")
            << line(6, 2, 0, 0) << Art{".#......", "..###...", ".....##.", "........", "........", "........"}
            << QRect(0, 0, 7, 3);
        // Steeper than wide, so it advances by rows, with one pixel in each: row 1 is at 1.4 and
        // stays in column 1, row 2 at 1.8 goes to column 2, row 4 at 2.6 to column 3.
        QTest::newRow("steep slant") << line(1, 0, 3, 5)
                                     << Art{".#......", ".#......", "..#.....", "..#.....", "...#....", "........"}
                                     << QRect(1, 0, 3, 6);
        QTest::newRow("slant starting outside")
            << line(-2, -2, 3, 3) << Art{"#.......", ".#......", "..#.....", "........", "........", "........"}
            << QRect(0, 0, 4, 4);

        QTest::newRow("box") << box(1, 1, 5, 4)
                             << Art{"........", ".####...", ".#..#...", ".####...", "........", "........"}
                             << QRect(1, 1, 4, 3);
        QTest::newRow("box from its far corner")
            << box(5, 4, 1, 1) << Art{"........", ".####...", ".#..#...", ".####...", "........", "........"}
            << QRect(1, 1, 4, 3);
        // Left and right edge are the same column here. It must be drawn once, or inverting would
        // cancel itself out.
        QTest::newRow("box one pixel wide")
            << box(2, 1, 3, 4) << Art{"........", "..#.....", "..#.....", "..#.....", "........", "........"}
            << QRect(2, 1, 1, 3);
        QTest::newRow("box one pixel high")
            << box(1, 2, 5, 3) << Art{"........", "........", ".####...", "........", "........", "........"}
            << QRect(1, 2, 4, 1);
        QTest::newRow("box two by two") << box(6, 4, 8, 6)
                                        << Art{"........", "........", "........", "........", "......##", "......##"}
                                        << QRect(6, 4, 2, 2);
        QTest::newRow("box of no width") << box(2, 1, 2, 4)
                                         << Art{"........", "........", "........", "........", "........", "........"}
                                         << QRect();
        // The box spans -1 to 2, so its left and top edges fall outside. Clipping must not draw
        // them along the image's border instead; just the right and bottom edges show, while the
        // rectangle takes in the interior too.
        QTest::newRow("box over the top-left corner")
            << box(-1, -1, 3, 3) << Art{"..#.....", "..#.....", "###.....", "........", "........", "........"}
            << QRect(0, 0, 3, 3);

        QTest::newRow("filled box") << filledBox(1, 1, 4, 3)
                                    << Art{"........", ".###....", ".###....", "........", "........", "........"}
                                    << QRect(1, 1, 3, 2);
        QTest::newRow("filled box from its far corner")
            << filledBox(4, 3, 1, 1) << Art{"........", ".###....", ".###....", "........", "........", "........"}
            << QRect(1, 1, 3, 2);
        // Columns 6 to 9 and rows 4 to 8 are asked for, and 6 to 7 and 4 to 5 remain.
        QTest::newRow("filled box over the bottom-right corner")
            << filledBox(6, 4, 10, 9) << Art{"........", "........", "........", "........", "......##", "......##"}
            << QRect(6, 4, 2, 2);
        QTest::newRow("filled box of no height")
            << filledBox(1, 3, 5, 3) << Art{"........", "........", "........", "........", "........", "........"}
            << QRect();
        QTest::newRow("pixels with their corners reversed: nothing")
            << pixels(4, 3, 1, 1) << Art{"........", "........", "........", "........", "........", "........"}
            << QRect();
    }
    void drawing_coversExactlyItsPixels()
    {
        QFETCH(Drawing, drawing);
        QFETCH(Art, art);
        QFETCH(QRect, changed);
        const QImage before = canvas();
        QImage image = before;
        QCOMPARE(drawing(image, DrawMode::Copy), changed);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const QRgb expected = drawnAt(art, x, y) ? kInk : before.pixel(x, y);
                QVERIFY2(image.pixel(x, y) == expected, qPrintable(where(x, y)));
                // Checked in this direction alone, because the rectangle may hold pixels that were
                // not drawn, such as a box's interior or the surroundings of a slanted line.
                if (drawnAt(art, x, y))
                    QVERIFY2(changed.contains(x, y), qPrintable(where(x, y)));
            }
        }
    }

    // Qt Test finds the rows by the slot's name, so the shared table needs this second name.
    void invertedDrawing_complementsEachPixelOnceAndAgainRestores_data() { drawing_coversExactlyItsPixels_data(); }
    void invertedDrawing_complementsEachPixelOnceAndAgainRestores()
    {
        QFETCH(Drawing, drawing);
        QFETCH(Art, art);
        QFETCH(QRect, changed);
        const QImage before = canvas();
        QImage image = before;
        QCOMPARE(drawing(image, DrawMode::Invert), changed);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // A pixel drawn twice (a box's corner) would come back to what it was.
                const QRgb expected = drawnAt(art, x, y) ? before.pixel(x, y) ^ 0x00FFFFFFu : before.pixel(x, y);
                QVERIFY2(image.pixel(x, y) == expected, qPrintable(where(x, y)));
            }
        }
        // Inverting is its own inverse, so the same drawing again must bring back the whole image.
        drawing(image, DrawMode::Invert);
        QCOMPARE(image, before);
    }

    void drawing_detachesASharedImage()
    {
        const QImage before = canvas();
        QImage image = before; // shares its pixels with before until written
        // The first write has to give image its own pixels. The end corner is left out, so kWidth
        // and kHeight as corner still fill up to 7,5, which the line does not reach and which
        // therefore keeps the ink.
        fillBox(image, 0, 0, kWidth, kHeight, kInk, DrawMode::Copy);
        drawLine(image, 0, 0, 5, 3, 0xFF00FF00u, DrawMode::Copy);
        // Compared with a newly built canvas, since before is the very image that a missing detach
        // would have changed.
        QCOMPARE(before, canvas());
        QCOMPARE(image.pixel(7, 5), kInk);
        QCOMPARE(image.pixel(0, 0), 0xFF00FF00u);
    }
};

// QImage needs no window system, so the tests run with a plain QCoreApplication and without a
// display.
QTEST_GUILESS_MAIN(TestRaster)
#include "test_raster.moc"
