// Screen picks on a Wayland compositor (a private headless sway, one output, no bar, no title
// bars) through the real desktop portal, driven by a virtual pointer as a person drives it: on an
// empty workspace the overlay shows the portal's picture where the desktop was and the press
// takes the pixel under the pointer; with the portal's backend gone the pick button stays
// available and the person is told.

#include "support/waylandsession.h"

#include "mainwindow/frmcolorpicker.h"
#include "mainwindow/frmcolorpicker_probe.h"
#include "mainwindow/texts.h"
#include "screenpick/frmscreen.h"
#include "screenpick/portalscreenshot.h"
#include "screenpick/screenapi.h"
#include "screenpick/snapshotsurface.h"
#include "surface/picturesurface.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <vector>

using namespace tintwell;
using namespace tintwell::testing;
using namespace Qt::StringLiterals;

namespace {

constexpr QRgb kMarkerColour = 0xFFC81E3C; // red 200, green 30, blue 60
const QRect kMarkerPlace(100, 120, 40, 30);

struct Told
{
    QString text;
};

} // namespace

class PortalPickWaylandTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void emptyWorkspace_pickTakesThePixelUnderThePointer();
    // Stops the portal's backend for good: the last test.
    void refusedScreenshot_leavesThePickButtonAndTells();

private:
    // Clicks the pick button with the pointer, where the compositor shows it.
    bool clickPickButton();

    wayland::VirtualPointer m_pointer;
    std::unique_ptr<frmColorPicker> m_window;
    QRect m_windowRect;
    std::vector<Told> m_told;
};

void PortalPickWaylandTest::initTestCase()
{
    const QString problem = wayland::sessionProblem();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // Through the portal even though the compositor's outputs could be read directly.
    qputenv("TINTWELL_SCREEN_CAPTURE", "portal");
    QVERIFY(portalCaptureWanted());
    QVERIFY(portalCaptureForced());
    QVERIFY2(m_pointer.start(), qPrintable(m_pointer.errors()));
}

void PortalPickWaylandTest::init()
{
    m_told.clear();
    m_window = std::make_unique<frmColorPicker>();
    connect(m_window.get(), &frmColorPicker::noticeShown, this,
            [this](const QString& text) { m_told.push_back({text}); });
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    std::optional<QRect> shownAt;
    QTRY_VERIFY((shownAt = wayland::windowRect(m_window->windowTitle())).has_value());
    m_windowRect = *shownAt;
    QVERIFY(!m_windowRect.intersects(kMarkerPlace));
}

void PortalPickWaylandTest::cleanup()
{
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_pointer.moveAway());
}

bool PortalPickWaylandTest::clickPickButton()
{
    QPushButton* button = WindowProbe::btPick(*m_window);
    const QPoint centre = button->mapTo(m_window.get(), button->rect().center());
    return m_pointer.clickAt(m_windowRect.topLeft() + centre);
}

void PortalPickWaylandTest::emptyWorkspace_pickTakesThePixelUnderThePointer()
{
    // The marker shows on the desktop at a known place.
    wayland::Marker marker(u"tintwell-marker"_s, kMarkerColour, kMarkerPlace.size());
    marker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&marker));
    QVERIFY(wayland::swaymsg(
        u"[title=\"tintwell-marker\"] move absolute position %1 %2"_s.arg(kMarkerPlace.x()).arg(kMarkerPlace.y())));
    QTRY_COMPARE(wayland::windowRect(marker.windowTitle()), std::optional<QRect>(kMarkerPlace));
    QTRY_COMPARE(wayland::screenPixel(kMarkerPlace.center()), kMarkerColour);
    const QPoint desktopPoint = kMarkerPlace.bottomRight() + QPoint(30, 30);
    QCOMPARE(wayland::screenPixel(desktopPoint), wayland::backgroundColour());

    QVERIFY(clickPickButton());
    QTRY_VERIFY(WindowProbe::shownOverlay(*m_window));
    QVERIFY(!WindowProbe::btPick(*m_window)->isEnabled());
    QVERIFY(m_told.empty());
    // The picture was taken with the marker on it; the marker goes, and the overlay shows it
    // where it was.
    marker.hide();
    QTRY_VERIFY(!wayland::windowRect(marker.windowTitle()));
    QTRY_COMPARE(wayland::screenPixel(kMarkerPlace.center()), kMarkerColour);

    // The preview follows the pointer over the desktop's picture, pixel for pixel.
    QVERIFY(m_pointer.move(desktopPoint));
    QTRY_COMPARE(WindowProbe::lbColor(*m_window)->BackColor(), fromRgb(wayland::backgroundColour()));
    QVERIFY(m_pointer.move(kMarkerPlace.topLeft()));
    QTRY_COMPARE(WindowProbe::lbColor(*m_window)->BackColor(), fromRgb(kMarkerColour));
    QVERIFY(m_pointer.move(kMarkerPlace.topLeft() - QPoint(1, 0)));
    QTRY_COMPARE(WindowProbe::lbColor(*m_window)->BackColor(), fromRgb(wayland::backgroundColour()));

    // The press takes the pixel under the pointer and ends the pick.
    QVERIFY(m_pointer.clickAt(kMarkerPlace.bottomRight()));
    QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));
    QCOMPARE(m_window->state().committed(), fromRgb(kMarkerColour));
    QCOMPARE(WindowProbe::lbColor(*m_window)->BackColor(), fromRgb(kMarkerColour));
    QVERIFY(WindowProbe::btPick(*m_window)->isEnabled());
    QVERIFY(m_told.empty());
}

void PortalPickWaylandTest::refusedScreenshot_leavesThePickButtonAndTells()
{
    QVERIFY(wayland::stopService(u"xdg-desktop-portal-wlr"_s));
    const ColorValue before = m_window->state().committed();

    QVERIFY(clickPickButton());
    QTRY_COMPARE(m_told.size(), std::size_t(1));
    QCOMPARE(m_told.front().text, texts::captureFailed(CaptureFailure::PortalRefused));
    QVERIFY(!WindowProbe::shownOverlay(*m_window));
    QVERIFY(WindowProbe::btPick(*m_window)->isEnabled());
    QCOMPARE(m_window->state().committed(), before);

    // The button still answers, and ends the same way, told again.
    QVERIFY(clickPickButton());
    QTRY_COMPARE(m_told.size(), std::size_t(2));
    QCOMPARE(m_told.back().text, texts::captureFailed(CaptureFailure::PortalRefused));
    QVERIFY(!WindowProbe::shownOverlay(*m_window));
    QVERIFY(WindowProbe::btPick(*m_window)->isEnabled());
}

QTEST_MAIN(PortalPickWaylandTest)
#include "test_portalpick_wayland.moc"
