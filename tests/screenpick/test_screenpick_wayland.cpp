// Screen picks on a Wayland compositor in the desktops people have: bars and title bars, another
// tiled window, two outputs, scale 2, mixed scales, the magnifier, the keyboard, and a second
// pick, the compositor's outputs read directly. The same program runs in several sessions
// (tests/screenpick/CMakeLists.txt): every case holds whatever the session's outputs, scales, bar
// and title bars.

#include "support/waylandsession.h"

#include "mainwindow/frmcolorpicker.h"
#include "mainwindow/frmcolorpicker_probe.h"
#include "screenpick/frmscreen.h"
#include "screenpick/magnifier.h"
#include "screenpick/portalscreenshot.h"
#include "screenpick/screenapi.h"
#include "screenpick/screenpicker.h"
#include "screenpick/snapshotsurface.h"
#include "surface/picturesurface.h"

#include <QGuiApplication>
#include <QJsonObject>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <memory>
#include <vector>

using namespace tintwell;
using namespace tintwell::testing;
using namespace Qt::StringLiterals;

namespace {

// One colour per output, none of them the desktop's or white.
constexpr QRgb kMarkerColours[] = {0xFFC81E3C, 0xFF1EC83C, 0xFF3C1EC8, 0xFFC8B41E};
// Where a marker lies on its output, from the output's top-left: below any bar, clear of the
// main window, which sway shows in the middle of the first output.
const QRect kMarkerPlace(100, 120, 40, 30);

} // namespace

class ScreenPickWaylandTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void pick_takesThePixelUnderThePointerOnEveryOutput();
    void pick_withAnotherTiledWindow_coversTheOutputAndTakesThePixel();
    void escape_endsThePickAndKeepsTheColour();
    void secondPick_keepsTheTakenColourUntilThePointerReachesTheOverlay();
    void pickStartedWithoutAMove_aimsWhereThePointerRests();
    void magnifier_isSeenAtEveryCornerAndEdgeOfTheFirstOutput();

private:
    bool clickPickButton();
    // Shows a marker on every output at kMarkerPlace; what went wrong, or nothing.
    QString placeMarkers();
    // Starts a pick and hides the markers, whose picture the overlay then shows; what went
    // wrong, or nothing.
    QString startPickOverMarkers();
    // The windows the compositor shows, for a failure's message.
    static QString shownWindows();
    // The middle of output i's marker, in the layout.
    QPoint markerCentre(int output) const;

    wayland::VirtualPointer m_pointer;
    std::unique_ptr<frmColorPicker> m_window;
    QRect m_windowRect;
    std::vector<std::unique_ptr<wayland::Marker>> m_markers;
    int m_told = 0;
};

void ScreenPickWaylandTest::initTestCase()
{
    const QString problem = wayland::sessionProblem();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(wayland::outputs().size() <= std::size(kMarkerColours));
    QVERIFY2(m_pointer.start(), qPrintable(m_pointer.errors()));
}

void ScreenPickWaylandTest::init()
{
    m_told = 0;
    m_window = std::make_unique<frmColorPicker>();
    connect(m_window.get(), &frmColorPicker::noticeShown, this, [this] { ++m_told; });
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    std::optional<QRect> shownAt;
    QTRY_VERIFY((shownAt = wayland::windowRect(m_window->windowTitle())).has_value());
    m_windowRect = *shownAt;
}

void ScreenPickWaylandTest::cleanup()
{
    m_markers.clear();
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_pointer.moveAway());
}

bool ScreenPickWaylandTest::clickPickButton()
{
    QPushButton* button = WindowProbe::btPick(*m_window);
    return m_pointer.clickAt(m_windowRect.topLeft() + button->mapTo(m_window.get(), button->rect().center()));
}

QPoint ScreenPickWaylandTest::markerCentre(int output) const
{
    return wayland::outputs()[output].geometry.topLeft() + kMarkerPlace.center();
}

// Empty when the magnifier the compositor shows on output has, in the middle of every cell, the
// snapshot pixel of that cell around the aim; otherwise what differs.
QString magnifierMismatchOnScreen(const frmScreen& overlay, QPoint aim, const wayland::Output& output)
{
    const Magnifier& magnifier = *overlay.magnifier;
    if (!magnifier.isShown())
        return u"no magnifier shown"_s;
    const QImage& snapshot = overlay.Picture1->Picture()->bitmap();
    const QRect place = magnifier.shownGeometry();
    const QImage shown =
        wayland::grabScreen(QRect(output.geometry.topLeft() + place.topLeft(), place.size()), output.scale);
    if (shown.isNull())
        return u"the screen cannot be read"_s;
    const MagnifierLayout layout = magnifierLayoutAt(output.scale);
    for (int row = 0; row < kMagnifierCells; ++row) {
        for (int column = 0; column < kMagnifierCells; ++column) {
            const QPoint pixel = aim + QPoint(column - kMagnifierCells / 2, row - kMagnifierCells / 2);
            const QRgb expected = snapshot.rect().contains(pixel) ? snapshot.pixel(pixel) : qRgb(0, 0, 0);
            const QPoint middle = layout.cellInside(column, row).center();
            const QRgb got = shown.pixel(middle);
            if ((got & 0xffffff) != (expected & 0xffffff))
                return u"cell %1, %2 shows %3 for %4"_s.arg(column)
                    .arg(row)
                    .arg(got & 0xffffff, 6, 16)
                    .arg(expected & 0xffffff, 6, 16);
        }
    }
    return {};
}

QString ScreenPickWaylandTest::shownWindows()
{
    QStringList shown;
    for (const QJsonObject& window : wayland::windows()) {
        const QJsonObject rect = window.value(u"rect"_s).toObject();
        shown << u"\"%1\" at %2,%3 %4x%5%6%7"_s.arg(window.value(u"name"_s).toString())
                     .arg(rect.value(u"x"_s).toInt())
                     .arg(rect.value(u"y"_s).toInt())
                     .arg(rect.value(u"width"_s).toInt())
                     .arg(rect.value(u"height"_s).toInt())
                     .arg(window.value(u"fullscreen_mode"_s).toInt() ? u" full-screen"_s : QString())
                     .arg(window.value(u"visible"_s).toBool() ? QString() : u" hidden"_s);
    }
    return shown.join(u"; "_s);
}

QString ScreenPickWaylandTest::placeMarkers()
{
    const std::vector<wayland::Output> outputs = wayland::outputs();
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        auto marker =
            std::make_unique<wayland::Marker>(u"tintwell-marker-%1"_s.arg(i), kMarkerColours[i], kMarkerPlace.size());
        marker->show();
        if (!QTest::qWaitForWindowExposed(marker.get()))
            return u"marker %1 was not exposed"_s.arg(i);
        // The compositor knows the window by its title a moment after it shows.
        if (!QTest::qWaitFor([&] { return wayland::windowRect(marker->windowTitle()).has_value(); }))
            return u"the compositor does not show marker %1"_s.arg(i);
        const QPoint at = outputs[i].geometry.topLeft() + kMarkerPlace.topLeft();
        if (!wayland::swaymsg(
                u"[title=\"%1\"] move absolute position %2 %3"_s.arg(marker->windowTitle()).arg(at.x()).arg(at.y())))
            return u"marker %1 could not be moved"_s.arg(i);
        if (!QTest::qWaitFor([&] { return wayland::screenPixel(markerCentre(int(i))) == kMarkerColours[i]; }))
            return u"marker %1 does not show at its place"_s.arg(i);
        m_markers.push_back(std::move(marker));
    }
    return {};
}

QString ScreenPickWaylandTest::startPickOverMarkers()
{
    if (QString problem = placeMarkers(); !problem.isEmpty())
        return problem;
    if (!clickPickButton())
        return u"the pick button could not be clicked"_s;
    if (!QTest::qWaitFor([&] { return WindowProbe::shownOverlay(*m_window) != nullptr; }))
        return u"the pick did not start"_s;
    for (const auto& marker : m_markers)
        marker->hide();
    const bool gone = QTest::qWaitFor([&] {
        for (const auto& marker : m_markers)
            if (wayland::windowRect(marker->windowTitle()))
                return false;
        return true;
    });
    if (!gone)
        return u"the markers did not go"_s;
    // The pick is up for a person once every output shows the frozen picture, markers and all.
    for (std::size_t i = 0; i < m_markers.size(); ++i) {
        if (!QTest::qWaitFor([&] { return wayland::screenPixel(markerCentre(int(i))) == kMarkerColours[i]; }, 10'000))
            return u"output %1 does not show the frozen picture; the compositor shows %2"_s.arg(i).arg(shownWindows());
    }
    return {};
}

void ScreenPickWaylandTest::pick_takesThePixelUnderThePointerOnEveryOutput()
{
    {
        const QString problem = startPickOverMarkers();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    const std::vector<wayland::Output> outputs = wayland::outputs();
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        // Each output shows its part of the picture where it showed the desktop.
        QTRY_COMPARE(wayland::screenPixel(markerCentre(int(i))), kMarkerColours[i]);
        QVERIFY(m_pointer.move(markerCentre(int(i))));
        QTRY_COMPARE(WindowProbe::lbColor(*m_window)->BackColor(), fromRgb(kMarkerColours[i]));
        // The magnifier beside the pointer shows the snapshot around the aimed pixel, which lies
        // in the marker.
        const auto screens = QGuiApplication::screens();
        const auto screen = std::find_if(screens.begin(), screens.end(),
                                         [&](const QScreen* shown) { return shown->name() == outputs[i].name; });
        QVERIFY(screen != screens.end());
        const frmScreen* overlay = WindowProbe::screenPicker(*m_window)->overlayOn(*screen);
        QVERIFY(overlay);
        const QPoint aim = WindowProbe::screenPicker(*m_window)->aim();
        QCOMPARE(WindowProbe::screenPicker(*m_window)->colourAt(aim), fromRgb(kMarkerColours[i]));
        QTRY_COMPARE(magnifierMismatchOnScreen(*overlay, aim, outputs[i]), QString());
        QVERIFY(m_pointer.move(markerCentre(int(i)) + QPoint(kMarkerPlace.width(), 0)));
        QTRY_COMPARE(WindowProbe::lbColor(*m_window)->BackColor(), fromRgb(wayland::backgroundColour()));
    }
    const int last = int(outputs.size()) - 1;
    QVERIFY(m_pointer.clickAt(markerCentre(last)));
    QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));
    QCOMPARE(m_window->state().committed(), fromRgb(kMarkerColours[last]));
    QVERIFY(WindowProbe::btPick(*m_window)->isEnabled());
    QCOMPARE(m_told, 0);
}

void ScreenPickWaylandTest::pick_withAnotherTiledWindow_coversTheOutputAndTakesThePixel()
{
    // A window without a fixed size: sway tiles it over the first output's workspace.
    QWidget tiled;
    tiled.setWindowTitle(u"tintwell-tiled"_s);
    tiled.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tiled));
    QTRY_VERIFY(wayland::windowRect(tiled.windowTitle()).has_value());

    {
        const QString problem = startPickOverMarkers();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    QTRY_COMPARE(wayland::screenPixel(markerCentre(0)), kMarkerColours[0]);
    QVERIFY(m_pointer.move(markerCentre(0)));
    QTRY_COMPARE(WindowProbe::lbColor(*m_window)->BackColor(), fromRgb(kMarkerColours[0]));
    // The press ends the pick wherever it lands on the output.
    QVERIFY(m_pointer.clickAt(markerCentre(0)));
    QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));
    QCOMPARE(m_window->state().committed(), fromRgb(kMarkerColours[0]));
}

void ScreenPickWaylandTest::escape_endsThePickAndKeepsTheColour()
{
    const ColorValue before = m_window->state().committed();
    {
        const QString problem = startPickOverMarkers();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    QVERIFY(m_pointer.move(markerCentre(0)));
    QTRY_COMPARE(WindowProbe::lbColor(*m_window)->BackColor(), fromRgb(kMarkerColours[0]));
    QVERIFY(wayland::typeKeys({u"Escape"_s}));
    QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));
    QCOMPARE(m_window->state().committed(), before);
    QCOMPARE(WindowProbe::lbColor(*m_window)->BackColor(), before);
    QVERIFY(WindowProbe::btPick(*m_window)->isEnabled());
}

void ScreenPickWaylandTest::secondPick_keepsTheTakenColourUntilThePointerReachesTheOverlay()
{
    {
        const QString problem = startPickOverMarkers();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    QVERIFY(m_pointer.clickAt(markerCentre(0)));
    QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));
    const ColorValue taken = fromRgb(kMarkerColours[0]);
    QCOMPARE(m_window->state().committed(), taken);

    // On the way back to the pick button and through the second click, with the pointer over
    // the main window all along, the shown colour stays the one taken.
    QVERIFY(clickPickButton());
    QTRY_VERIFY(WindowProbe::shownOverlay(*m_window));
    QCOMPARE(WindowProbe::lbColor(*m_window)->BackColor(), taken);
}

void ScreenPickWaylandTest::pickStartedWithoutAMove_aimsWhereThePointerRests()
{
    // The pick starts (as from a key binding) with the pointer resting on the first marker, and
    // Enter takes a colour before the pointer has moved: the compositor tells where the pointer
    // is only as the overlay maps under it. (The headless compositor draws the pointer into what
    // its screen copy gives, so the colour at the pointer's tip is the pointer's: the aim is what
    // is checked, and that Enter takes the colour there.)
    QVERIFY(placeMarkers().isEmpty());
    QVERIFY(m_pointer.move(markerCentre(0)));
    WindowProbe::btPick(*m_window)->click();
    QTRY_VERIFY(WindowProbe::shownOverlay(*m_window));
    const wayland::Output first = wayland::outputs().front();
    const QPoint resting = (markerCentre(0) - first.geometry.topLeft()) * first.scale;
    QTRY_COMPARE(WindowProbe::screenPicker(*m_window)->aim(), resting);
    const ColorValue there = WindowProbe::screenPicker(*m_window)->colourAt(resting);
    QCOMPARE(WindowProbe::lbColor(*m_window)->BackColor(), there);
    QVERIFY(wayland::typeKeys({u"Return"_s}));
    QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));
    QCOMPARE(m_window->state().committed(), there);
}

QTEST_MAIN(ScreenPickWaylandTest)
void ScreenPickWaylandTest::magnifier_isSeenAtEveryCornerAndEdgeOfTheFirstOutput()
{
    {
        const QString problem = startPickOverMarkers();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    const wayland::Output output = wayland::outputs().front();
    const QRect area = output.geometry;
    const auto screens = QGuiApplication::screens();
    const auto screen = std::find_if(screens.begin(), screens.end(),
                                     [&](const QScreen* shown) { return shown->name() == output.name; });
    QVERIFY(screen != screens.end());
    const frmScreen* overlay = WindowProbe::screenPicker(*m_window)->overlayOn(*screen);
    QVERIFY(overlay);
    const QPoint middle = area.center();
    for (const QPoint& at :
         {area.topLeft(), QPoint(middle.x(), area.top()), area.topRight(), QPoint(area.right(), middle.y()),
          area.bottomRight(), QPoint(middle.x(), area.bottom()), area.bottomLeft(), QPoint(area.left(), middle.y())}) {
        QVERIFY(m_pointer.move(at));
        QTRY_VERIFY(WindowProbe::screenPicker(*m_window)->aim() != QPoint(-1, -1));
        // Whatever pixel the pointer's place gives at this scale, the magnifier shows around it.
        QString mismatch;
        QVERIFY2(QTest::qWaitFor([&] {
                     return (mismatch = magnifierMismatchOnScreen(*overlay, WindowProbe::screenPicker(*m_window)->aim(),
                                                                  output))
                         .isEmpty();
                 }),
                 qPrintable(u"at %1, %2: %3"_s.arg(at.x()).arg(at.y()).arg(mismatch)));
        const QRect shown(area.topLeft() + overlay->magnifier->shownGeometry().topLeft(),
                          overlay->magnifier->shownGeometry().size());
        QVERIFY(area.contains(shown));
        QVERIFY(!shown.contains(at));
    }
    QVERIFY(wayland::typeKeys({u"Escape"_s}));
    QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));
}

#include "test_screenpick_wayland.moc"
