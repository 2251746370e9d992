// Run by test_screenpick_displays on an X server of its own with two monitors side by side,
// LEFT at 0, 0 and RIGHT at 800, 0, each 800 x 600: the snapshot and the overlay cover both, and
// either monitor's pixels can be taken.

#include "colourpatch.h"
#include "magnifiercheck.h"
#include "support/realinput.h"

#include "mainwindow/frmcolorpicker.h"
#include "mainwindow/frmcolorpicker_probe.h"
#include "screenpick/frmscreen.h"
#include "screenpick/screenapi.h"
#include "screenpick/screenpicker.h"
#include "screenpick/sharedgrab.h"
#include "screenpick/snapshotsurface.h"
#include "surface/picturesurface.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <memory>
#include <vector>

using namespace tintwell;
using namespace tintwell::testing;

class TwoMonitorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void desktop_spansBothMonitors();
    void snapshot_holdsBothMonitors();
    void pick_takesColoursFromEitherMonitor_data();
    void pick_takesColoursFromEitherMonitor();
    void realPointer_onTheSecondMonitor_previewsAndTakes();

private:
    std::unique_ptr<ColourPatch> m_onLeft;
    std::unique_ptr<ColourPatch> m_onRight;
    std::unique_ptr<frmColorPicker> m_window;
};

void TwoMonitorTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QCOMPARE(QGuiApplication::screens().size(), 2);
    m_onLeft = std::make_unique<ColourPatch>(rgb(230, 40, 20), QRect(10, 10, 60, 60));
    m_onRight = std::make_unique<ColourPatch>(rgb(20, 60, 240), QRect(1400, 450, 100, 100));
    m_window = std::make_unique<frmColorPicker>();
    QVERIFY(QTest::qWaitForWindowExposed(m_onLeft.get()));
    QVERIFY(QTest::qWaitForWindowExposed(m_onRight.get()));
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(m_onRight->screen()->geometry(), QRect(800, 0, 800, 600));
}

void TwoMonitorTest::desktop_spansBothMonitors()
{
    QRect monitors;
    for (const QScreen* screen : QGuiApplication::screens())
        monitors = monitors.united(screen->geometry());
    QCOMPARE(monitors, QRect(0, 0, 1600, 600));
    QCOMPARE(desktopRect(), QRect(0, 0, 1600, 600));
}

void TwoMonitorTest::snapshot_holdsBothMonitors()
{
    ScreenAPI::Picture picture = ScreenAPI::CaptureScreen();
    QVERIFY(picture);
    QCOMPARE(picture->bitmap().size(), QSize(1600, 600));
    QCOMPARE(fromRgb(picture->bitmap().pixel(m_onLeft->centre())), m_onLeft->colour());
    QCOMPARE(fromRgb(picture->bitmap().pixel(m_onRight->centre())), m_onRight->colour());
    // Each monitor was read into a buffer of its own, whose pixels the X server keeps for the
    // overlay on that monitor while the picture lives; then both buffers are kept for the next read.
    const std::vector<ServerCopy> copies = picture->serverCopies();
    QCOMPARE(copies.size(), std::size_t(2));
    QCOMPARE(copies.front().device, QRect(0, 0, 800, 600));
    QCOMPARE(copies.back().device, QRect(800, 0, 800, 600));
    QVERIFY(copies.front().pixmap != 0 && copies.back().pixmap != copies.front().pixmap);
    QCOMPARE(keptSharedGrabBytes(), 0);
    picture.reset();
    QCOMPARE(keptSharedGrabBytes(), qsizetype(2) * 800 * 600 * 4);
}

void TwoMonitorTest::pick_takesColoursFromEitherMonitor_data()
{
    QTest::addColumn<bool>("right");
    QTest::newRow("left monitor") << false;
    QTest::newRow("right monitor") << true;
}

void TwoMonitorTest::pick_takesColoursFromEitherMonitor()
{
    QFETCH(bool, right);
    ColourPatch* patch = right ? m_onRight.get() : m_onLeft.get();
    ColourPatch* other = right ? m_onLeft.get() : m_onRight.get();
    QTest::mouseClick(WindowProbe::btPick(*m_window), Qt::LeftButton);
    // One overlay on each monitor, covering it.
    const std::vector<frmScreen*> overlays = WindowProbe::screenPicker(*m_window)->overlays();
    QCOMPARE(overlays.size(), std::size_t(2));
    for (const frmScreen* overlay : overlays) {
        QVERIFY(overlay->isVisible());
        QCOMPARE(overlay->geometry(), overlay->screen()->geometry());
    }
    // Real pointer moves and a real click, each delivered by the server to the overlay under it.
    QVERIFY(realMove(other->centre() + QPoint(1, 0)));
    QVERIFY(realMove(other->centre()));
    QTRY_COMPARE(WindowProbe::lbColor(*m_window)->BackColor(), other->colour());
    QVERIFY(realClickAt(patch->centre()));
    QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));
    QCOMPARE(WindowProbe::lbColor(*m_window)->BackColor(), patch->colour());
    QVERIFY(!WindowProbe::shownOverlay(*m_window));
    // The snapshot goes with the overlays, once the button is up.
    QTRY_COMPARE(ScreenAPI::BitmapPicture::liveCount(), 0);
}

void TwoMonitorTest::realPointer_onTheSecondMonitor_previewsAndTakes()
{
    // Black first, so that only a preview can show the patch's colour.
    WindowProbe::txCol(*m_window)[0]->setText(QStringLiteral("0"));
    QTest::keyClick(WindowProbe::txCol(*m_window)[0], Qt::Key_Return);
    QCOMPARE(WindowProbe::lbColor(*m_window)->BackColor(), kBlack);
    QTest::mouseClick(WindowProbe::btPick(*m_window), Qt::LeftButton);
    QVERIFY(WindowProbe::shownOverlay(*m_window));
    QVERIFY(QTest::qWaitForWindowExposed(WindowProbe::shownOverlay(*m_window)));
    m_onRight->setColour(rgb(1, 2, 3)); // under the overlay now; the frozen colour is taken

    const QPoint at = m_onRight->centre();
    QVERIFY(realMove(at + QPoint(-1, 0)));
    QVERIFY(realMove(at));
    QTRY_COMPARE(WindowProbe::lbColor(*m_window)->BackColor(), rgb(20, 60, 240));
    // The magnifier shows on the second monitor, from the snapshot, whole on that monitor.
    frmScreen* right = WindowProbe::screenPicker(*m_window)->overlayOn(m_onRight->screen());
    QTRY_COMPARE(magnifierMismatch(*right, at), QString());
    QVERIFY(!WindowProbe::screenPicker(*m_window)->overlayOn(m_onLeft->screen())->magnifier->isShown());
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")}), 0);
    QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));
    QCOMPARE(WindowProbe::lbColor(*m_window)->BackColor(), rgb(20, 60, 240));
}

QTEST_MAIN(TwoMonitorTest)
#include "screenpick_monitors.moc"
