/*
 * Draws the standard grid, the web grid and the hue strip in memory and reads single pixels back
 * at places worked out here from the cell number. Standard cells run down columns of 14, web cells
 * along rows of 12. A cell's fill is read at its centre and its outline at its top-left corner.
 * The grid tests start from a new panel and an empty memo, so they check whole drawings and not
 * redraws.
 */
#include "colormodel/colortables.h"
#include "palette/grids.h"
#include "palette/huestrip.h"
#include "panelfixture.h"
#include "surface/picturesurface.h"

#include <QTest>

#include <cmath>
#include <vector>

using namespace tintwell;
using namespace tintwell::fixture;

namespace {

// Cells may have fractional sizes, so the half cell is added before scaling. With cells 256 / 12
// wide and high, column 2 of row 0 gives 53.3 and 10.7, cut to (53, 10), well inside the outline.
QPoint cellCentre(int column, int row, double w, double h)
{
    return QPoint(static_cast<int>((column + 0.5) * w), static_cast<int>((row + 0.5) * h));
}

// Edges are rounded to the nearest pixel, not cut: column 2 at 256 / 12 starts at 42.67, which is
// pixel 43. Cutting would give 42, a pixel of the cell before.
QPoint cellCorner(int column, int row, double w, double h)
{
    return QPoint(static_cast<int>(std::lround(column * w)), static_cast<int>(std::lround(row * h)));
}

} // namespace

class TestGrids : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void standardGrid_drawsColumnByColumnWithBlackOutlines()
    {
        auto panel = makePanel();
        GridMemo memo;
        drawStandardGrid(*panel, kStandardColors, kNoColor, memo);
        const double w = 256.0 / 16, h = 256.0 / 14;
        for (int k = 0; k < kStandardPaletteCount; ++k) {
            // Cell 15, for example, is column 1, row 1, with its centre at (24, 27) and its corner
            // at (16, 18).
            const int column = k / 14, row = k % 14;
            const QPoint centre = cellCentre(column, row, w, h);
            QCOMPARE(panel->Point(centre.x(), centre.y()), kStandardColors[k]);
            const QPoint corner = cellCorner(column, row, w, h);
            QCOMPARE(panel->Point(corner.x(), corner.y()), kBlack);
        }
    }

    void standardGrid_marksEveryCellOfTheMarkInWhite()
    {
        auto panel = makePanel();
        GridMemo memo;
        drawStandardGrid(*panel, kStandardColors, kWhite, memo); // white stands in nine cells
        const double w = 256.0 / 16, h = 256.0 / 14;
        int white = 0;
        for (int k = 0; k < kStandardPaletteCount; ++k) {
            const QPoint corner = cellCorner(k / 14, k % 14, w, h);
            // An unmarked cell next to a marked one must still have a black corner, so a white
            // outline may not spill over into its neighbour.
            const ColorValue outline = panel->Point(corner.x(), corner.y());
            QCOMPARE(outline, kStandardColors[k] == kWhite ? kWhite : kBlack);
            white += outline == kWhite ? 1 : 0;
        }
        QCOMPARE(white, 9);
    }

    void grids_tileThePanelWithoutGaps()
    {
        for (const bool web : {false, true}) {
            auto panel = makePanel(); // a background of no grid colour: any gap would show it
            GridMemo memo;
            if (web)
                drawWebGrid(*panel, webColours(), kNoColor, memo);
            else
                drawStandardGrid(*panel, kStandardColors, kNoColor, memo);
            // The twelfth web row has only eight cells, so the check stops after eleven full rows:
            // 11 * 256 / 12 is 234.67, rounded to 235.
            const int drawnHeight = web ? static_cast<int>(std::lround(11 * 256.0 / 12)) : 256;
            for (int y = 0; y < drawnHeight; ++y)
                for (int x = 0; x < 256; ++x)
                    QVERIFY2(panel->Point(x, y) != kPanelBackground, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }

    void webGrid_drawsRowByRowAndLeavesTheLastFourCells()
    {
        auto panel = makePanel();
        // Scaled to the panel's size, the picture has the same coordinates as the panel, so one
        // point can be looked up in both.
        panel->setPicture(hueStripImage().scaled(256, 256));
        const std::vector<ColorValue> colours = webColours();
        GridMemo memo;
        drawWebGrid(*panel, colours, colours[2], memo); // aqua
        const double w = 256.0 / 12, h = w;
        for (int k = 0; k < kWebColorCount; ++k) {
            const QPoint centre = cellCentre(k % 12, k / 12, w, h);
            QCOMPARE(panel->Point(centre.x(), centre.y()), colours[k]);
        }
        const QPoint aqua = cellCorner(2, 0, w, h);
        QCOMPARE(panel->Point(aqua.x(), aqua.y()), kWhite);
        // Entry 20 is column 8, row 1, with its corner at (171, 21).
        const QPoint cyan = cellCorner(20 % 12, 20 / 12, w, h);
        QCOMPARE(panel->Point(cyan.x(), cyan.y()), kWhite); // the same colour marks both
        // Row 11, columns 8 to 11: the picture under the grid shows through.
        for (int column = 8; column < 12; ++column) {
            // The centre for column 8 is (181, 245).
            const QPoint centre = cellCentre(column, 11, w, h);
            QCOMPARE(panel->Point(centre.x(), centre.y()), fromRgb(panel->Picture().pixel(centre)));
        }
    }

    void hueStrip_rowsByValue_data()
    {
        // The colour runs from red through magenta, blue, cyan, green and yellow back to red, by
        // about six levels a row: row 41 has blue 41 * 6 = 246. Row 42 expects 253, not 252, so
        // these rows pin the exact rounding around the turns.
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("red");
        QTest::addColumn<int>("green");
        QTest::addColumn<int>("blue");
        QTest::newRow("0") << 0 << 255 << 0 << 0;
        QTest::newRow("41") << 41 << 255 << 0 << 246;
        QTest::newRow("42") << 42 << 255 << 0 << 253;
        QTest::newRow("43") << 43 << 252 << 0 << 255;
        QTest::newRow("85") << 85 << 0 << 0 << 255;
        QTest::newRow("128") << 128 << 0 << 255 << 252;
        QTest::newRow("170") << 170 << 0 << 255 << 0;
        QTest::newRow("212") << 212 << 252 << 255 << 0;
        QTest::newRow("255") << 255 << 255 << 0 << 0;
    }
    void hueStrip_rowsByValue()
    {
        QFETCH(int, row);
        QFETCH(int, red);
        QFETCH(int, green);
        QFETCH(int, blue);
        const QImage strip = hueStripImage();
        QCOMPARE(strip.size(), QSize(19, 256));
        for (int x = 0; x < 19; ++x)
            QCOMPARE(strip.pixel(x, row), qRgb(red, green, blue));
    }
};

QTEST_MAIN(TestGrids)
#include "test_grids.moc"
