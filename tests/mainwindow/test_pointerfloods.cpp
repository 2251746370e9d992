// Floods of pointer moves, as a long drag or a slow sweep over the frozen screen delivers them:
// 100,000 moves over the palette panel while dragging and 100,000 over the snapshot of a pick.
// Every move shows the colour under it, the last one is what stays, and nothing else is touched:
// the slots, the store and the pick's end all work as before. Needs a real X server for the pick.

#include "windowprobe.h"

#include "screenpick/frmscreen.h"
#include "screenpick/screenapi.h"
#include "screenpick/snapshotsurface.h"

#include <QApplication>
#include <QPushButton>
#include <QStandardPaths>

using namespace tintwell;
using namespace tintwell::probe;

namespace {

constexpr int kMoves = 100000;

QString storePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Tintwell/Tintwell.ini");
}

void moveOver(QWidget* widget, QPointF at, Qt::MouseButtons held)
{
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

QList<ColorValue> slotColours(const frmColorPicker& window)
{
    QList<ColorValue> colours;
    for (const ColorLabel* slot : WindowProbe::lbSlot(window))
        colours << slot->BackColor();
    return colours;
}

bool showsWrittenForms(const frmColorPicker& window, ColorValue colour)
{
    return texts(window)
           == QStringList{QString::number(colour),
                          QString::asprintf("#%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF, colour >> 16),
                          QString::asprintf("%d,%d,%d", colour & 0xFF, (colour >> 8) & 0xFF, colour >> 16)};
}

} // namespace

class TestPointerFloods : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QFile::remove(storePath()); }

    void dragOverThePanel_showsEveryCellAndEndsOnTheLast()
    {
        frmColorPicker window;
        WindowProbe::opPal(window)[1]->click();
        const QList<ColorValue> slots = slotColours(window);
        QTest::mousePress(WindowProbe::pcMain(window), Qt::LeftButton, {},
                          at(*WindowProbe::pcMain(window), 0, 0) + standardCentre(window, 0).toPoint());
        QVERIFY(WindowProbe::PaletteDragging(window));

        // Each cell is crossed in a few steps inside its interior before the pointer jumps on, so
        // most moves repeat the colour already shown and some change it, as a real drag does.
        int wrong = 0;
        int cell = 0;
        for (int move = 0; move < kMoves; ++move) {
            if (move % 5 == 0)
                cell = (cell + 37) % kStandardPaletteCount;
            const QPointF centre = standardCentre(window, cell) + QPointF(move % 5 - 2, 2 - move % 5);
            moveOver(WindowProbe::pcMain(window), QPointF(at(*WindowProbe::pcMain(window), centre.x(), centre.y())),
                     Qt::LeftButton);
            wrong += shown(window) != kStandardColors[cell];
        }
        QCOMPARE(wrong, 0);
        QVERIFY(WindowProbe::PaletteDragging(window));
        QCOMPARE(shown(window), kStandardColors[cell]);
        QCOMPARE(window.state().committed(), kStandardColors[cell]);
        QVERIFY(showsWrittenForms(window, kStandardColors[cell]));

        QTest::mouseRelease(WindowProbe::pcMain(window), Qt::LeftButton, {},
                            at(*WindowProbe::pcMain(window), 0, 0) + standardCentre(window, cell).toPoint());
        QVERIFY(!WindowProbe::PaletteDragging(window));
        QCOMPARE(slotColours(window), slots);
        QVERIFY(!QFile::exists(storePath()));

        // The window goes on as before: a slot stores the colour the drag ended on.
        QTest::mouseClick(WindowProbe::lbSlot(window)[2], Qt::RightButton, {}, QPoint(5, 5));
        QCOMPARE(WindowProbe::lbSlot(window)[2]->BackColor(), kStandardColors[cell]);
        QVERIFY(QFile::exists(storePath()));
    }

    void sweepOverTheSnapshot_previewsEveryPixelAndThePressTakesTheLast()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        frmColorPicker window;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        WindowProbe::opPal(window)[0]->click(); // the shade square puts many colours on the screen
        const QList<ColorValue> slots = slotColours(window);
        const int windowsBefore = QApplication::topLevelWidgets().size();

        QTest::mouseClick(WindowProbe::btPick(window), Qt::LeftButton);
        frmScreen* overlay = WindowProbe::shownOverlay(window);
        QVERIFY(overlay);
        QTRY_VERIFY(overlay->Picture1->Picture());
        const QImage& snapshot = overlay->Picture1->Picture()->bitmap();
        QCOMPARE(snapshot.devicePixelRatio(), 1.0);

        // Row by row over the snapshot of the shade square, 256 x 256 pixels, and on across the
        // rest of the window's image.
        const QPoint origin =
            WindowProbe::pcMain(window)->mapToGlobal(WindowProbe::pcMain(window)->contentsRect().topLeft());
        int wrong = 0;
        QPoint last;
        for (int move = 0; move < kMoves; ++move) {
            last = origin + QPoint(move % 320, (move / 320) % 300);
            moveOver(overlay->Picture1, QPointF(last), Qt::NoButton);
            wrong += shown(window) != fromRgb(snapshot.pixel(last));
        }
        QCOMPARE(wrong, 0);
        const ColorValue expected = fromRgb(snapshot.pixel(last));
        QCOMPARE(shown(window), expected);
        QVERIFY(WindowProbe::shownOverlay(window));
        QVERIFY(!WindowProbe::btPick(window)->isEnabled());

        QTest::mouseClick(overlay->Picture1, Qt::LeftButton, {}, last);
        QCOMPARE(shown(window), expected);
        QCOMPARE(window.state().committed(), expected);
        QVERIFY(showsWrittenForms(window, expected));
        QVERIFY(!WindowProbe::shownOverlay(window));
        QVERIFY(WindowProbe::btPick(window)->isEnabled());
        QCOMPARE(ScreenAPI::BitmapPicture::liveCount(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Hidden and kept for the next pick.
        QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore + 1);
        QVERIFY(WindowProbe::primaryOverlayWindow(window) && !WindowProbe::primaryOverlayWindow(window)->isVisible());
        QCOMPARE(slotColours(window), slots);
        // The colour taken is kept in the recent colours, and that is all the pick writes: the
        // previews are not, and no slot is.
        QFile store(storePath());
        QVERIFY(store.open(QIODevice::ReadOnly));
        QCOMPARE(store.readAll(), "[History]\nColor0=" + QByteArray::number(expected) + '\n');
    }
};

QTEST_MAIN(TestPointerFloods)
#include "test_pointerfloods.moc"
