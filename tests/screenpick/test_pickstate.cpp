// The states of a pick: the transition table on its own, and a picker driven through them
// offscreen, with the screen read replaced where a read must fail and the desktop portal asked on
// a bus that is not there where the capture must wait for an answer.

#include "screenpick/capturebackend.h"
#include "screenpick/frmscreen.h"
#include "screenpick/magnifier.h"
#include "screenpick/screenapi.h"
#include "screenpick/screenpicker.h"

#include <QApplication>
#include <QCursor>
#include <QSignalSpy>
#include <QTest>

#include <optional>

using namespace tintwell;
using namespace Qt::StringLiterals;

// Checks the transition function against a table of moves written here, drives a ScreenPicker by
// direct calls, and tests sampling and magnifier drawing on small computed snapshots. The picker
// tests call start, then take, takeByPress or cancel, and judge by the state, the signals and the
// visible overlays. How the screen is read is process-wide state, a grabber and environment
// variables, so a test sets it before start and cleanup puts it back. The metatype declarations
// let these types serve as data columns and be read back from recorded signals.
Q_DECLARE_METATYPE(tintwell::CaptureFailure)
Q_DECLARE_METATYPE(tintwell::PickState)
Q_DECLARE_METATYPE(tintwell::PickEvent)
Q_DECLARE_METATYPE(std::optional<tintwell::PickState>)

namespace {

// With kEvents this spans the full table of 5 states by 8 events. A state left out here would go
// untested without any failure, so a new one belongs here, in its nameOf and, with its moves, in
// kMoves.
constexpr PickState kStates[] = {PickState::Idle, PickState::Capturing, PickState::Frozen, PickState::Picking,
                                 PickState::Releasing};
constexpr PickEvent kEvents[] = {PickEvent::Capture,       PickEvent::Freeze,  PickEvent::SnapshotReady,
                                 PickEvent::CaptureFailed, PickEvent::Take,    PickEvent::TakeByPress,
                                 PickEvent::Cancel,        PickEvent::Released};

// Every move a pick can make; any other event leaves its state as it is.
struct Move
{
    PickState from;
    PickEvent event;
    PickState to;
};
// Kept apart from nextPickState, so a change to the program's own table fails here until the same
// move is changed too. Each pair of from and event stands here once; of two, expectedMove would
// take the first.
constexpr Move kMoves[] = {
    {PickState::Idle, PickEvent::Capture, PickState::Capturing},
    {PickState::Idle, PickEvent::Freeze, PickState::Frozen},
    {PickState::Capturing, PickEvent::SnapshotReady, PickState::Picking},
    {PickState::Capturing, PickEvent::CaptureFailed, PickState::Idle},
    {PickState::Capturing, PickEvent::Cancel, PickState::Idle},
    {PickState::Frozen, PickEvent::SnapshotReady, PickState::Picking},
    {PickState::Frozen, PickEvent::CaptureFailed, PickState::Idle},
    {PickState::Frozen, PickEvent::Cancel, PickState::Idle},
    {PickState::Picking, PickEvent::Take, PickState::Idle},
    {PickState::Picking, PickEvent::TakeByPress, PickState::Releasing},
    {PickState::Picking, PickEvent::Cancel, PickState::Idle},
    {PickState::Releasing, PickEvent::Released, PickState::Idle},
    {PickState::Releasing, PickEvent::Cancel, PickState::Idle},
};

// Indexes by the enumerator's number, so the names must stand in the enum's order, with one for
// each value.
const char* nameOf(PickState state)
{
    constexpr const char* kNames[] = {"idle", "capturing", "frozen", "picking", "releasing"};
    return kNames[int(state)];
}

const char* nameOf(PickEvent event)
{
    constexpr const char* kNames[] = {"capture", "freeze",        "snapshot ready", "capture failed",
                                      "take",    "take by press", "cancel",         "released"};
    return kNames[int(event)];
}

// Picking with Take gives Idle. Idle with Take matches none of the 13 moves and gives nullopt,
// which means no move, not a move to the same state.
std::optional<PickState> expectedMove(PickState from, PickEvent event)
{
    for (const Move& move : kMoves) {
        if (move.from == from && move.event == event)
            return move.to;
    }
    return std::nullopt;
}

// Counts over the kept overlays rather than overlays(), so that one left on the screen after a
// pick has ended would be counted too.
int visibleOverlays(const ScreenPicker& picker)
{
    int shown = 0;
    for (const frmScreen* overlay : picker.keptOverlays())
        shown += overlay->isVisible();
    return shown;
}

} // namespace

// Qt Test runs the test slots in the order declared here and feeds each the rows of the slot with
// the same name plus _data.
class PickStateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void nextPickState_movesOnlyWhereTheEventApplies_data();
    void nextPickState_movesOnlyWhereTheEventApplies();
    void captureBackend_isChosenFromTheEnvironment_data();
    void captureBackend_isChosenFromTheEnvironment();
    void picker_readAtOnce_showsAndTakes();
    void picker_takeByPress_keepsTheOverlaysUntilTheRelease();
    void picker_unreadableScreen_answersStartAndShowsNothing();
    void picker_awaitedCapture_showsNothingUntilItsAnswerAndThenFails();
    void picker_awaitedCapture_cancelledDropsItsAnswer();
    void picker_awaitedCapture_escapeCancels();
    void sampleMean_isTheRoundedMeanOfThePixelsOnTheSnapshot_data();
    void sampleMean_isTheRoundedMeanOfThePixelsOnTheSnapshot();
    void magnifierLayout_keepsItsSizeAndShowsTheSample_data();
    void magnifierLayout_keepsItsSizeAndShowsTheSample();
    void picker_zoomAndSampleSize_takeOnlyTheirOwnSteps();
};

// Runs after each test and each data row, even a failed one, so that a forced portal or a replaced
// grabber does not reach the next.
void PickStateTest::cleanup()
{
    setScreenGrabber(nullptr);
    qunsetenv("TINTWELL_SCREEN_CAPTURE");
    qunsetenv("XDG_CURRENT_DESKTOP");
    // Objects given to deleteLater may still be waiting, as no event loop need have run since.
    // They go before the count below, because one of them could still hold a snapshot.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(ScreenAPI::BitmapPicture::liveCount(), 0);
}

void PickStateTest::nextPickState_movesOnlyWhereTheEventApplies_data()
{
    QTest::addColumn<PickState>("from");
    QTest::addColumn<PickEvent>("event");
    QTest::addColumn<std::optional<PickState>>("to");
    // 40 rows: 13 expect a new state and 27 expect nullopt, so moves that must not happen are
    // checked as well.
    for (PickState from : kStates) {
        for (PickEvent event : kEvents) {
            QTest::addRow("%s on %s", nameOf(from), nameOf(event)) << from << event << expectedMove(from, event);
        }
    }
}

void PickStateTest::nextPickState_movesOnlyWhereTheEventApplies()
{
    QFETCH(PickState, from);
    QFETCH(PickEvent, event);
    QFETCH(std::optional<PickState>, to);
    QCOMPARE(nextPickState(from, event), to);
}

void PickStateTest::captureBackend_isChosenFromTheEnvironment_data()
{
    QTest::addColumn<QString>("forced");
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("name");
    // Offscreen is neither Wayland nor Xwayland: the program's own read, unless the portal is
    // forced, which then serves alone, on GNOME too.
    QTest::newRow("nothing forced") << QString() << QString() << u"own-read"_s;
    QTest::newRow("another value") << u"x11"_s << QString() << u"own-read"_s;
    QTest::newRow("portal forced") << u"portal"_s << QString() << u"portal"_s;
    QTest::newRow("portal forced on GNOME") << u"portal"_s << u"ubuntu:GNOME"_s << u"portal"_s;
    QTest::newRow("case matters") << u"Portal"_s << QString() << u"own-read"_s;
}

void PickStateTest::captureBackend_isChosenFromTheEnvironment()
{
    QFETCH(QString, forced);
    QFETCH(QString, desktop);
    QFETCH(QString, name);
    // An empty column leaves the variable unset, which is not the same as setting it to an empty
    // value.
    if (!forced.isEmpty())
        qputenv("TINTWELL_SCREEN_CAPTURE", forced.toUtf8());
    if (!desktop.isEmpty())
        qputenv("XDG_CURRENT_DESKTOP", desktop.toUtf8());
    QCOMPARE(makeCaptureBackend()->name(), name);
}

// With the grabber not replaced and the portal not forced, start goes from Idle through the
// capture to Picking within one call.
void PickStateTest::picker_readAtOnce_showsAndTakes()
{
    ScreenPicker picker;
    QSignalSpy picked(&picker, &ScreenPicker::picked);
    QCOMPARE(picker.state(), PickState::Idle);
    QCOMPARE(picker.start(nullptr, QCursor(Qt::CrossCursor)), CaptureFailure::None);
    // The program's own read is in before start returns: the overlays show the snapshot.
    QCOMPARE(picker.state(), PickState::Picking);
    QVERIFY(picker.isPicking());
    // Equal counts alone would also hold with nothing shown, 0 against 0; the next check rules
    // that out.
    QCOMPARE(int(picker.overlays().size()), visibleOverlays(picker));
    QVERIFY(visibleOverlays(picker) > 0);
    // Read while the pick still runs, to have the colour that the picked signal must carry after
    // take.
    const ColorValue atAim = picker.colourAt(picker.aim());
    QVERIFY(atAim >= 0);

    picker.take();
    QCOMPARE(picker.state(), PickState::Idle);
    QCOMPARE(picked.size(), 1);
    QCOMPARE(picked.front().front().value<ColorValue>(), atAim);
    QCOMPARE(visibleOverlays(picker), 0);
    // A take with no pick running does nothing.
    picker.take();
    QCOMPARE(picked.size(), 1);
}

// A take by press has two steps: the press reports the colour and moves Picking to Releasing, then
// the release moves on to Idle and hides the overlays. A plain take goes to Idle at once.
void PickStateTest::picker_takeByPress_keepsTheOverlaysUntilTheRelease()
{
    ScreenPicker picker;
    QSignalSpy picked(&picker, &ScreenPicker::picked);
    QCOMPARE(picker.start(nullptr, QCursor(Qt::CrossCursor)), CaptureFailure::None);
    picker.takeByPress();
    QCOMPARE(picked.size(), 1);
    QCOMPARE(picker.state(), PickState::Releasing);
    QVERIFY(!picker.isPicking());
    QVERIFY(visibleOverlays(picker) > 0);
    picker.pointerReleased();
    QCOMPARE(picker.state(), PickState::Idle);
    QCOMPARE(visibleOverlays(picker), 0);
}

void PickStateTest::picker_unreadableScreen_answersStartAndShowsNothing()
{
    // A null image stands for a failed read. The replacement holds for the whole process until
    // cleanup passes nullptr.
    setScreenGrabber([](QScreen*) { return QImage(); });
    ScreenPicker picker;
    QSignalSpy failed(&picker, &ScreenPicker::failed);
    QCOMPARE(picker.start(nullptr, QCursor(Qt::CrossCursor)), CaptureFailure::ScreenUnreadable);
    QCOMPARE(picker.state(), PickState::Idle);
    QCOMPARE(visibleOverlays(picker), 0);
    // start answered; no signal tells it again.
    QCOMPARE(failed.size(), 0);
}

void PickStateTest::picker_awaitedCapture_showsNothingUntilItsAnswerAndThenFails()
{
    qputenv("TINTWELL_SCREEN_CAPTURE", "portal");
    ScreenPicker picker;
    QSignalSpy failed(&picker, &ScreenPicker::failed);
    // None means here that no failure is known yet; a later one comes through the failed signal.
    QCOMPARE(picker.start(nullptr, QCursor(Qt::CrossCursor)), CaptureFailure::None);
    // start returned with the answer still to come: nothing shows, and nothing was told yet.
    QCOMPARE(picker.state(), PickState::Capturing);
    QVERIFY(picker.isCapturing());
    QVERIFY(!picker.isPicking());
    QCOMPARE(visibleOverlays(picker), 0);
    QCOMPARE(failed.size(), 0);

    // Waiting runs the event loop, which the portal's answer needs in order to arrive.
    QTRY_COMPARE(failed.size(), 1);
    QCOMPARE(failed.front().front().value<CaptureFailure>(), CaptureFailure::PortalMissing);
    QCOMPARE(picker.state(), PickState::Idle);
    QCOMPARE(visibleOverlays(picker), 0);
}

void PickStateTest::picker_awaitedCapture_cancelledDropsItsAnswer()
{
    qputenv("TINTWELL_SCREEN_CAPTURE", "portal");
    ScreenPicker picker;
    QSignalSpy failed(&picker, &ScreenPicker::failed);
    QSignalSpy cancelled(&picker, &ScreenPicker::cancelled);
    QCOMPARE(picker.start(nullptr, QCursor(Qt::CrossCursor)), CaptureFailure::None);
    // No event loop has run since start, so the cancel comes before the first capture's answer.
    picker.cancel();
    QCOMPARE(picker.state(), PickState::Idle);
    QCOMPARE(cancelled.size(), 1);

    // A second pick's answer arrives; the first one's never does.
    QCOMPARE(picker.start(nullptr, QCursor(Qt::CrossCursor)), CaptureFailure::None);
    QTRY_COMPARE(failed.size(), 1);
    // Still 1: the second pick ended by failing, and a failure is not also told as a cancel.
    QCOMPARE(cancelled.size(), 1);
    QCOMPARE(picker.state(), PickState::Idle);
}

// No overlay shows during the capture to receive the key, so Escape goes to the window that was
// passed to start.
void PickStateTest::picker_awaitedCapture_escapeCancels()
{
    qputenv("TINTWELL_SCREEN_CAPTURE", "portal");
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ScreenPicker picker;
    QSignalSpy failed(&picker, &ScreenPicker::failed);
    QSignalSpy cancelled(&picker, &ScreenPicker::cancelled);
    QCOMPARE(picker.start(&window, QCursor(Qt::CrossCursor)), CaptureFailure::None);
    QVERIFY(picker.isCapturing());
    // The key is delivered within this call, so the checks follow at once, with no wait that could
    // let the portal's failure in.
    QTest::keyClick(&window, Qt::Key_Escape);
    QCOMPARE(cancelled.size(), 1);
    QCOMPARE(picker.state(), PickState::Idle);
    QCOMPARE(failed.size(), 0);
}

// Takes the place of QTEST_MAIN so that the bus address is in the environment before QApplication
// is built.
int main(int argc, char** argv)
{
    // No session bus answers here: a capture through the portal fails as missing, after the
    // event loop has run.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tintwell-test-bus");
    QApplication app(argc, argv);
    PickStateTest test;
    return QTest::qExec(&test, argc, argv);
}

// The square around the centre is cut to the snapshot, and each channel is averaged over the
// pixels left, halves rounded up. A sample of 3 at (2, 1) covers columns 1 to 3 and rows 0 to 2:
// reds 10 to 32, mean 21.
void PickStateTest::sampleMean_isTheRoundedMeanOfThePixelsOnTheSnapshot_data()
{
    // A 6 x 4 snapshot whose red is 10 x column + row and whose green is 250 only at (5, 3).
    QTest::addColumn<QPoint>("centre");
    QTest::addColumn<int>("sample");
    QTest::addColumn<QRgb>("mean");
    QTest::newRow("one pixel") << QPoint(2, 1) << 1 << qRgb(21, 0, 9);
    QTest::newRow("3 inside") << QPoint(2, 1) << 3 << qRgb(21, 0, 9);
    // Columns 4 and 5, rows 2 and 3: reds 42, 43, 52, 53 (47.5, up to 48); greens 250 / 4 = 62.5.
    QTest::newRow("3 in the corner, 4 pixels") << QPoint(5, 3) << 3 << qRgb(48, 63, 9);
    // Columns 0 to 2, rows 0 to 3: reds 0..3, 10..13, 20..23, mean 11.5, up to 12.
    QTest::newRow("5 at the left edge, 12 pixels") << QPoint(0, 1) << 5 << qRgb(12, 0, 9);
    // Every pixel: reds 0..53, mean 26.5, up to 27; green 250 / 24 = 10.4, down to 10.
    QTest::newRow("9 over the whole snapshot") << QPoint(2, 2) << 9 << qRgb(27, 10, 9);
    // The square spans -7 to -5 both ways and meets no pixel, so there is no count to divide by;
    // black is expected.
    QTest::newRow("off the snapshot") << QPoint(-6, -6) << 3 << qRgb(0, 0, 0);
}

void PickStateTest::sampleMean_isTheRoundedMeanOfThePixelsOnTheSnapshot()
{
    QFETCH(QPoint, centre);
    QFETCH(int, sample);
    QFETCH(QRgb, mean);
    QImage snapshot(6, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            snapshot.setPixel(x, y, qRgb(10 * x + y, x == 5 && y == 3 ? 250 : 0, 9));
    // The mask drops the alpha byte, so the colour channels alone are compared.
    QCOMPARE(sampleMean(snapshot, centre, sample) & 0xffffff, mean & 0xffffff);
}

// The number of cells is odd in each row, which gives the centre pixel a middle cell. It falls as
// the zoom grows, so the grid stays of similar size: 15 x 8 + 1 = 121 pixels, 31 x 4 + 1 = 125.
void PickStateTest::magnifierLayout_keepsItsSizeAndShowsTheSample_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("sample");
    QTest::addColumn<int>("cells");
    QTest::newRow("default") << 8 << 1 << 15;
    QTest::newRow("default, sample 9") << 8 << 9 << 15;
    QTest::newRow("4") << 4 << 1 << 31;
    QTest::newRow("6") << 6 << 1 << 21;
    QTest::newRow("12") << 12 << 1 << 11;
    QTest::newRow("16") << 16 << 1 << 7;
    QTest::newRow("24") << 24 << 1 << 5;
    QTest::newRow("32") << 32 << 1 << 3;
    // Three cells are enough for one pixel at this zoom, but a sample of 9 needs 9 + 2 = 11, and
    // the grid grows to 11 x 32 + 1 = 353 pixels.
    QTest::newRow("32, sample 9 with a pixel around") << 32 << 9 << 11;
    QTest::newRow("24, sample 5 with a pixel around") << 24 << 5 << 7;
}

void PickStateTest::magnifierLayout_keepsItsSizeAndShowsTheSample()
{
    QFETCH(int, zoom);
    QFETCH(int, sample);
    QFETCH(int, cells);
    const MagnifierLayout layout = magnifierLayoutAt(1, zoom, sample);
    QCOMPARE(layout.cells, cells);
    QCOMPARE(layout.cell, zoom);
    QCOMPARE(layout.grid, cells * zoom + 1);
    // Every cell shows its snapshot pixel, and the readout the sample's mean.
    QImage snapshot(64, 64, QImage::Format_RGB32);
    // 4 x 63 = 252 still fits a channel, so no two pixels share a colour and a cell shifted by one
    // pixel shows.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            snapshot.setPixel(x, y, qRgb(4 * x, 4 * y, 128));
    // Far enough from the edges for the widest grid: 31 cells reach 15 pixels each way, columns 15
    // to 45 and rows 16 to 46.
    const QPoint centre(30, 31);
    const QImage picture = renderMagnifier(snapshot, centre, 1, zoom, sample);
    QCOMPARE(picture.size(), layout.size());
    for (int row = 0; row < cells; ++row) {
        for (int column = 0; column < cells; ++column) {
            const QPoint pixel = centre + QPoint(column - cells / 2, row - cells / 2);
            QCOMPARE(picture.pixel(layout.cellInside(column, row).center()), snapshot.pixel(pixel));
        }
    }
    // The ring around the sample: white on the grid line around its cells, black outside.
    const int first = cells / 2 - sample / 2;
    // With 15 cells and a sample of 9, first is 7 - 4 = 3 and last is 7 + 4 = 11, nine cells. With
    // a sample of 1 both are 7.
    const int last = cells / 2 + sample / 2;
    const QPoint topLeft = layout.cellInside(first, first).topLeft() - QPoint(1, 1);
    const QPoint bottomRight = layout.cellInside(last, last).bottomRight() + QPoint(1, 1);
    QCOMPARE(picture.pixel(topLeft), qRgb(255, 255, 255));
    QCOMPARE(picture.pixel(bottomRight), qRgb(255, 255, 255));
    // This pixel lies at the edge of a neighbouring cell; the loop above reads cell centres, so
    // the black line does not disturb it.
    QCOMPARE(picture.pixel(topLeft - QPoint(1, 1)), qRgb(0, 0, 0));
    QCOMPARE(picture.pixel(bottomRight + QPoint(1, 1)), qRgb(0, 0, 0));
    // The readout's swatch.
    const int margin = std::max(1, layout.readout / 6);
    // The readout lies below the grid, hence the offset by layout.grid; one pixel past the margin
    // is inside the swatch.
    QCOMPARE(picture.pixel(margin + 1, layout.grid + margin + 1), sampleMean(snapshot, centre, sample));
}

void PickStateTest::picker_zoomAndSampleSize_takeOnlyTheirOwnSteps()
{
    ScreenPicker picker;
    QCOMPARE(picker.zoom(), kMagnifierZoom);
    QCOMPARE(picker.sampleSize(), 1);
    for (int zoom : kMagnifierZooms) {
        picker.setZoom(zoom);
        QCOMPARE(picker.zoom(), zoom);
    }
    // A value a damaged settings file gave: the default.
    for (int zoom : {0, -8, 5, 33, 1000}) {
        // Starting from 32 tells a fall to the default from a refused value that leaves the zoom
        // as it was.
        picker.setZoom(32);
        picker.setZoom(zoom);
        QCOMPARE(picker.zoom(), kMagnifierZoom);
    }
    picker.setSampleSize(7);
    QCOMPARE(picker.sampleSize(), 7);
    // An even size has no middle pixel. It neither keeps the 7 nor moves to a neighbouring odd
    // size, but goes back to 1.
    picker.setSampleSize(4);
    QCOMPARE(picker.sampleSize(), 1);
}

#include "test_pickstate.moc"
