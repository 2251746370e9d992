// The palette panel, its views, the hue strip and the shade square, through the real widgets.

#include "windowprobe.h"

#include "palette/blendbar.h"
#include "palette/huestrip.h"
#include "palette/shadesquare.h"
#include "surface/screen.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

using namespace tintwell;
using namespace tintwell::probe;

namespace {

// Cell centres come in the panel's own drawing coordinates while mouse events need widget
// positions, so grid points in this file's events pass through here first.
QPoint panelPoint(const frmColorPicker& window, QPointF inner)
{
    return at(*WindowProbe::pcMain(window), inner.x(), inner.y());
}

// Hidden and System are included so that dot files and links whose target is missing are listed
// too. Folders are not listed, and the names come back sorted, so two listings can be compared
// directly. The listing covers the whole temporary folder, so a file another process adds between
// two calls also counts as a difference.
QStringList temporaryFiles() { return QDir(QDir::tempPath()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

} // namespace

// Each test builds its own frmColorPicker, reaches its widgets through WindowProbe, sends them
// events and reads back the text boxes, the committed colour or the panel's pixels. A function
// ending in _data fills the table for the test of the same name, so its column names and types
// must match the QFETCH lines there. The temporary folder is shared by the tests and their rows,
// and what one leaves there is still present for the next.
class TestPalettePanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void press_showsTheCellsColourWithoutShiftAndBlendsWithShiftAlone_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("blends");
        QTest::newRow("none") << 0 << false;
        QTest::newRow("ctrl") << int(Qt::ControlModifier) << false;
        // Shift is down in this row and still no blend is expected, so a handler that only looked
        // for the Shift bit would fail here. The modifiers must equal Shift exactly.
        QTest::newRow("ctrl+shift") << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
        QTest::newRow("shift") << int(Qt::ShiftModifier) << true;
    }
    void press_showsTheCellsColourWithoutShiftAndBlendsWithShiftAlone()
    {
        QFETCH(int, modifiers);
        QFETCH(bool, blends);
        frmColorPicker window;
        // Gives the blend a known starting colour that differs from the cell pressed. Without it a
        // blend and a plain colour could not be told apart.
        commit(window, rgb(255, 0, 0));
        const int k = 1; // entry 2: red 204, green 102, blue 0
        QTest::mousePress(WindowProbe::pcMain(window), Qt::LeftButton, Qt::KeyboardModifiers(modifiers),
                          panelPoint(window, standardCentre(window, k)));
        QVERIFY(WindowProbe::PaletteDragging(window));
        // The colour is shown and committed on the press already; the release further down only
        // ends the drag.
        QCOMPARE(shown(window), kStandardColors[k]);
        QCOMPARE(window.state().committed(), kStandardColors[k]);
        // Compared with the expected flag instead of merely verified, so the rows without a blend
        // also prove that none is shown.
        QCOMPARE(showsBlend(window, rgb(255, 0, 0), kStandardColors[k]), blends);
        QTest::mouseRelease(WindowProbe::pcMain(window), Qt::LeftButton, Qt::KeyboardModifiers(modifiers),
                            panelPoint(window, standardCentre(window, k)));
        QVERIFY(!WindowProbe::PaletteDragging(window));
    }

    void pressOnAnOutline_takesTheOutlinesColour()
    {
        frmColorPicker window;
        // The standard grid has 16 columns, so one column's width is a sixteenth of the panel's
        // scale width. Rounded, it is the x of the line between the first two cells, and y 5 keeps
        // the point away from the corner where lines cross.
        const double w = WindowProbe::pcMain(window)->ScaleWidth() / 16;
        QTest::mouseClick(WindowProbe::pcMain(window), Qt::LeftButton, {},
                          panelPoint(window, QPointF(std::lround(w), 5)));
        QCOMPARE(shown(window), kBlack);
    }

    // The right button drags here, while the modifier test above presses with the left one, so
    // both buttons are covered.
    void drag_showsEachCellUnderThePointerAndNothingBeyondTheEdge()
    {
        frmColorPicker window;
        QTest::mousePress(WindowProbe::pcMain(window), Qt::RightButton, {},
                          panelPoint(window, standardCentre(window, 0)));
        for (const int k : {15, 40, 223}) {
            // A move is caused by no button, so NoButton comes first and the held right button
            // goes in the set of pressed ones. Alt is held as well and must not change the plain
            // colour shown.
            QMouseEvent move(QEvent::MouseMove, panelPoint(window, standardCentre(window, k)),
                             WindowProbe::pcMain(window)->mapToGlobal(panelPoint(window, standardCentre(window, k))),
                             Qt::NoButton, Qt::RightButton, Qt::AltModifier);
            // sendEvent delivers the move before it returns, so the next line can compare without
            // waiting.
            QCoreApplication::sendEvent(WindowProbe::pcMain(window), &move);
            QCOMPARE(shown(window), kStandardColors[k]);
        }
        // Holds the texts of the last cell dragged over, entry 223, which must survive the move
        // outside, the release outside and the hover afterwards.
        const QStringList before = texts(window);
        // An x of -40 lies left of the panel. The button is still held, so the drag is still on
        // and only the position can keep the colour from changing.
        QMouseEvent outside(QEvent::MouseMove, QPointF(-40, 300),
                            WindowProbe::pcMain(window)->mapToGlobal(QPointF(-40, 300)), Qt::NoButton, Qt::RightButton,
                            {});
        QCoreApplication::sendEvent(WindowProbe::pcMain(window), &outside);
        QCOMPARE(texts(window), before);
        // The release also happens outside the panel: it has to end the drag there, yet take no
        // colour.
        QTest::mouseRelease(WindowProbe::pcMain(window), Qt::RightButton, {}, QPoint(-40, 300));
        QVERIFY(!WindowProbe::PaletteDragging(window));
        QCOMPARE(texts(window), before);

        // Without a press, moves show nothing.
        QMouseEvent hover(QEvent::MouseMove, panelPoint(window, standardCentre(window, 5)),
                          WindowProbe::pcMain(window)->mapToGlobal(panelPoint(window, standardCentre(window, 5))),
                          Qt::NoButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(WindowProbe::pcMain(window), &hover);
        QCOMPARE(texts(window), before);
    }

    void hueStripRelease_takesTheRowsColour_data()
    {
        // The strip runs from red at the top through magenta, blue, cyan, green and yellow back to
        // red. A third of 255 is row 85, pure blue, and two thirds is row 170, pure green. The
        // sixths between fall on half rows, 42.5, 127.5 and 212.5, so rows 42, 128 and 212 miss
        // the pure mixed colour and one channel stays at 253 or 252.
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("colour");
        QTest::newRow("0") << 0 << rgb(255, 0, 0);
        QTest::newRow("42") << 42 << rgb(255, 0, 253);
        QTest::newRow("85") << 85 << rgb(0, 0, 255);
        QTest::newRow("128") << 128 << rgb(0, 255, 252);
        QTest::newRow("170") << 170 << rgb(0, 255, 0);
        QTest::newRow("212") << 212 << rgb(252, 255, 0);
        QTest::newRow("255") << 255 << rgb(255, 0, 0);
    }
    void hueStripRelease_takesTheRowsColour()
    {
        QFETCH(int, row);
        QFETCH(int, colour);
        frmColorPicker window;
        QCOMPARE(WindowProbe::pcVertical(window)->ScaleWidth(), 18.0); // the strip's last column is hidden
        QTest::mouseClick(WindowProbe::pcVertical(window), Qt::LeftButton, {},
                          at(*WindowProbe::pcVertical(window), 9, row));
        QCOMPARE(shown(window), colour);
    }

    void hueStripRelease_runsNoEventLoopOfItsOwn()
    {
        // What was queued before the release runs after it, from the window's own event loop:
        // the handler does not run the queue itself in the middle of the refresh.
        frmColorPicker window;
        bool queuedRan = false;
        QMetaObject::invokeMethod(
            &window, [&queuedRan] { queuedRan = true; }, Qt::QueuedConnection);
        // The click reaches the widget directly and not through the event loop, so the queued call
        // can only have run by the next line if the release handler processed events itself.
        QTest::mouseClick(WindowProbe::pcVertical(window), Qt::LeftButton, {},
                          at(*WindowProbe::pcVertical(window), 9, 170));
        QVERIFY(!queuedRan);
        QCOMPARE(shown(window), rgb(0, 255, 0));
        // Polling runs the event loop, which lets the queued call through; the colour must be the
        // same afterwards.
        QTRY_VERIFY(queuedRan);
        QCOMPARE(shown(window), rgb(0, 255, 0));
    }

    // Ctrl alone tells the two rules apart: over the panel it shows the plain colour, over the
    // strip it blends. The blend concerns only what is shown, as the committed colour is still the
    // pure blue of row 85.
    void hueStripReleaseWithAnyModifier_blends()
    {
        frmColorPicker window;
        commit(window, kWhite);
        QTest::mouseClick(WindowProbe::pcVertical(window), Qt::LeftButton, Qt::ControlModifier,
                          at(*WindowProbe::pcVertical(window), 5, 85));
        QVERIFY(showsBlend(window, kWhite, rgb(0, 0, 255)));
        QCOMPARE(window.state().committed(), rgb(0, 0, 255));
    }

    void shadeView_rendersTheCurrentColourAndLeavesNoFile()
    {
        frmColorPicker window;
        commit(window, rgb(255, 128, 0));
        const QStringList before = temporaryFiles();
        WindowProbe::opPal(window)[0]->click();
        // The square's corners set its axes: white at the top left, the full colour at the top
        // right and black at the bottom right. Column 128, row 64 then checks the mixing in
        // between.
        QCOMPARE(WindowProbe::pcMain(window)->Point(0, 0), kWhite);
        QCOMPARE(WindowProbe::pcMain(window)->Point(255, 0), rgb(255, 128, 0));
        QCOMPARE(WindowProbe::pcMain(window)->Point(255, 255), kBlack);
        // Each channel of (255, 128, 0) is worked out separately for column 128, row 64. In the
        // green call the first 128 is the channel and the second the column. fromRgb is needed
        // because qRgb keeps red in the high byte and a ColorValue keeps it in the low one.
        QCOMPARE(WindowProbe::pcMain(window)->Point(128, 64),
                 fromRgb(qRgb(shadeChannel(255, 128, 64), shadeChannel(128, 128, 64), shadeChannel(0, 128, 64))));
        QCOMPARE(temporaryFiles(), before);
        QCOMPARE(Screen::MousePointer(), Screen::kNormalPointer);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void shadeView_aStripReleaseRendersTheHueTakenAndAPanelPressPicksFromIt()
    {
        frmColorPicker window;
        WindowProbe::opPal(window)[0]->click();
        // Committed after the shade view is open, so the square rendered next could wrongly come
        // from this darker blue or from its blend with green. The top right corner shows which
        // colour was used.
        commit(window, rgb(0, 0, 204));
        QTest::mouseClick(WindowProbe::pcVertical(window), Qt::LeftButton, Qt::ShiftModifier,
                          at(*WindowProbe::pcVertical(window), 5, 170));
        QCOMPARE(WindowProbe::pcMain(window)->Point(255, 0), rgb(0, 255, 0)); // the hue taken, green
        QTest::mouseClick(WindowProbe::pcMain(window), Qt::LeftButton, {}, at(*WindowProbe::pcMain(window), 200, 10));
        // The pixel is read after the click, so this holds only while picking leaves the square
        // unchanged at that point.
        QCOMPARE(shown(window), WindowProbe::pcMain(window)->Point(200, 10));
    }

    void shadePicture_staysUnderTheGrids()
    {
        frmColorPicker window;
        commit(window, rgb(0, 0, 255));
        WindowProbe::opPal(window)[0]->click();
        // A copy of the picture as the shade view leaves it, kept to compare with after the grids
        // are drawn.
        const QImage square = WindowProbe::pcMain(window)->Picture();
        WindowProbe::opPal(window)[2]->click();
        const double w = WindowProbe::pcMain(window)->ScaleWidth() / 12;
        // The middle of column 10 and row 11, counted from zero, in a grid 12 columns wide. That
        // grid draws nothing there, so the square beneath must show through.
        const QPoint undrawn(static_cast<int>(10.5 * w), static_cast<int>(11.5 * w));
        QCOMPARE(WindowProbe::pcMain(window)->Point(undrawn.x(), undrawn.y()), fromRgb(square.pixel(undrawn)));
        WindowProbe::opPal(window)[1]->click();
        QCOMPARE(WindowProbe::pcMain(window)->Picture(), square);
    }

    void unwritableTemporaryFolder_leavesThePanelAndThePointer()
    {
        frmColorPicker window;
        // Taken before the failing call, so that any partial drawing would show as a difference.
        const QImage grid = WindowProbe::pcMain(window)->image();
        // A regular file where the temporary folder should be.
        const QString blocked = QDir::tempPath() + QStringLiteral("/not-a-folder");
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QByteArray saved = qgetenv("TMPDIR");
        // Qt reads TMPDIR each time it is asked for the temporary path. With a regular file in
        // that place no file can be created below it.
        qputenv("TMPDIR", blocked.toLocal8Bit());
        QVERIFY(!WindowProbe::ShowGradientPalette(window, rgb(1, 2, 3)));
        // Restored before the last call, which has to succeed in the same window after the
        // failure.
        qputenv("TMPDIR", saved);
        QCOMPARE(WindowProbe::pcMain(window)->image(), grid);
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(WindowProbe::ShowGradientPalette(window, rgb(1, 2, 3))); // and works again once it can
    }

    void plantedFilesAndLinks_areNeverFollowedOrOverwritten_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("links to a file") << u"link"_s;
        QTest::newRow("links to no file yet") << u"dangling"_s;
        QTest::newRow("regular files") << u"file"_s;
        QTest::newRow("folders") << u"folder"_s;
    }
    void plantedFilesAndLinks_areNeverFollowedOrOverwritten()
    {
        QFETCH(QString, kind);
        frmColorPicker window;
        const QString folder = QDir::tempPath();
        // What an earlier row planted goes first (links themselves, never their targets).
        const QFileInfoList earlier =
            QDir(folder).entryInfoList({QStringLiteral("tintwell-shade-*"), QStringLiteral("precious.txt")},
                                       QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        // isDir() follows links, so isSymLink() is asked as well: a link is removed by itself, and
        // only a real folder is emptied recursively. The names have to be free again, or link()
        // and mkdir() would fail for the next row.
        for (const QFileInfo& entry : earlier)
            QVERIFY(entry.isDir() && !entry.isSymLink() ? QDir(entry.filePath()).removeRecursively()
                                                        : QFile::remove(entry.filePath()));
        const QString target = folder + QStringLiteral("/precious.txt");
        // The test never creates this file, so finding it at the end would mean that something was
        // written through one of the dangling links.
        const QString notYet = folder + QStringLiteral("/not-yet.txt");
        QFile precious(target);
        QVERIFY(precious.open(QIODevice::WriteOnly));
        precious.write("keep me");
        precious.close();
        // Entries under names the program might choose, the bare pattern among them.
        QStringList planted{folder + QStringLiteral("/tintwell-shade-XXXXXX.bmp"),
                            folder + QStringLiteral("/tintwell-shade-.bmp")};
        // Pads the number to six digits, the length of the XXXXXX pattern: 7 gives
        // tintwell-shade-000007.bmp.
        for (int i = 0; i < 50; ++i)
            planted << folder + QStringLiteral("/tintwell-shade-%1.bmp").arg(i, 6, 10, QLatin1Char('0'));
        for (const QString& name : std::as_const(planted)) {
            if (kind == u"link") {
                QVERIFY(QFile::link(target, name));
            } else if (kind == u"dangling") {
                QVERIFY(QFile::link(notYet, name));
            } else if (kind == u"folder") {
                QVERIFY(QDir().mkdir(name));
            } else {
                QFile file(name);
                QVERIFY(file.open(QIODevice::WriteOnly));
                // Each file holds its own path, so the check at the end notices one that was
                // overwritten or replaced by another.
                file.write(name.toUtf8());
            }
        }
        // Listed after planting, so the planted files and links belong to the expected state and
        // only something added or removed shows. Planted folders are not in this listing and are
        // checked one by one below.
        const QStringList before = temporaryFiles();

        for (const ColorValue colour : {rgb(9, 99, 199), rgb(255, 0, 0), kBlack})
            QVERIFY(WindowProbe::ShowGradientPalette(window, colour));
        // Black was the last colour rendered, after red, so a black top right corner shows that
        // the last call really drew its square.
        QCOMPARE(WindowProbe::pcMain(window)->Point(255, 0), kBlack);

        QVERIFY(precious.open(QIODevice::ReadOnly));
        QCOMPARE(precious.readAll(), QByteArray("keep me"));
        QVERIFY(!QFileInfo::exists(notYet));
        QCOMPARE(temporaryFiles(), before);
        for (const QString& name : std::as_const(planted)) {
            const QFileInfo entry(name);
            if (kind == u"link" || kind == u"dangling") {
                // The link must still be a link and point where it did, which a file renamed over
                // it would break.
                QCOMPARE(entry.symLinkTarget(), kind == u"link" ? target : notYet);
            } else if (kind == u"folder") {
                QVERIFY(entry.isDir());
                QVERIFY(QDir(name).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
            } else {
                QFile file(name);
                QVERIFY(file.open(QIODevice::ReadOnly));
                QCOMPARE(file.readAll(), name.toUtf8());
            }
        }
    }

    void viewOptions_drawTheGridsWithoutAMark()
    {
        frmColorPicker window;
        commit(window, rgb(0, 0, 51)); // marked in the standard grid
        // Leaving for the other grid and coming back has the standard grid drawn anew. The
        // committed colour is still one of its entries, so a mark would appear if the view options
        // drew one.
        WindowProbe::opPal(window)[2]->click();
        WindowProbe::opPal(window)[1]->click();
        for (int k = 0; k < kStandardPaletteCount; ++k)
            QCOMPARE(standardOutline(window, k), kBlack);
    }
};

QTEST_MAIN(TestPalettePanel)
#include "test_palettepanel.moc"
