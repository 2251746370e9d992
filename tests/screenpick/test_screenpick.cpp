// Picking a colour from the screen through the real main window on a real X server: the pick
// button, the overlay with its frozen snapshot, live previews, the press that takes the colour,
// and what happens when no snapshot can be had.

#include "colourpatch.h"
#include "patternpatch.h"
#include "support/realinput.h"

#include "mainwindow/frmcolorpicker.h"
#include "mainwindow/frmcolorpicker_probe.h"
#include "mainwindow/texts.h"
#include "screenpick/frmscreen.h"
#include "screenpick/magnifier.h"
#include "screenpick/screenapi.h"
#include "screenpick/screenpicker.h"
#include "screenpick/sharedgrab.h"
#include "screenpick/snapshotsurface.h"
#include "surface/picturesurface.h"
#include "surface/screen.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <utility>

using namespace tintwell;
using namespace tintwell::testing;

namespace {

// Away from the centred main window on a 1920 x 1080 screen.
const QRect kLeftPatch(40, 40, 200, 120);
const QRect kRightPatch(1600, 900, 200, 120);

int liveSnapshots() { return ScreenAPI::BitmapPicture::liveCount(); }

int overlayWindows(bool visibleOnly = false)
{
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += qobject_cast<frmScreen*>(widget) != nullptr && (!visibleOnly || widget->isVisible());
    return count;
}

// Deletes what was left to be deleted once the event that unloaded it was done.
void finishDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Pointer events as the window system hands them to the overlay's window. A press on the
// overlay ends the pick; the release goes to the window that had the press, as X delivers it,
// and the overlay goes with it.
void moveOnOverlay(frmScreen* overlay, QPoint at)
{
    QWindow* window = overlay->windowHandle();
    QTest::mouseMove(window, window->mapFromGlobal(at));
}

void pressOnOverlay(frmScreen* overlay, QWidget* under, QPoint at, Qt::MouseButton button = Qt::LeftButton,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    Q_UNUSED(under);
    QWindow* window = overlay->windowHandle();
    QTest::mousePress(window, button, modifiers, window->mapFromGlobal(at));
    QTest::mouseRelease(window, button, modifiers, window->mapFromGlobal(at));
}

} // namespace

class ScreenPickTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void pickButton_coversTheDesktopWithTheSnapshotAndWaits();
    void overlay_showsTheFrozenScreenAndKeepsTheMainWindowInFront();
    void overlay_showsTheSnapshotBeforeTheProgramDrawsAgain();
    void screenChangedAfterTheClick_isNeitherShownNorTaken();
    void pointerMoves_previewLiveAndThePressTakesTheColour();
    void press_withAnyButtonAndShiftState_takesTheColour_data();
    void press_withAnyButtonAndShiftState_takesTheColour();
    void depth51_pressOutsideTheWindow_showsTheQuantisedColour();
    void depth51_previewCommitsOnlyWhenABarMoves();
    void secondPick_seesTheChangedScreen();
    void twoHundredPicks_shareOneWindowAndReleaseEverySnapshot();
    void keptOverlay_isLetGoAfterTheKeepTime();
    void preparedPick_leavesNoWindowNorBufferAndPicksAsEver();
    void preparedCapture_keepsOneScreenBufferForTheKeepTimeAndPicksAsEver();
    void firstMagnifier_staysOutOfTheSnapshot();
    void nextPickAtOnce_seesNoMagnifierOfTheLast();
    void failedCapture_leavesEverythingAsItWas();
    void startingWhileTheOverlayShows_closesItWithoutASnapshot();
    void closingTheMainWindowDuringAPick_endsTheProgram();
    void realPick_takesTheDesktopWhereTheWindowStood();

private:
    std::unique_ptr<frmColorPicker> m_window;
    std::unique_ptr<ColourPatch> m_left;
    std::unique_ptr<ColourPatch> m_right;
};

void ScreenPickTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1920, 1080));
}

void ScreenPickTest::init()
{
    setScreenGrabber(nullptr);
    m_left = std::make_unique<ColourPatch>(rgb(200, 30, 60), kLeftPatch);
    m_right = std::make_unique<ColourPatch>(rgb(10, 120, 250), kRightPatch);
    m_window = std::make_unique<frmColorPicker>();
    QVERIFY(QTest::qWaitForWindowExposed(m_left.get()));
    QVERIFY(QTest::qWaitForWindowExposed(m_right.get()));
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(screenPixel(m_left->centre()), m_left->colour());
    QCOMPARE(screenPixel(m_right->centre()), m_right->colour());
}

void ScreenPickTest::cleanup()
{
    m_window.reset();
    m_left.reset();
    m_right.reset();
    finishDeferredDeletes();
    setScreenGrabber(nullptr);
    QCOMPARE(liveSnapshots(), 0);
    QCOMPARE(overlayWindows(), 0);
}

void ScreenPickTest::pickButton_coversTheDesktopWithTheSnapshotAndWaits()
{
    // What the pointer looks like while the screen is read.
    int pointerDuringRead = -1;
    Qt::CursorShape shapeDuringRead = Qt::ArrowCursor;
    setScreenGrabber([&](QScreen* screen) {
        pointerDuringRead = Screen::MousePointer();
        if (const QCursor* cursor = QGuiApplication::overrideCursor())
            shapeDuringRead = cursor->shape();
        return grabScreen(screen);
    });

    QTest::mouseClick(WindowProbe::btPick(*m_window), Qt::LeftButton);
    frmScreen* overlay = WindowProbe::shownOverlay(*m_window);
    QVERIFY(overlay);
    // The overlays freeze the screen as they show; the screen is read from them as soon as the
    // event loop runs.
    QTRY_COMPARE(pointerDuringRead, Screen::kBusyPointer);
    QCOMPARE(shapeDuringRead, Qt::WaitCursor);
    QCOMPARE(Screen::MousePointer(), Screen::kNormalPointer);
    QVERIFY(!QGuiApplication::overrideCursor());

    QVERIFY(!WindowProbe::btPick(*m_window)->isEnabled());
    QVERIFY(overlay->isVisible());
    QVERIFY(overlay->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(overlay->geometry(), QRect(0, 0, 1920, 1080));
    QCOMPARE(overlay->Picture1->geometry(), QRect(0, 0, 1920, 1080));
    QCOMPARE(overlay->cursor().shape(), Qt::BitmapCursor);
    QCOMPARE(overlay->cursor().pixmap().toImage(), WindowProbe::lbColor(*m_window)->cursor().pixmap().toImage());
    QCOMPARE(liveSnapshots(), 1);

    // The snapshot is the screen as it was at the click, this program's own window included.
    const QImage& snapshot = overlay->Picture1->Picture()->bitmap();
    QCOMPARE(snapshot.size(), QSize(1920, 1080));
    QCOMPARE(fromRgb(snapshot.pixel(m_left->centre())), m_left->colour());
    QCOMPARE(fromRgb(snapshot.pixel(m_right->centre())), m_right->colour());
    const QPoint field = WindowProbe::lbColor(*m_window)->mapToGlobal(WindowProbe::lbColor(*m_window)->rect().center());
    QCOMPARE(fromRgb(snapshot.pixel(field)), kWhite);
}

void ScreenPickTest::overlay_showsTheFrozenScreenAndKeepsTheMainWindowInFront()
{
    // A patch under the main window, for the click on the window below.
    ColourPatch under(rgb(12, 34, 56), m_window->frameGeometry().adjusted(-10, -10, 10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(&under));
    m_window->raise();
    QTRY_VERIFY(screenPixel(m_window->frameGeometry().center()) != under.colour());
    QTest::mouseClick(WindowProbe::btPick(*m_window), Qt::LeftButton);
    frmScreen* overlay = WindowProbe::shownOverlay(*m_window);
    QVERIFY(overlay);
    QVERIFY(QTest::qWaitForWindowExposed(overlay));
    // The overlay keeps the activation and the keyboard; the main window comes in front of it.
    QTRY_VERIFY(overlay->isActiveWindow());

    // The screen shows the snapshot pixel for pixel, away from the live main window in front and
    // the magnifier beside the pointer.
    QTRY_VERIFY(overlay->magnifier->isShown());
    const QImage& snapshot = overlay->Picture1->Picture()->bitmap();
    const ScreenAPI::Picture shown = ScreenAPI::CaptureScreen();
    QVERIFY(shown);
    QCOMPARE(shown->bitmap().size(), snapshot.size());
    const QRect mainWindow = m_window->frameGeometry().adjusted(-1, -1, 1, 1);
    const QRect magnifier = overlay->magnifier->shownGeometry().adjusted(-1, -1, 1, 1);
    for (int y = 0; y < snapshot.height(); ++y) {
        const auto* screenLine = reinterpret_cast<const QRgb*>(shown->bitmap().constScanLine(y));
        const auto* snapshotLine = reinterpret_cast<const QRgb*>(snapshot.constScanLine(y));
        for (int x = 0; x < snapshot.width(); ++x) {
            if ((screenLine[x] & 0xffffff) != (snapshotLine[x] & 0xffffff) && !mainWindow.contains(x, y)
                && !magnifier.contains(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel %1, %2 differs").arg(x).arg(y)));
        }
    }

    // The patches change under the overlay; the screen keeps showing them as they were.
    m_left->setColour(rgb(0, 255, 0));
    QCOMPARE(screenPixel(m_left->centre()), rgb(200, 30, 60));

    // The real pointer over the frozen image previews; the live main window lies in front, so
    // the preview shows on the screen over the frozen image of the large field.
    QCursor::setPos(m_right->centre());
    QTRY_COMPARE(WindowProbe::lbColor(*m_window)->BackColor(), m_right->colour());
    const QPoint field = WindowProbe::lbColor(*m_window)->mapToGlobal(WindowProbe::lbColor(*m_window)->rect().center());
    QTRY_COMPARE(screenPixel(field), m_right->colour());

    // But no click works it during the pick: one on its depth options takes the desktop's pixel
    // under it (the window steps aside from the pointer), and the depth stays.
    const int depth = m_window->state().depth();
    QRadioButton* option = WindowProbe::opModify(*m_window)[2];
    QTest::mouseClick(option, Qt::LeftButton);
    QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));
    QCOMPARE(m_window->state().depth(), depth);
    QVERIFY(!option->isChecked());
    QCOMPARE(m_window->state().committed(), under.colour());
}

void ScreenPickTest::overlay_showsTheSnapshotBeforeTheProgramDrawsAgain()
{
    // The left patch turns green right after the screen is read, and the program runs no event
    // loop until the screen is read back: what shows there is the overlay as the X server draws
    // it, from the snapshot, with nothing drawn by the program since the click.
    bool read = false;
    setScreenGrabber([&](QScreen* screen) {
        QImage shown = grabScreen(screen);
        if (!std::exchange(read, true))
            m_left->setColour(rgb(0, 255, 0));
        return shown;
    });
    QTest::mouseClick(WindowProbe::btPick(*m_window), Qt::LeftButton);
    frmScreen* overlay = WindowProbe::shownOverlay(*m_window);
    QVERIFY(overlay);
    QCOMPARE(screenPixel(m_left->centre()), rgb(200, 30, 60));
    QCOMPARE(screenPixel(m_right->centre()), m_right->colour());

    // The snapshot's pixels come to the program as well: the patch is taken as it was read.
    QVERIFY(QTest::qWaitForWindowExposed(overlay));
    pressOnOverlay(overlay, m_left.get(), m_left->centre() + QPoint(5, 5));
    QCOMPARE(WindowProbe::lbColor(*m_window)->BackColor(), rgb(200, 30, 60));
    QVERIFY(!WindowProbe::shownOverlay(*m_window));
}

void ScreenPickTest::screenChangedAfterTheClick_isNeitherShownNorTaken()
{
    // The patch turns green right after the click, before the program has run its event loop
    // or read the screen: the click froze the screen, so the change shows nowhere, and the
    // snapshot holds the colour the patch had at the click.
    const ColorValue atClick = m_left->colour();
    QTest::mouseClick(WindowProbe::btPick(*m_window), Qt::LeftButton);
    frmScreen* overlay = WindowProbe::shownOverlay(*m_window);
    QVERIFY(overlay);
    m_left->setColour(rgb(0, 255, 0));
    QCOMPARE(screenPixel(m_left->centre()), atClick);

    QTRY_COMPARE(liveSnapshots(), 1);
    QCOMPARE(fromRgb(overlay->Picture1->Picture()->bitmap().pixel(m_left->centre())), atClick);
    QCOMPARE(screenPixel(m_left->centre()), atClick);
    pressOnOverlay(overlay, m_left.get(), m_left->centre() + QPoint(2, 2));
    QCOMPARE(WindowProbe::lbColor(*m_window)->BackColor(), atClick);
    QTRY_COMPARE(screenPixel(m_left->centre()), rgb(0, 255, 0));
}

void ScreenPickTest::pointerMoves_previewLiveAndThePressTakesTheColour()
{
    QTest::mouseClick(WindowProbe::btPick(*m_window), Qt::LeftButton);
    QPointer<frmScreen> overlay = WindowProbe::shownOverlay(*m_window);
    QVERIFY(overlay);

    moveOnOverlay(overlay, m_left->centre());
    QCOMPARE(WindowProbe::lbColor(*m_window)->BackColor(), rgb(200, 30, 60));
    QCOMPARE(WindowProbe::txCol(*m_window)[0]->text(), QString::number(rgb(200, 30, 60)));
    QCOMPARE(WindowProbe::txCol(*m_window)[1]->text(), QStringLiteral("#C81E3C"));
    QCOMPARE(WindowProbe::txCol(*m_window)[2]->text(), QStringLiteral("200,30,60"));
    QCOMPARE(m_window->state().committed(), rgb(200, 30, 60)); // the bars moved, which commits

    moveOnOverlay(overlay, m_right->centre());
    QCOMPARE(WindowProbe::lbColor(*m_window)->BackColor(), rgb(10, 120, 250));
    QCOMPARE(WindowProbe::txCol(*m_window)[2]->text(), QStringLiteral("10,120,250"));
    QVERIFY(WindowProbe::shownOverlay(*m_window));
    QVERIFY(!WindowProbe::btPick(*m_window)->isEnabled());

    // The press shows the colour under it once more, wherever the last move was.
    pressOnOverlay(overlay, m_left.get(), m_left->centre() + QPoint(3, 4));
    QCOMPARE(WindowProbe::lbColor(*m_window)->BackColor(), rgb(200, 30, 60));
    QCOMPARE(WindowProbe::txCol(*m_window)[1]->text(), QStringLiteral("#C81E3C"));
    QCOMPARE(m_window->state().committed(), rgb(200, 30, 60));
    QVERIFY(WindowProbe::btPick(*m_window)->isEnabled());
    QVERIFY(!WindowProbe::shownOverlay(*m_window));
    // The window is kept hidden for the next pick, without the snapshot.
    QVERIFY(overlay && !overlay->isVisible());
    QCOMPARE(WindowProbe::primaryOverlayWindow(*m_window), overlay.data());
    QVERIFY(!overlay->Picture1->Picture());
    QCOMPARE(liveSnapshots(), 0);
    finishDeferredDeletes();
    QCOMPARE(overlayWindows(), 1);
    QCOMPARE(overlayWindows(true), 0);
}

void ScreenPickTest::press_withAnyButtonAndShiftState_takesTheColour_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    const std::pair<const char*, Qt::MouseButton> buttons[] = {
        {"left", Qt::LeftButton}, {"right", Qt::RightButton}, {"middle", Qt::MiddleButton}};
    const std::pair<const char*, Qt::KeyboardModifiers> shifts[] = {
        {"none", Qt::NoModifier},
        {"Shift", Qt::ShiftModifier},
        {"Ctrl", Qt::ControlModifier},
        {"Alt", Qt::AltModifier},
        {"Shift+Ctrl+Alt", Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier}};
    for (const auto& [buttonName, button] : buttons)
        for (const auto& [shiftName, modifiers] : shifts)
            QTest::addRow("%s, %s", buttonName, shiftName) << button << modifiers;
}

void ScreenPickTest::press_withAnyButtonAndShiftState_takesTheColour()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QTest::mouseClick(WindowProbe::btPick(*m_window), Qt::LeftButton);
    frmScreen* overlay = WindowProbe::shownOverlay(*m_window);
    QVERIFY(overlay);
    pressOnOverlay(overlay, m_right.get(), m_right->centre(), button, modifiers);
    QCOMPARE(WindowProbe::lbColor(*m_window)->BackColor(), m_right->colour());
    QCOMPARE(WindowProbe::txCol(*m_window)[0]->text(), QString::number(m_right->colour()));
    QVERIFY(!WindowProbe::shownOverlay(*m_window));
    QVERIFY(WindowProbe::btPick(*m_window)->isEnabled());
    QCOMPARE(liveSnapshots(), 0);
}

void ScreenPickTest::depth51_pressOutsideTheWindow_showsTheQuantisedColour()
{
    QTest::mouseClick(WindowProbe::opModify(*m_window)[2], Qt::LeftButton);
    QCOMPARE(m_window->state().depth(), 51);
    m_left->setColour(rgb(210, 100, 30));

    QTest::mouseClick(WindowProbe::btPick(*m_window), Qt::LeftButton);
    frmScreen* overlay = WindowProbe::shownOverlay(*m_window);
    QVERIFY(overlay);
    pressOnOverlay(overlay, m_left.get(), m_left->centre());
    // 210 -> 204, 100 -> 51, 30 -> 0 at the web-safe steps.
    QCOMPARE(WindowProbe::lbColor(*m_window)->BackColor(), rgb(204, 51, 0));
    QCOMPARE(WindowProbe::txCol(*m_window)[0]->text(), QString::number(rgb(204, 51, 0)));
    QCOMPARE(WindowProbe::txCol(*m_window)[1]->text(), QStringLiteral("#CC3300"));
    QCOMPARE(WindowProbe::txCol(*m_window)[2]->text(), QStringLiteral("204,51,0"));
    QCOMPARE(m_window->state().committed(), rgb(204, 51, 0));
}

void ScreenPickTest::depth51_previewCommitsOnlyWhenABarMoves()
{
    QTest::mouseClick(WindowProbe::opModify(*m_window)[2], Qt::LeftButton);
    WindowProbe::txCol(*m_window)[2]->setText(QStringLiteral("204,0,0"));
    QTest::keyClick(WindowProbe::txCol(*m_window)[2], Qt::Key_Return);
    QCOMPARE(m_window->state().committed(), rgb(204, 0, 0));
    m_left->setColour(rgb(210, 0, 0));
    m_right->setColour(rgb(255, 0, 0));

    QTest::mouseClick(WindowProbe::btPick(*m_window), Qt::LeftButton);
    frmScreen* overlay = WindowProbe::shownOverlay(*m_window);
    QVERIFY(overlay);
    // Red 210 shows as the 204 already shown: no bar moves, and the raw 210 is never committed.
    moveOnOverlay(overlay, m_left->centre());
    QCOMPARE(WindowProbe::txCol(*m_window)[0]->text(), QStringLiteral("204"));
    QCOMPARE(m_window->state().committed(), rgb(204, 0, 0));
    // Red 255 moves the red bar, which commits it.
    moveOnOverlay(overlay, m_right->centre());
    QCOMPARE(WindowProbe::txCol(*m_window)[0]->text(), QStringLiteral("255"));
    QCOMPARE(m_window->state().committed(), rgb(255, 0, 0));
    pressOnOverlay(overlay, m_left.get(), m_left->centre());
    QCOMPARE(WindowProbe::txCol(*m_window)[0]->text(), QStringLiteral("204"));
    QCOMPARE(m_window->state().committed(), rgb(204, 0, 0));
}

void ScreenPickTest::secondPick_seesTheChangedScreen()
{
    QTest::mouseClick(WindowProbe::btPick(*m_window), Qt::LeftButton);
    pressOnOverlay(WindowProbe::shownOverlay(*m_window), m_left.get(), m_left->centre());
    QCOMPARE(WindowProbe::lbColor(*m_window)->BackColor(), rgb(200, 30, 60));
    finishDeferredDeletes();

    m_left->setColour(rgb(17, 200, 99));
    QCOMPARE(screenPixel(m_left->centre()), rgb(17, 200, 99));
    QTest::mouseClick(WindowProbe::btPick(*m_window), Qt::LeftButton);
    frmScreen* overlay = WindowProbe::shownOverlay(*m_window);
    QVERIFY(overlay);
    QTRY_COMPARE(liveSnapshots(), 1);
    QCOMPARE(fromRgb(overlay->Picture1->Picture()->bitmap().pixel(m_left->centre())), rgb(17, 200, 99));
    pressOnOverlay(overlay, m_left.get(), m_left->centre());
    QCOMPARE(WindowProbe::lbColor(*m_window)->BackColor(), rgb(17, 200, 99));
    QCOMPARE(WindowProbe::txCol(*m_window)[2]->text(), QStringLiteral("17,200,99"));
    QCOMPARE(liveSnapshots(), 0);
}

void ScreenPickTest::twoHundredPicks_shareOneWindowAndReleaseEverySnapshot()
{
    const int windowsBefore = QApplication::topLevelWidgets().size();
    frmScreen* first = nullptr;
    for (int pick = 0; pick < 200; ++pick) {
        QTest::mouseClick(WindowProbe::btPick(*m_window), Qt::LeftButton);
        frmScreen* overlay = WindowProbe::shownOverlay(*m_window);
        QVERIFY(overlay);
        if (!first)
            first = overlay;
        QCOMPARE(overlay, first);
        QTRY_COMPARE(liveSnapshots(), 1);
        ColourPatch* patch = pick % 2 ? m_right.get() : m_left.get();
        pressOnOverlay(overlay, patch, patch->centre());
        QCOMPARE(WindowProbe::lbColor(*m_window)->BackColor(), patch->colour());
        QCOMPARE(liveSnapshots(), 0);
        QVERIFY(WindowProbe::btPick(*m_window)->isEnabled());
        finishDeferredDeletes();
        QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore + 1);
    }
}

void ScreenPickTest::keptOverlay_isLetGoAfterTheKeepTime()
{
    const std::chrono::milliseconds keepTime(50);
    m_window->setOverlayKeepTime(keepTime);
    const int windowsBefore = QApplication::topLevelWidgets().size();

    // A pick that lasts longer than the keep time keeps its overlay. The pick lasts until a
    // precise timer of twice the keep time, started after the pick began, has fired: a release
    // wrongly armed when the pick began would have fired before it.
    QTest::mouseClick(WindowProbe::btPick(*m_window), Qt::LeftButton);
    QVERIFY(WindowProbe::shownOverlay(*m_window));
    QTimer keepTimePassed;
    keepTimePassed.setSingleShot(true);
    keepTimePassed.setTimerType(Qt::PreciseTimer);
    QSignalSpy passed(&keepTimePassed, &QTimer::timeout);
    keepTimePassed.start(2 * keepTime);
    QVERIFY(passed.wait());
    QVERIFY(WindowProbe::shownOverlay(*m_window));
    pressOnOverlay(WindowProbe::shownOverlay(*m_window), m_left.get(), m_left->centre());
    QVERIFY(WindowProbe::primaryOverlayWindow(*m_window));
    QVERIFY(keptSharedGrabBytes() >= qsizetype(1920) * 1080 * 4);

    // Then the window and the capture buffer go; the next pick makes them again.
    QTRY_VERIFY(!WindowProbe::primaryOverlayWindow(*m_window));
    QCOMPARE(keptSharedGrabBytes(), 0);
    finishDeferredDeletes();
    QCOMPARE(overlayWindows(), 0);
    QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore);

    m_right->setColour(rgb(3, 2, 1));
    QTest::mouseClick(WindowProbe::btPick(*m_window), Qt::LeftButton);
    QVERIFY(WindowProbe::shownOverlay(*m_window));
    QVERIFY(!WindowProbe::btPick(*m_window)->isEnabled());
    pressOnOverlay(WindowProbe::shownOverlay(*m_window), m_right.get(), m_right->centre());
    QCOMPARE(WindowProbe::lbColor(*m_window)->BackColor(), rgb(3, 2, 1));
    QCOMPARE(liveSnapshots(), 0);
}

// What is made ready for the first pick while the program waits holds no window and nothing of
// a screen's size, and changes nothing on the screen; the pick after it shows and takes as ever.
void ScreenPickTest::preparedPick_leavesNoWindowNorBufferAndPicksAsEver()
{
    releaseSharedGrabBuffer(); // what earlier picks kept
    const QList<QWindow*> windowsBefore = QGuiApplication::allWindows();
    ScreenPicker picker;
    picker.setPreparesCapture(false);
    picker.prepare(QCursor(Qt::CrossCursor));
    QCOMPARE(QGuiApplication::allWindows(), windowsBefore);
    QVERIFY(picker.keptOverlays().empty());
    QCOMPARE(keptSharedGrabBytes(), 0);
    QCOMPARE(liveSnapshots(), 0);
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(screenPixel(m_left->centre()), m_left->colour());

    QSignalSpy picked(&picker, &ScreenPicker::picked);
    QCOMPARE(picker.start(nullptr, QCursor(Qt::CrossCursor)), CaptureFailure::None);
    QCOMPARE(picker.overlays().size(), std::size_t(1));
    frmScreen* overlay = picker.overlays().front();
    QVERIFY(QTest::qWaitForWindowExposed(overlay));
    QCOMPARE(overlay->cursor().shape(), Qt::CrossCursor);
    pressOnOverlay(overlay, m_right.get(), m_right->centre());
    QCOMPARE(picked.size(), 1);
    QCOMPARE(picked.front().front().value<ColorValue>(), m_right->colour());
    picker.releaseKept();
}

// With the capture made ready too, the screen's buffer, the X server's copy and the overlay wait
// for the first pick, which takes them, and go once the keep time has passed without one; the
// overlay waits hidden, and shows nothing until the pick.
void ScreenPickTest::preparedCapture_keepsOneScreenBufferForTheKeepTimeAndPicksAsEver()
{
    WindowProbe::screenPicker(*m_window)->setPreparesCapture(false); // the window's own, a moment after it shows
    releaseSharedGrabBuffer();
    const QList<QWindow*> windowsBefore = QGuiApplication::allWindows();
    const qsizetype screenBytes = qsizetype(1920) * 1080 * 4;
    ScreenPicker picker;
    QVERIFY(picker.preparesCapture());
    picker.setKeepTime(std::chrono::milliseconds(300));
    picker.prepare(QCursor(Qt::CrossCursor));
    QCOMPARE(picker.keptOverlays().size(), std::size_t(1));
    frmScreen* hidden = picker.keptOverlays().front();
    QVERIFY(!hidden->isVisible());
    QVERIFY(!hidden->windowHandle()->isExposed());
    QVERIFY(picker.overlays().empty());
    QCOMPARE(QGuiApplication::allWindows().size(), windowsBefore.size() + 1);
    QCOMPARE(keptSharedGrabBytes(), screenBytes);
    QCOMPARE(liveSnapshots(), 0);
    QCOMPARE(screenPixel(m_left->centre()), m_left->colour());
    // Made ready twice, it holds no more.
    picker.prepare(QCursor(Qt::CrossCursor));
    QCOMPARE(keptSharedGrabBytes(), screenBytes);
    QCOMPARE(picker.keptOverlays(), std::vector<frmScreen*>{hidden});

    // The pick reads the screen as it is now into what was made ready.
    m_right->setColour(rgb(7, 8, 9));
    QSignalSpy picked(&picker, &ScreenPicker::picked);
    QCOMPARE(picker.start(nullptr, QCursor(Qt::CrossCursor)), CaptureFailure::None);
    QCOMPARE(picker.overlays(), std::vector<frmScreen*>{hidden});
    frmScreen* overlay = picker.overlays().front();
    QVERIFY(QTest::qWaitForWindowExposed(overlay));
    QTRY_COMPARE(liveSnapshots(), 1);
    QCOMPARE(keptSharedGrabBytes(), 0);
    pressOnOverlay(overlay, m_right.get(), m_right->centre());
    QCOMPARE(picked.size(), 1);
    QCOMPARE(picked.front().front().value<ColorValue>(), rgb(7, 8, 9));
    // The pick's buffer is kept for the next, in place of the one made ready: no second one.
    finishDeferredDeletes();
    QTRY_COMPARE(liveSnapshots(), 0);
    QCOMPARE(keptSharedGrabBytes(), screenBytes);
    picker.releaseKept();
    QCOMPARE(keptSharedGrabBytes(), 0);

    // Without a pick, what was made ready goes once the keep time is over.
    picker.prepare(QCursor(Qt::CrossCursor));
    QCOMPARE(keptSharedGrabBytes(), screenBytes);
    QCOMPARE(picker.keptOverlays().size(), std::size_t(1));
    QTRY_COMPARE(keptSharedGrabBytes(), 0);
    QVERIFY(picker.keptOverlays().empty());
    finishDeferredDeletes();
    QCOMPARE(QGuiApplication::allWindows(), windowsBefore);
}

// The first magnifier shows before the X server has copied all of the screen into the snapshot:
// where it shows, the snapshot still holds the screen as it was at the click.
void ScreenPickTest::firstMagnifier_staysOutOfTheSnapshot()
{
    const ScreenAPI::Picture before = ScreenAPI::CaptureScreen();
    QVERIFY(before);
    // The magnifier shows below and right of the pointer, over the right patch and the desktop
    // around it.
    QCursor::setPos(kRightPatch.topLeft() - QPoint(20, 20));
    QTRY_COMPARE(QCursor::pos(), kRightPatch.topLeft() - QPoint(20, 20));
    QTest::mouseClick(WindowProbe::btPick(*m_window), Qt::LeftButton);
    frmScreen* overlay = WindowProbe::shownOverlay(*m_window);
    QVERIFY(overlay);
    QTRY_VERIFY(overlay->magnifier->isShown());
    const QRect magnifier = overlay->magnifier->shownGeometry();
    QVERIFY(magnifier.intersects(kRightPatch));
    // The magnifier is on the screen, and the snapshot under it is as the screen was.
    const ScreenAPI::Picture shown = ScreenAPI::CaptureScreen();
    QVERIFY(shown);
    QVERIFY(shown->bitmap().copy(magnifier) != before->bitmap().copy(magnifier));
    QCOMPARE(overlay->Picture1->Picture()->bitmap().copy(magnifier), before->bitmap().copy(magnifier));
    QTest::keyClick(overlay, Qt::Key_Escape);
    QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));
}

// The overlays go without leaving the magnifier's picture on the windows they uncover: a pick that
// begins before those windows have drawn again freezes the screen as it was before the last one.
void ScreenPickTest::nextPickAtOnce_seesNoMagnifierOfTheLast()
{
    QTest::mouseClick(WindowProbe::btPick(*m_window), Qt::LeftButton);
    frmScreen* overlay = WindowProbe::shownOverlay(*m_window);
    QVERIFY(overlay);
    moveOnOverlay(overlay, m_left->geometry().topLeft() + QPoint(4, 4));
    QTRY_VERIFY(overlay->magnifier->isShown());
    const QRect over = overlay->magnifier->shownGeometry().intersected(m_left->geometry());
    QVERIFY(over.width() > 20 && over.height() > 20);
    // The pixels of the patch under the magnifier that show something else in picture.
    const auto notThePatch = [&](const QImage& picture) {
        int count = 0;
        for (int y = over.top(); y <= over.bottom(); ++y)
            for (int x = over.left(); x <= over.right(); ++x)
                count += fromRgb(picture.pixel(x, y)) != m_left->colour();
        return count;
    };
    const ScreenAPI::Picture shown = ScreenAPI::CaptureScreen();
    QVERIFY(shown);
    QVERIFY(notThePatch(shown->bitmap()) > 0); // the magnifier's grid and ring
    // The colour is taken and the next pick begins before the program's windows have had a
    // turn to draw what the overlay uncovered.
    QTest::keyClick(overlay, Qt::Key_Return);
    QTest::mouseClick(WindowProbe::btPick(*m_window), Qt::LeftButton);
    overlay = WindowProbe::shownOverlay(*m_window);
    QVERIFY(overlay);
    QTRY_VERIFY(overlay->Picture1->Picture());
    QCOMPARE(notThePatch(overlay->Picture1->Picture()->bitmap()), 0);
    QTest::keyClick(overlay, Qt::Key_Escape);
    QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));
}

void ScreenPickTest::failedCapture_leavesEverythingAsItWas()
{
    int reads = 0;
    setScreenGrabber([&reads](QScreen*) {
        ++reads;
        return QImage();
    });
    WindowProbe::txCol(*m_window)[2]->setText(QStringLiteral("1,2,3"));
    QTest::keyClick(WindowProbe::txCol(*m_window)[2], Qt::Key_Return);
    const ColorValue committed = m_window->state().committed();
    const ColorValue shown = WindowProbe::lbColor(*m_window)->BackColor();
    QStringList texts;
    for (QLineEdit* box : WindowProbe::txCol(*m_window))
        texts << box->text();
    QStringList told;
    connect(m_window.get(), &frmColorPicker::noticeShown, this, [&told](const QString& text) { told << text; });

    QTest::mouseClick(WindowProbe::btPick(*m_window), Qt::LeftButton);
    QTRY_COMPARE(reads, 1);
    QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));
    QTRY_COMPARE(overlayWindows(), 0);
    // The person learns why nothing happened.
    QCOMPARE(told, QStringList{texts::captureFailed(CaptureFailure::ScreenUnreadable)});
    QVERIFY(WindowProbe::btPick(*m_window)->isEnabled());
    QCOMPARE(Screen::MousePointer(), Screen::kNormalPointer);
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(m_window->state().committed(), committed);
    QCOMPARE(WindowProbe::lbColor(*m_window)->BackColor(), shown);
    for (int i = 0; i < kTextBoxCount; ++i)
        QCOMPARE(WindowProbe::txCol(*m_window)[i]->text(), texts.at(i));
    QCOMPARE(liveSnapshots(), 0);

    // Once the screen can be read again, a pick works.
    setScreenGrabber(nullptr);
    QTest::mouseClick(WindowProbe::btPick(*m_window), Qt::LeftButton);
    QVERIFY(WindowProbe::shownOverlay(*m_window));
    pressOnOverlay(WindowProbe::shownOverlay(*m_window), m_left.get(), m_left->centre());
    QCOMPARE(WindowProbe::lbColor(*m_window)->BackColor(), m_left->colour());
}

void ScreenPickTest::startingWhileTheOverlayShows_closesItWithoutASnapshot()
{
    int reads = 0;
    setScreenGrabber([&reads](QScreen* screen) {
        ++reads;
        return grabScreen(screen);
    });
    QTest::mouseClick(WindowProbe::btPick(*m_window), Qt::LeftButton);
    QPointer<frmScreen> overlay = WindowProbe::shownOverlay(*m_window);
    QVERIFY(overlay);
    QTRY_COMPARE(reads, 1);

    WindowProbe::StartScreenPick(*m_window);
    QCOMPARE(reads, 1);
    QVERIFY(!WindowProbe::shownOverlay(*m_window));
    QVERIFY(!overlay->isVisible());
    QCOMPARE(liveSnapshots(), 0);
    QCOMPARE(Screen::MousePointer(), Screen::kNormalPointer);
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(WindowProbe::primaryOverlayWindow(*m_window), overlay.data());
}

void ScreenPickTest::closingTheMainWindowDuringAPick_endsTheProgram()
{
    // Last in the run: the program's event loop ends here.
    QTest::mouseClick(WindowProbe::btPick(*m_window), Qt::LeftButton);
    QPointer<frmScreen> overlay = WindowProbe::shownOverlay(*m_window);
    QVERIFY(overlay);
    QMetaObject::invokeMethod(m_window.get(), &QWidget::close, Qt::QueuedConnection);
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(!m_window->isVisible());
    QVERIFY(!overlay);
    QCOMPARE(liveSnapshots(), 0);
    QCOMPARE(Screen::MousePointer(), Screen::kNormalPointer);
}

void ScreenPickTest::realPick_takesTheDesktopWhereTheWindowStood()
{
    // With no window manager the window stands where it is put, in front of a pattern.
    const QRect stood = m_window->frameGeometry();
    PatternPatch below(stood.adjusted(-20, -20, 20, 20));
    QVERIFY(QTest::qWaitForWindowExposed(&below));
    m_window->raise();
    const QPoint aim = stood.center() + QPoint(17, 29);
    QTRY_VERIFY(screenPixel(aim) != below.colourAt(aim));
    const QPushButton* pick = WindowProbe::btPick(*m_window);

    // Real input through the X server: a click on the pick button, the pointer to where the
    // window stood, and a click there.
    QVERIFY(realClickAt(pick->mapToGlobal(pick->rect().center())));
    QTRY_VERIFY(WindowProbe::shownOverlay(*m_window));
    QVERIFY(realMove(aim));
    QTRY_VERIFY(!m_window->frameGeometry().contains(aim));
    QVERIFY(QRect(0, 0, 1920, 1080).contains(m_window->frameGeometry()));
    QTRY_VERIFY(!WindowProbe::screenPicker(*m_window)->frontWindowPicture().contains(aim));
    QTRY_COMPARE(WindowProbe::lbColor(*m_window)->BackColor(), below.colourAt(aim));
    QTRY_COMPARE(screenPixel(aim), below.colourAt(aim));
    const QPoint field = WindowProbe::lbColor(*m_window)->mapToGlobal(WindowProbe::lbColor(*m_window)->rect().center());
    QTRY_COMPARE(screenPixel(field), below.colourAt(aim));
    QVERIFY(realClick());
    QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));
    QCOMPARE(m_window->state().committed(), below.colourAt(aim));
    QTRY_COMPARE(m_window->frameGeometry(), stood);
}

QTEST_MAIN(ScreenPickTest)
#include "test_screenpick.moc"
