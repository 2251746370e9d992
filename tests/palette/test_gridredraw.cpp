// A grid drawn again while the panel still holds the grid's last drawing rewrites only what
// changes; the panel must then hold exactly what a drawing on a fresh panel gives.

#include "colormodel/colortables.h"
#include "palette/grids.h"
#include "panelfixture.h"
#include "surface/picturesurface.h"

#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

using namespace tintwell;
using namespace tintwell::fixture;

namespace {

// Selects both the drawing function and the colour table in draw(), so a test row needs only this
// one value to run against either grid.
enum class Grid { Standard, Web };

// The last drawing of each grid, as the window keeps them for its palette panel; a test that
// draws on two panels hands both the same memos.
struct Memos
{
    // Each grid has a memo of its own, so drawing one leaves the other's memo describing a picture
    // that may since have been covered. otherGridInBetween_isReplacedWhole depends on this.
    GridMemo standard;
    GridMemo web;
};

void draw(PictureSurface& panel, Grid grid, ColorValue mark, Memos& memos)
{
    // Built on the first call and kept for the whole run, so repeated web drawings differ only in
    // panel, mark and memo.
    static const std::vector<ColorValue> web = webColours();
    if (grid == Grid::Standard)
        drawStandardGrid(panel, kStandardColors, mark, memos.standard);
    else
        drawWebGrid(panel, web, mark, memos.web);
}

// What a drawing for mark on a fresh panel leaves.
QImage freshDrawing(Grid grid, ColorValue mark)
{
    // A new panel with empty memos has no earlier drawing to build on, so the result can serve as
    // the expected image for a redraw.
    auto panel = makePanel();
    Memos memos;
    draw(*panel, grid, mark, memos);
    return panel->image();
}

constexpr ColorValue kWhiteCells = 0xFFFFFF; // nine cells of the standard grid
// A ColorValue holds red in its low byte, so 0xFFFF00 is blue 255, green 255 and red 0.
constexpr ColorValue kAqua = 0xFFFF00;       // "aqua" and "cyan", two cells of the web grid

} // namespace

// Needed for Grid to be a test data column and to be fetched with QFETCH. The macro specialises a
// Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Grid)

class TestGridRedraw : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The rows named for nine cells and two cells mean what they say only while the tables
        // hold these duplicates. A changed table fails here first.
        QCOMPARE(std::count(kStandardColors.begin(), kStandardColors.end(), kWhiteCells), 9);
        const std::vector<ColorValue> web = webColours();
        QCOMPARE(std::count(web.begin(), web.end(), kAqua), 2);
    }

    void markMoved_showsWhatAFreshDrawingShows_data()
    {
        QTest::addColumn<Grid>("grid");
        QTest::addColumn<QList<ColorValue>>("marks");
        // Entries 4 and 5 are neighbours: at 14 cells a column they are rows 4 and 5 of column 0.
        // Moving the mark between them therefore tests the edge where a restored outline meets a
        // new one.
        const ColorValue first = kStandardColors[4], second = kStandardColors[5];
        const ColorValue webFirst = kWebColors[10].value, webSecond = kWebColors[11].value;
        QTest::newRow("standard: none, then a cell") << Grid::Standard << QList<ColorValue>{kNoColor, first};
        QTest::newRow("standard: one cell, then another") << Grid::Standard << QList<ColorValue>{first, second};
        QTest::newRow("standard: a cell, then none") << Grid::Standard << QList<ColorValue>{first, kNoColor};
        QTest::newRow("standard: the same cell again") << Grid::Standard << QList<ColorValue>{first, first};
        QTest::newRow("standard: nine cells, then one") << Grid::Standard << QList<ColorValue>{kWhiteCells, first};
        QTest::newRow("standard: one, then nine cells") << Grid::Standard << QList<ColorValue>{first, kWhiteCells};
        // The old mark has to be taken away although no cell takes the new one.
        QTest::newRow("standard: no grid colour") << Grid::Standard << QList<ColorValue>{first, 0x123456};
        // One memo carries through all six drawings, so an error left by one step can still
        // surface in a later one.
        QTest::newRow("standard: a walk")
            << Grid::Standard << QList<ColorValue>{kNoColor, first, second, kWhiteCells, first, kNoColor};
        QTest::newRow("web: none, then a cell") << Grid::Web << QList<ColorValue>{kNoColor, webFirst};
        QTest::newRow("web: one cell, then another") << Grid::Web << QList<ColorValue>{webFirst, webSecond};
        QTest::newRow("web: two cells, then none") << Grid::Web << QList<ColorValue>{kAqua, kNoColor};
        QTest::newRow("web: a walk") << Grid::Web << QList<ColorValue>{webFirst, kAqua, webSecond, webSecond, kNoColor};
    }

    void markMoved_showsWhatAFreshDrawingShows()
    {
        // Declared outside the loop on purpose: the first mark is drawn with empty memos, and
        // later ones build on the drawing before them.
        Memos memos;
        QFETCH(Grid, grid);
        QFETCH(QList<ColorValue>, marks);
        auto panel = makePanel();
        for (ColorValue mark : marks) {
            // The position is moved off the origin before each drawing, so the zeros checked below
            // must come from that drawing, even when the mark repeats and no cell changes.
            panel->CurrentX = 17;
            panel->CurrentY = 9;
            draw(*panel, grid, mark, memos);
            QCOMPARE(panel->image(), freshDrawing(grid, mark));
            QCOMPARE(panel->CurrentX, 0.0);
            QCOMPARE(panel->CurrentY, 0.0);
        }
    }

    void drawingInBetween_isErasedByTheNextGrid_data()
    {
        QTest::addColumn<Grid>("grid");
        // The number picks the case of the switch in the test; 4 lands in its default branch.
        QTest::addColumn<int>("between");
        for (Grid grid : {Grid::Standard, Grid::Web}) {
            const char* name = grid == Grid::Standard ? "standard" : "web";
            QTest::addRow("%s: a line", name) << grid << 0;
            QTest::addRow("%s: a box outline", name) << grid << 1;
            QTest::addRow("%s: a new background", name) << grid << 2;
            QTest::addRow("%s: a picture", name) << grid << 3;
            QTest::addRow("%s: erased", name) << grid << 4;
        }
    }

    void drawingInBetween_isErasedByTheNextGrid()
    {
        Memos memos;
        QFETCH(Grid, grid);
        QFETCH(int, between);
        const ColorValue mark = grid == Grid::Standard ? kStandardColors[4] : kWebColors[10].value;
        auto panel = makePanel();
        // The reference receives the new background or picture too, because these lie under a grid
        // and still show in the web grid's last four cells. The line, the box and the erasing are
        // not repeated on it, since the next grid must leave no trace of them.
        auto reference = makePanel();
        draw(*panel, grid, mark, memos);
        switch (between) {
        case 0: panel->Line(3, 250, 250, 3, 0x00FF00); break;
        case 1: panel->Box(5, 5, 200, 100, 0x00FF00); break;
        case 2:
            panel->setBackColor(0x0000FF);
            reference->setBackColor(0x0000FF);
            break;
        case 3: {
            QImage picture(256, 256, QImage::Format_RGB32);
            picture.fill(0x808000);
            panel->setPicture(picture);
            reference->setPicture(picture);
            break;
        }
        default: panel->Cls(); break;
        }
        // The same mark: nothing of the grid moved, yet what was drawn over it must go.
        draw(*panel, grid, mark, memos);
        // The memos were last used for the other panel, so this drawing must also come out whole
        // on a panel that has no grid yet.
        draw(*reference, grid, mark, memos);
        QCOMPARE(panel->image(), reference->image());
    }

    void invertMode_drawsTheWholeGridAgain()
    {
        Memos memos;
        auto panel = makePanel();
        draw(*panel, Grid::Standard, kStandardColors[4], memos);
        panel->setDrawMode(DrawMode::Invert);
        draw(*panel, Grid::Standard, kStandardColors[5], memos);

        // The expected image is a first drawing in the same mode, so the cells and the mark of the
        // earlier copy mode drawing may not show through.
        auto reference = makePanel();
        reference->setDrawMode(DrawMode::Invert);
        draw(*reference, Grid::Standard, kStandardColors[5], memos);
        QCOMPARE(panel->image(), reference->image());

        // Back in copy mode, a drawing starts from what the inverting one left.
        panel->setDrawMode(DrawMode::Copy);
        draw(*panel, Grid::Standard, kStandardColors[6], memos);
        QCOMPARE(panel->image(), freshDrawing(Grid::Standard, kStandardColors[6]));
    }

    void twoPanels_eachShowsItsOwnDrawing()
    {
        Memos memos;
        auto one = makePanel();
        auto two = makePanel();
        draw(*one, Grid::Standard, kStandardColors[4], memos);
        draw(*two, Grid::Standard, kStandardColors[4], memos);
        // Only the second panel gets the line, so the two differ by more than their marks. With
        // the memos shared and the drawings alternating, each redraw follows one on the other
        // panel. Taking that one for its own would leave the old mark or this line behind.
        two->Line(0, 0, 255, 255, 0x00FF00);
        draw(*one, Grid::Standard, kStandardColors[5], memos);
        draw(*two, Grid::Standard, kStandardColors[5], memos);
        QCOMPARE(one->image(), freshDrawing(Grid::Standard, kStandardColors[5]));
        QCOMPARE(two->image(), freshDrawing(Grid::Standard, kStandardColors[5]));
    }

    void otherGridInBetween_isReplacedWhole()
    {
        Memos memos;
        auto panel = makePanel();
        draw(*panel, Grid::Standard, kStandardColors[4], memos);
        // This covers the standard grid while its memo still records the drawing marked with entry
        // 4. Moving only the mark afterwards would put a few standard outlines on top of the web
        // grid.
        draw(*panel, Grid::Web, kAqua, memos);
        draw(*panel, Grid::Standard, kStandardColors[5], memos);
        QCOMPARE(panel->image(), freshDrawing(Grid::Standard, kStandardColors[5]));
        // The reverse case is stricter: the web grid does not paint its last four cells, so the
        // standard cells there have to be cleared as well.
        draw(*panel, Grid::Web, kNoColor, memos);
        QCOMPARE(panel->image(), freshDrawing(Grid::Web, kNoColor));
    }

    void resizedPanel_getsAWholeDrawing()
    {
        Memos memos;
        auto panel = makePanel();
        draw(*panel, Grid::Web, kAqua, memos);
        // The last web drawing was made for a panel of another size, so none of its cells can be
        // kept.
        panel->resize(200, 180);
        draw(*panel, Grid::Web, kNoColor, memos);

        auto reference = std::make_unique<PictureSurface>();
        reference->resize(200, 180);
        // The background must equal that of the fixture's panel, because it shows through the last
        // four cells of the web grid and is part of the comparison.
        reference->setBackColor(0x010203);
        draw(*reference, Grid::Web, kNoColor, memos);
        QCOMPARE(panel->image(), reference->image());
    }
};

QTEST_MAIN(TestGridRedraw)
#include "test_gridredraw.moc"
