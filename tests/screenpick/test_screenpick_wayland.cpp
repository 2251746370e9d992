// Screen picks on a Wayland compositor in the desktops people have: bars and title bars, another
// tiled window, two outputs, scale 2, mixed scales, the magnifier, the keyboard, and a second
// pick, the compositor's outputs read directly. The same program runs in several sessions
// (tests/screenpick/CMakeLists.txt): every case holds whatever the session's outputs, scales, bar
// and title bars.

#include "magnifiercheck.h"
#include "patternpatch.h"
#include "support/roundedmean.h"
#include "support/waylandsession.h"

#include "mainwindow/frmcolorpicker.h"
#include "mainwindow/frmcolorpicker_probe.h"
#include "screenpick/frmscreen.h"
#include "screenpick/frontmirror.h"
#include "screenpick/magnifier.h"
#include "screenpick/portalscreenshot.h"
#include "screenpick/screenapi.h"
#include "screenpick/screenpicker.h"
#include "screenpick/snapshotsurface.h"
#include "state/picksettings.h"
#include "surface/picturesurface.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonObject>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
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
// The pattern of known pixels, in the first output's bottom-left corner, below the main window:
// 300 logical pixels wide, so that its red wraps from 255 to 0 at every scale.
const QSize kPatternSize(300, 64);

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
    void magnifier_isSeenBesideTheWindow_data();
    void magnifier_isSeenBesideTheWindow();
    void wheel_zoomsTheMagnifierAndASecondStartKeepsTheLevel();
    void brackets_takeTheRoundedMeanOfTheSampledSquare_data();
    void brackets_takeTheRoundedMeanOfTheSampledSquare();
    void clickOnTheWindow_takesTheDesktopBelowAndWorksNoControl_data();
    void clickOnTheWindow_takesTheDesktopBelowAndWorksNoControl();
    void pickUnderTheWindow_takesThePixelBelowIt_data();
    void pickUnderTheWindow_takesThePixelBelowIt();
    void inputAsTheOverlayGoesForARead_isNotLost_data();
    void inputAsTheOverlayGoesForARead_isNotLost();

private:
    bool clickPickButton();
    // Where a widget of the main window lies in the layout, and its middle there.
    QRect placeOf(const QWidget* widget) const;
    QPoint centreOf(const QWidget* widget) const { return placeOf(widget).center(); }
    // The overlay on an output while a pick runs; null when there is none.
    frmScreen* overlayOn(const wayland::Output& output) const;
    // The output the main window shows on, which need not be the first: its scale is the one the
    // window's pixels are read and frozen at. None when no output holds the window's middle.
    std::optional<wayland::Output> outputShowingWindow() const;
    // Shows a marker on every output at kMarkerPlace; what went wrong, or nothing.
    QString placeMarkers();
    // Starts a pick and hides the markers, whose picture the overlay then shows; what went
    // wrong, or nothing.
    QString startPickOverMarkers();
    // Starts a pick and hides shown, a window that showed colour at the point at: the pick is up
    // once the screen shows it there still, from the frozen picture. What went wrong, or nothing.
    QString startPickHiding(QWidget& shown, QPoint at, QRgb colour);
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

// Shows window and moves it to at, in the layout; what went wrong, or nothing.
QString placeWindow(QWidget& window, QPoint at);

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
    // Each case starts at the default zoom.
    QFile::remove(pickSettingsPath());
    m_window = std::make_unique<frmColorPicker>();
    connect(m_window.get(), &frmColorPicker::noticeShown, this, [this] { ++m_told; });
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    std::optional<QRect> shownAt;
    QTRY_VERIFY((shownAt = wayland::windowRect(m_window->windowTitle())).has_value());
    m_windowRect = *shownAt;
    // sway opens a window on the output that has the focus, which a pick ended on another output
    // leaves there: each case starts with the window in the middle of the first output, where
    // the cases look for it.
    const QRect first = wayland::outputs().front().geometry;
    if (!first.contains(m_windowRect)) {
        const QPoint middle = first.center() - QPoint(m_windowRect.width() / 2, m_windowRect.height() / 2);
        const QString problem = placeWindow(*m_window, middle);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        m_windowRect.moveTopLeft(middle);
    }
}

void ScreenPickWaylandTest::cleanup()
{
    m_markers.clear();
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_pointer.moveAway());
}

bool ScreenPickWaylandTest::clickPickButton() { return m_pointer.clickAt(centreOf(WindowProbe::btPick(*m_window))); }

QRect ScreenPickWaylandTest::placeOf(const QWidget* widget) const
{
    return QRect(m_windowRect.topLeft() + widget->mapTo(m_window.get(), QPoint(0, 0)), widget->size());
}

frmScreen* ScreenPickWaylandTest::overlayOn(const wayland::Output& output) const
{
    const auto screens = QGuiApplication::screens();
    const auto screen = std::find_if(screens.begin(), screens.end(),
                                     [&](const QScreen* shown) { return shown->name() == output.name; });
    return screen == screens.end() ? nullptr : WindowProbe::screenPicker(*m_window)->overlayOn(*screen);
}

std::optional<wayland::Output> ScreenPickWaylandTest::outputShowingWindow() const
{
    const auto outputs = wayland::outputs();
    const auto shownOn = std::find_if(outputs.begin(), outputs.end(), [&](const wayland::Output& candidate) {
        return candidate.geometry.contains(m_windowRect.center());
    });
    if (shownOn == outputs.end())
        return std::nullopt;
    return *shownOn;
}

QPoint ScreenPickWaylandTest::markerCentre(int output) const
{
    return wayland::outputs()[output].geometry.topLeft() + kMarkerPlace.center();
}

// Empty when the magnifier the compositor shows on output has, in the middle of every cell, the
// snapshot pixel of that cell around the aim, enlarged zoom times around a sample of side sample;
// otherwise what differs.
QString magnifierMismatchOnScreen(const frmScreen& overlay, QPoint aim, const wayland::Output& output,
                                  int zoom = kMagnifierZoom, int sample = 1)
{
    const Magnifier& magnifier = *overlay.magnifier;
    if (!magnifier.isShown())
        return u"no magnifier shown"_s;
    const MagnifierLayout layout = magnifierLayoutAt(output.scale, zoom, sample);
    if (magnifier.picture().size() != layout.size())
        return u"a magnifier of %1 by %2 pixels"_s.arg(magnifier.picture().width()).arg(magnifier.picture().height());
    const QRect place = magnifier.shownGeometry();
    const QImage shown =
        wayland::grabScreen(QRect(output.geometry.topLeft() + place.topLeft(), place.size()), output.scale);
    if (shown.isNull())
        return u"the screen cannot be read"_s;
    return magnifierCellsMismatch(shown, QPoint(0, 0), overlay.Picture1->Picture()->bitmap(), aim, layout);
}

// What an output shows at a point of the layout, in its own device pixels: the top-left one of
// the point's device pixels; 0 where it cannot be read.
QRgb shownAt(QPoint at)
{
    for (const wayland::Output& output : wayland::outputs()) {
        if (output.geometry.contains(at)) {
            const QImage one = wayland::grabScreen(QRect(at, QSize(1, 1)), output.scale);
            return one.isNull() ? 0 : one.pixel(0, 0);
        }
    }
    return 0;
}

// Puts a window at a point of the layout: shows it, and once the compositor knows it, moves it
// there (a window of a fixed size floats); what went wrong, or nothing.
QString placeWindow(QWidget& window, QPoint at)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return u"\"%1\" was not exposed"_s.arg(window.windowTitle());
    // The compositor knows the window by its title a moment after it shows; it is moved by its
    // id, since a title criterion is a pattern, which the main window's title is not.
    if (!QTest::qWaitFor([&] { return wayland::windowRect(window.windowTitle()).has_value(); }))
        return u"the compositor does not show \"%1\""_s.arg(window.windowTitle());
    qint64 id = -1;
    for (const QJsonObject& node : wayland::windows()) {
        if (node.value(u"name"_s).toString() == window.windowTitle())
            id = node.value(u"id"_s).toInteger();
    }
    if (id < 0 || !wayland::swaymsg(u"[con_id=%1] move absolute position %2 %3"_s.arg(id).arg(at.x()).arg(at.y())))
        return u"\"%1\" could not be moved"_s.arg(window.windowTitle());
    if (!QTest::qWaitFor([&] { return wayland::windowRect(window.windowTitle()) == QRect(at, window.size()); }))
        return u"\"%1\" does not lie where it was moved"_s.arg(window.windowTitle());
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
    m_markers.clear();
    const std::vector<wayland::Output> outputs = wayland::outputs();
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        auto marker =
            std::make_unique<wayland::Marker>(u"tintwell-marker-%1"_s.arg(i), kMarkerColours[i], kMarkerPlace.size());
        if (QString problem = placeWindow(*marker, outputs[i].geometry.topLeft() + kMarkerPlace.topLeft());
            !problem.isEmpty())
            return problem;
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

QString ScreenPickWaylandTest::startPickHiding(QWidget& shown, QPoint at, QRgb colour)
{
    if (!clickPickButton())
        return u"the pick button could not be clicked"_s;
    if (!QTest::qWaitFor([&] { return WindowProbe::shownOverlay(*m_window) != nullptr; }))
        return u"the pick did not start"_s;
    shown.hide();
    if (!QTest::qWaitFor([&] { return !wayland::windowRect(shown.windowTitle()); }))
        return u"\"%1\" did not go"_s.arg(shown.windowTitle());
    if (!QTest::qWaitFor([&] { return shownAt(at) == colour; }, 10'000))
        return u"the frozen picture does not show; the compositor shows %1"_s.arg(shownWindows());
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
        const frmScreen* overlay = overlayOn(outputs[i]);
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

void ScreenPickWaylandTest::magnifier_isSeenAtEveryCornerAndEdgeOfTheFirstOutput()
{
    {
        const QString problem = startPickOverMarkers();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    const wayland::Output output = wayland::outputs().front();
    const QRect area = output.geometry;
    const frmScreen* overlay = overlayOn(output);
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

void ScreenPickWaylandTest::magnifier_isSeenBesideTheWindow_data()
{
    // Where the pointer rests, from the middle of a side of the main window (or its corner, or
    // its middle): the drawn window lies under the magnifier, which shows whole.
    QTest::addColumn<QString>("side");
    QTest::addColumn<QPoint>("offset");
    QTest::newRow("22 px left of the window") << u"left"_s << QPoint(-22, 0);
    QTest::newRow("22 px right of the window") << u"right"_s << QPoint(22, 0);
    QTest::newRow("22 px above the window") << u"top"_s << QPoint(0, -22);
    QTest::newRow("22 px below the window") << u"bottom"_s << QPoint(0, 22);
    QTest::newRow("left of the window near a corner") << u"top left"_s << QPoint(-22, 10);
    QTest::newRow("on the window's right edge") << u"right"_s << QPoint(-3, 0);
    QTest::newRow("on the window") << u"middle"_s << QPoint(0, 0);
}

void ScreenPickWaylandTest::magnifier_isSeenBesideTheWindow()
{
    QFETCH(QString, side);
    QFETCH(QPoint, offset);
    const QRect window = m_windowRect;
    QPoint at = offset;
    if (side == u"left"_s)
        at += QPoint(window.left(), window.center().y());
    else if (side == u"right"_s)
        at += QPoint(window.right(), window.center().y());
    else if (side == u"top"_s)
        at += QPoint(window.center().x(), window.top());
    else if (side == u"bottom"_s)
        at += QPoint(window.center().x(), window.bottom());
    else if (side == u"top left"_s)
        at += window.topLeft();
    else
        at += window.center();
    {
        const QString problem = startPickOverMarkers();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    const auto outputs = wayland::outputs();
    const auto output = std::find_if(outputs.begin(), outputs.end(),
                                     [&](const wayland::Output& shown) { return shown.geometry.contains(at); });
    QVERIFY(output != outputs.end());
    const frmScreen* overlay = overlayOn(*output);
    QVERIFY(overlay);
    QVERIFY(m_pointer.move(at));
    const QPoint aim = overlay->Picture1->origin() + (at - output->geometry.topLeft()) * output->scale;
    QTRY_COMPARE(WindowProbe::screenPicker(*m_window)->aim(), aim);
    // On the window its picture steps aside and the desktop under it is read again, for which
    // sway's overlay goes for a moment: the pixel aimed at is read first.
    if (m_windowRect.contains(at))
        QTRY_VERIFY(!WindowProbe::screenPicker(*m_window)->frontWindowPicture().contains(aim) && overlay->isVisible());
    // Read back from the screen: every enlarged pixel shows, so neither the window nor its
    // picture lies over the magnifier.
    QString mismatch;
    QVERIFY2(QTest::qWaitFor([&] { return (mismatch = magnifierMismatchOnScreen(*overlay, aim, *output)).isEmpty(); }),
             qPrintable(mismatch));
    const QRect shown = overlay->magnifier->shownGeometry().translated(output->geometry.topLeft());
    QVERIFY(output->geometry.contains(shown));
    QVERIFY(!shown.contains(at));
    // It keeps clear of the window's live picture, whose preview stays in sight: where the window
    // stands, or, with the pointer on it, where its picture has stepped aside to.
    const QRect picture = overlay->mirror->geometry().translated(output->geometry.topLeft());
    QVERIFY(overlay->mirror->isVisible());
    QCOMPARE(picture.contains(at), false);
    QCOMPARE(picture == m_windowRect, !m_windowRect.contains(at));
    QVERIFY(!shown.intersects(picture));
    QVERIFY(wayland::typeKeys({u"Escape"_s}));
    QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));
}

void ScreenPickWaylandTest::wheel_zoomsTheMagnifierAndASecondStartKeepsTheLevel()
{
    QCOMPARE(WindowProbe::screenPicker(*m_window)->zoom(), kMagnifierZoom);
    {
        const QString problem = startPickOverMarkers();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    const wayland::Output output = wayland::outputs().front();
    const frmScreen* overlay = overlayOn(output);
    QVERIFY(overlay);
    // The aim on the marker's top-left pixel: the magnifier shows the marker and the desktop
    // around it, whose edge lies in other cells at each zoom.
    const QPoint corner = output.geometry.topLeft() + kMarkerPlace.topLeft();
    const QPoint aim = overlay->Picture1->origin() + kMarkerPlace.topLeft() * output.scale;
    QVERIFY(m_pointer.move(corner));
    QTRY_COMPARE(WindowProbe::screenPicker(*m_window)->aim(), aim);
    QString mismatch;
    QVERIFY2(QTest::qWaitFor([&] { return (mismatch = magnifierMismatchOnScreen(*overlay, aim, output)).isEmpty(); }),
             qPrintable(mismatch));
    // Notches away from the person zoom in, towards them out, one level a notch, held at the
    // ends; two notches at once go two levels.
    const struct
    {
        int notches;
        int zoom;
    } turns[] = {{-1, 12}, {-1, 16}, {-1, 24}, {-1, 32}, {-1, 32}, {1, 24},  {1, 16}, {1, 12},
                 {1, 8},   {1, 6},   {1, 4},   {1, 4},   {-1, 6},  {-2, 12}, {-1, 16}};
    for (const auto& turn : turns) {
        QVERIFY(m_pointer.wheel(turn.notches));
        QTRY_COMPARE(WindowProbe::screenPicker(*m_window)->zoom(), turn.zoom);
        // What the screen shows: the magnifier at that zoom, every cell the snapshot's pixel.
        QVERIFY2(QTest::qWaitFor([&] {
                     return (mismatch = magnifierMismatchOnScreen(*overlay, aim, output, turn.zoom)).isEmpty();
                 }),
                 qPrintable(u"zoom %1: %2"_s.arg(turn.zoom).arg(mismatch)));
        QCOMPARE(WindowProbe::screenPicker(*m_window)->aim(), aim);
    }
    // The wheel over where the window's picture stood zooms too, and works nothing of the window,
    // once the picture has stepped aside and the desktop under it has been read.
    const QPoint onBar = centreOf(WindowProbe::scColor(*m_window)[0]);
    const QPoint home = overlay->mirror->pos();
    QVERIFY(m_pointer.move(onBar));
    const QPoint barPixel = overlay->Picture1->origin() + (onBar - output.geometry.topLeft()) * output.scale;
    QTRY_VERIFY(overlay->mirror->pos() != home
                && !WindowProbe::screenPicker(*m_window)->frontWindowPicture().contains(barPixel)
                && WindowProbe::screenPicker(*m_window)->aim() == barPixel);
    const int bar = WindowProbe::scColor(*m_window)[0]->value();
    QVERIFY(m_pointer.wheel(-1));
    QTRY_COMPARE(WindowProbe::screenPicker(*m_window)->zoom(), 24);
    QVERIFY(m_pointer.wheel(1));
    QTRY_COMPARE(WindowProbe::screenPicker(*m_window)->zoom(), 16);
    QCOMPARE(WindowProbe::scColor(*m_window)[0]->value(), bar);
    QVERIFY(wayland::typeKeys({u"Escape"_s}));
    QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));
    QCOMPARE(readMagnifierZoom(), std::optional<int>(16));

    // A second start shows the magnifier at that level.
    m_window = std::make_unique<frmColorPicker>();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    std::optional<QRect> shownWindow;
    QTRY_VERIFY((shownWindow = wayland::windowRect(m_window->windowTitle())).has_value());
    m_windowRect = *shownWindow;
    QCOMPARE(WindowProbe::screenPicker(*m_window)->zoom(), 16);
    {
        const QString problem = startPickOverMarkers();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    const frmScreen* again = overlayOn(output);
    QVERIFY(again);
    QVERIFY(m_pointer.move(corner));
    QTRY_COMPARE(WindowProbe::screenPicker(*m_window)->aim(), aim);
    QVERIFY2(QTest::qWaitFor([&] { return (mismatch = magnifierMismatchOnScreen(*again, aim, output, 16)).isEmpty(); }),
             qPrintable(mismatch));
    QVERIFY(wayland::typeKeys({u"Escape"_s}));
    QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));
}

void ScreenPickWaylandTest::brackets_takeTheRoundedMeanOfTheSampledSquare_data()
{
    // The aimed device pixel of the pattern, from its top-left; a negative row counts from its
    // bottom (-1 the last), which is the output's bottom edge, and its left edge is the output's.
    // The pattern's red is the column modulo 256: around the wrap a mean is not the middle
    // pixel's, and a mean rounded differs from one cut down.
    QTest::addColumn<QPoint>("target");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("sample");
    const QString more = u"bracketright"_s;
    const QString less = u"bracketleft"_s;
    QTest::newRow("1, as at the start") << QPoint(256, 30) << QStringList() << 1;
    QTest::newRow("3 across the wrap") << QPoint(256, 30) << QStringList{more} << 3;
    QTest::newRow("7 across the wrap") << QPoint(256, 30) << QStringList(3, more) << 7;
    QTest::newRow("9, held at the largest") << QPoint(256, 30) << QStringList(6, more) << 9;
    QTest::newRow("up to 9 and back to 7") << QPoint(256, 30) << QStringList{more, more, more, more, less} << 7;
    QTest::newRow("back to 1, held at the smallest") << QPoint(256, 30) << QStringList{more, less, less} << 1;
    QTest::newRow("3 at the output's left edge") << QPoint(0, 30) << QStringList{more} << 3;
    QTest::newRow("7 at the output's bottom edge") << QPoint(100, -1) << QStringList(3, more) << 7;
    QTest::newRow("9 in the output's bottom-left corner") << QPoint(0, -1) << QStringList(4, more) << 9;
}

void ScreenPickWaylandTest::brackets_takeTheRoundedMeanOfTheSampledSquare()
{
    QFETCH(QPoint, target);
    QFETCH(QStringList, keys);
    QFETCH(int, sample);
    const wayland::Output output = wayland::outputs().front();
    const QPoint place(output.geometry.left(), output.geometry.bottom() + 1 - kPatternSize.height());
    PatternPatch pattern(QRect(QPoint(0, 0), kPatternSize));
    pattern.setWindowTitle(u"tintwell-pattern"_s);
    {
        const QString problem = placeWindow(pattern, place);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    // The output shows every pixel of the pattern as it was drawn.
    const QRect pixels(QPoint(0, 0), kPatternSize * output.scale);
    const auto showsPattern = [&] {
        const QImage shown = wayland::grabScreen(QRect(place, kPatternSize), output.scale);
        if (shown.size() != pixels.size())
            return false;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if ((shown.pixel(x, y) & 0xffffff) != (toRgb(pattern.colourOfPixel(QPoint(x, y))) & 0xffffff))
                    return false;
        return true;
    };
    QTRY_VERIFY(showsPattern());
    if (target.y() < 0)
        target.setY(pixels.height() + target.y());
    // The mean of the square's pixels on the output, each channel rounded.
    const ColorValue mean = fromRgb(roundedMean(sampledSquare(target, sample, pixels), [&pattern](QPoint pixel) {
        return toRgb(pattern.colourOfPixel(pixel));
    }));
    {
        const QPoint inside = place + QPoint(10, 10);
        const QString problem =
            startPickHiding(pattern, inside, toRgb(pattern.colourOfPixel(QPoint(10, 10) * output.scale)));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    const frmScreen* overlay = overlayOn(output);
    QVERIFY(overlay);
    // The pointer goes to the logical pixel holding the target, and the arrows on to the target
    // where that pixel holds more than one.
    const QPoint pointer = place + QPoint(target.x() / output.scale, target.y() / output.scale);
    QVERIFY(m_pointer.move(pointer));
    const QPoint origin = overlay->Picture1->origin() + (place - output.geometry.topLeft()) * output.scale;
    QTRY_COMPARE(WindowProbe::screenPicker(*m_window)->aim(), origin + (pointer - place) * output.scale);
    const QPoint rest = target - (pointer - place) * output.scale;
    const QStringList arrows = QStringList(rest.x(), u"Right"_s) + QStringList(rest.y(), u"Down"_s);
    if (!arrows.isEmpty())
        QVERIFY(wayland::typeKeys(arrows));
    QTRY_COMPARE(WindowProbe::screenPicker(*m_window)->aim(), origin + target);
    if (!keys.isEmpty())
        QVERIFY(wayland::typeKeys(keys));
    QTRY_COMPARE(WindowProbe::screenPicker(*m_window)->sampleSize(), sample);
    // The preview and the magnifier show the mean; the magnifier outlines the square in white
    // inside a black ring.
    QTRY_COMPARE(WindowProbe::lbColor(*m_window)->BackColor(), mean);
    const QPoint aim = origin + target;
    QString mismatch;
    QVERIFY2(QTest::qWaitFor([&] {
                 return (mismatch = magnifierMismatchOnScreen(*overlay, aim, output, kMagnifierZoom, sample)).isEmpty();
             }),
             qPrintable(mismatch));
    const MagnifierLayout layout = magnifierLayoutAt(output.scale, kMagnifierZoom, sample);
    const QRect magnifier = overlay->magnifier->shownGeometry().translated(output.geometry.topLeft());
    // The logical rectangle read holds the magnifier's device pixels, and at a scale up to one
    // device pixel more beyond its right and bottom edges.
    const QImage shown = wayland::grabScreen(magnifier, output.scale);
    QVERIFY(QRect(QPoint(0, 0), shown.size()).contains(QRect(QPoint(0, 0), layout.size())));
    const int first = layout.cells / 2 - sample / 2;
    const int last = layout.cells / 2 + sample / 2;
    const QPoint ringTopLeft = layout.cellInside(first, first).topLeft() - QPoint(1, 1);
    const QPoint ringBottomRight = layout.cellInside(last, last).bottomRight() + QPoint(1, 1);
    QCOMPARE(shown.pixel(ringTopLeft) & 0xffffff, 0xffffffu);
    QCOMPARE(shown.pixel(ringBottomRight) & 0xffffff, 0xffffffu);
    QCOMPARE(shown.pixel(ringTopLeft - QPoint(1, 1)) & 0xffffff, 0u);
    QCOMPARE(shown.pixel(ringBottomRight + QPoint(1, 1)) & 0xffffff, 0u);
    QVERIFY(wayland::typeKeys({u"Return"_s}));
    QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));
    QCOMPARE(m_window->state().committed(), mean);
}

void ScreenPickWaylandTest::clickOnTheWindow_takesTheDesktopBelowAndWorksNoControl_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("button");
    QTest::newRow("Quit") << u"Quit"_s << 1;
    QTest::newRow("Quit, right button") << u"Quit"_s << 3;
    QTest::newRow("palette") << u"palette"_s << 1;
    QTest::newRow("hue strip") << u"hue strip"_s << 1;
}

void ScreenPickWaylandTest::clickOnTheWindow_takesTheDesktopBelowAndWorksNoControl()
{
    QFETCH(QString, control);
    QFETCH(int, button);
    const std::optional<wayland::Output> shownOn = outputShowingWindow();
    QVERIFY(shownOn);
    const wayland::Output output = *shownOn;
    // The grid of named colours, whose cell of the colour shown gets a white outline; a marker of
    // the colour of its top-left cell.
    QVERIFY(m_pointer.clickAt(centreOf(WindowProbe::opPal(*m_window)[2])));
    QTRY_VERIFY(WindowProbe::opPal(*m_window)[2]->isChecked());
    QVERIFY(m_pointer.moveAway());
    const QPoint firstCell = placeOf(WindowProbe::pcMain(*m_window)).topLeft() + QPoint(12, 12);
    QRgb cellColour = 0;
    QTRY_VERIFY((cellColour = shownAt(firstCell)) != 0 && cellColour == shownAt(firstCell + QPoint(1, 1)));
    wayland::Marker web(u"tintwell-web"_s, cellColour, kMarkerPlace.size());
    const QPoint webPlace = output.geometry.topLeft() + kMarkerPlace.topLeft();
    {
        const QString problem = placeWindow(web, webPlace);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    QTRY_COMPARE(shownAt(webPlace + QPoint(5, 5)), cellColour);
    // The marker took the focus as it showed; the window gets it back, as the click on its pick
    // button gives it, so that its look read now is the one the pick freezes.
    QVERIFY(wayland::focusWindow(m_window->windowTitle()));
    QTRY_VERIFY(m_window->isActiveWindow());
    QWidget* target = control == u"Quit"_s      ? static_cast<QWidget*>(WindowProbe::btExit(*m_window))
                      : control == u"palette"_s ? WindowProbe::pcMain(*m_window)
                                                : WindowProbe::pcVertical(*m_window);
    const QRect area = placeOf(target);
    const auto readArea = [&] { return wayland::grabScreen(area, output.scale); };
    const QImage before = readArea();
    QVERIFY(!before.isNull());

    {
        const QString problem = startPickHiding(web, webPlace + QPoint(5, 5), cellColour);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    // The window's picture is drawn live over the frozen screen: it shows the preview.
    QVERIFY(m_pointer.move(webPlace + QPoint(5, 5)));
    QTRY_COMPARE(WindowProbe::lbColor(*m_window)->BackColor(), fromRgb(cellColour));
    QTRY_COMPARE(shownAt(centreOf(WindowProbe::lbColor(*m_window))) & 0xffffff, cellColour & 0xffffff);
    // A logical pixel of the area, in device pixels of the pictures read.
    const auto devicePixel = [&](QPoint at) { return (at - area.topLeft()) * output.scale; };
    QPoint at = area.center();
    QImage during;
    if (control == u"palette"_s) {
        // A pixel of the grid that the preview changed: the outline of the cell now marked.
        QVERIFY(QTest::qWaitFor([&] {
            during = readArea();
            return during.size() == before.size() && during != before;
        }));
        bool found = false;
        for (int y = 0; y < area.height() && !found; ++y) {
            for (int x = 0; x < area.width() && !found; ++x) {
                const QPoint device = devicePixel(area.topLeft() + QPoint(x, y));
                if (before.pixel(device) != during.pixel(device)) {
                    at = area.topLeft() + QPoint(x, y);
                    found = true;
                }
            }
        }
        QVERIFY(found);
    }
    // The pixel the frozen screen shows there, as it was before the pick; where the live picture
    // changed it, the one taken is not what the window shows now.
    const frmScreen* overlay = overlayOn(output);
    QVERIFY(overlay);
    const ColorValue frozen = WindowProbe::screenPicker(*m_window)->colourAt(
        overlay->Picture1->origin() + (at - output.geometry.topLeft()) * output.scale);
    QCOMPARE(toRgb(frozen) & 0xffffff, before.pixel(devicePixel(at)) & 0xffffff);
    if (!during.isNull())
        QVERIFY(toRgb(frozen) != during.pixel(devicePixel(at)));
    // The window's picture steps aside as the pointer reaches it, and the click takes what the
    // desktop shows under where the window stands: sway's background.
    const ColorValue below = fromRgb(qgetenv("TINTWELL_WAYLAND_BACKGROUND").toUInt(nullptr, 16));
    QVERIFY(toRgb(frozen) != toRgb(below));
    QVERIFY(m_pointer.clickAt(at, button));
    QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));
    // The window stays, and no control was worked: the colour stays the one taken, also once
    // the release is long past.
    QCOMPARE(m_window->state().committed(), below);
    QTest::qWait(300);
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_window->state().committed(), below);
    QCOMPARE(WindowProbe::lbColor(*m_window)->BackColor(), below);
    QVERIFY(WindowProbe::btPick(*m_window)->isEnabled());
    QCOMPARE(m_told, 0);
    // After the pick the window works again: the next click on it is its own.
    if (control == u"Quit"_s && button == 1) {
        QVERIFY(m_pointer.clickAt(at));
        QTRY_VERIFY(!m_window->isVisible());
    }
}

void ScreenPickWaylandTest::pickUnderTheWindow_takesThePixelBelowIt_data()
{
    // Where the pointer goes, as parts of the window's width and height from its top-left, and
    // how the colour is taken there.
    QTest::addColumn<QPointF>("where");
    QTest::addColumn<bool>("byClick");
    QTest::newRow("click near the top-left") << QPointF(0.1, 0.15) << true;
    QTest::newRow("click in the middle") << QPointF(0.5, 0.5) << true;
    QTest::newRow("Enter near the bottom-right") << QPointF(0.9, 0.9) << false;
}

void ScreenPickWaylandTest::pickUnderTheWindow_takesThePixelBelowIt()
{
    QFETCH(QPointF, where);
    QFETCH(bool, byClick);
    const std::optional<wayland::Output> shownOn = outputShowingWindow();
    QVERIFY(shownOn);
    const wayland::Output output = *shownOn;
    // A pattern of known pixels just where the main window stands, under it.
    PatternPatch pattern(QRect(QPoint(0, 0), m_windowRect.size()));
    pattern.setWindowTitle(u"tintwell-pattern"_s);
    {
        const QString problem = placeWindow(pattern, m_windowRect.topLeft());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    QVERIFY(wayland::focusWindow(m_window->windowTitle()));
    QTRY_VERIFY(m_window->isActiveWindow());
    const QPoint target(int(where.x() * m_windowRect.width()), int(where.y() * m_windowRect.height()));
    const QPoint at = m_windowRect.topLeft() + target;
    const QRgb underneath = toRgb(pattern.colourOfPixel(target * output.scale)) & 0xffffff;
    // The window is in front of the pattern, and shows something else there.
    QTRY_VERIFY(shownAt(at) != 0 && (shownAt(at) & 0xffffff) != underneath);

    QVERIFY(clickPickButton());
    QTRY_VERIFY(WindowProbe::shownOverlay(*m_window) != nullptr);
    // The pick is up once the compositor shows its overlay full-screen.
    const auto overlayShown = [] {
        const std::vector<QJsonObject> shown = wayland::windows();
        return std::any_of(shown.begin(), shown.end(), [](const QJsonObject& window) {
            return window.value(u"fullscreen_mode"_s).toInt() != 0 && window.value(u"visible"_s).toBool();
        });
    };
    QTRY_VERIFY(overlayShown());
    const frmScreen* overlay = overlayOn(output);
    QVERIFY(overlay);
    QTRY_VERIFY(overlay->mirror->isVisible());
    const QPoint home = overlay->mirror->pos();
    const QImage frozen = overlay->Picture1->Picture()->bitmap().copy();
    const QPoint pixel = overlay->Picture1->origin() + (at - output.geometry.topLeft()) * output.scale;
    QVERIFY((frozen.pixel(pixel) & 0xffffff) != underneath);

    QVERIFY(m_pointer.move(at));
    // The window's picture steps aside, and still shows the preview live: the colour under the
    // pointer, once the desktop below has been read.
    QTRY_VERIFY(overlay->mirror->pos() != home);
    QVERIFY(!overlay->mirror->geometry().contains(at - output.geometry.topLeft()));
    QTRY_COMPARE(toRgb(WindowProbe::lbColor(*m_window)->BackColor()) & 0xffffff, underneath);
    // The picture is drawn smaller where the window cannot stand clear of the pointer whole.
    const qreal drawn = overlay->mirror->width() / qreal(m_window->width());
    const QPoint swatch =
        output.geometry.topLeft() + overlay->mirror->pos()
        + (QPointF(placeOf(WindowProbe::lbColor(*m_window)).center() - m_windowRect.topLeft()) * drawn).toPoint();
    QTRY_COMPARE(shownAt(swatch) & 0xffffff, underneath);
    // The screen shows the pattern there now, from the snapshot; the rest of the frozen picture
    // is as it was.
    QTRY_COMPARE(shownAt(at) & 0xffffff, underneath);
    const QImage patched = overlay->Picture1->Picture()->bitmap();
    const QRect windowPixels(overlay->Picture1->origin()
                                 + (m_windowRect.topLeft() - output.geometry.topLeft()) * output.scale,
                             m_windowRect.size() * output.scale);
    QCOMPARE(patched.size(), frozen.size());
    int changedOutside = 0;
    for (int y = 0; y < frozen.height(); ++y)
        for (int x = 0; x < frozen.width(); ++x)
            changedOutside += !windowPixels.contains(x, y) && patched.pixel(x, y) != frozen.pixel(x, y);
    QCOMPARE(changedOutside, 0);

    if (byClick)
        QVERIFY(m_pointer.click());
    else
        QVERIFY(wayland::typeKeys({u"Return"_s}));
    QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));
    QCOMPARE(toRgb(m_window->state().committed()) & 0xffffff, underneath);
    // After the pick the window stands where it stood, painted as it looks, once the compositor
    // has taken the overlay down.
    QTRY_COMPARE(wayland::windowRect(m_window->windowTitle()), std::optional<QRect>(m_windowRect));
    // Every opaque pixel of the window shows as the window draws it (the pointer moved away). The
    // window's look is drawn into a cleared picture: its grab() is not cleared first, since the
    // window fills its background, and holds stale memory outside its mask (the rounded corners),
    // which the screen shows see-through.
    QVERIFY(m_pointer.moveAway());
    const auto differingPixels = [&] {
        QImage look(m_window->size() * output.scale, QImage::Format_ARGB32);
        look.setDevicePixelRatio(output.scale);
        look.fill(Qt::transparent);
        m_window->render(&look);
        const QImage shown = wayland::grabScreen(m_windowRect, output.scale);
        if (shown.size() != look.size())
            return -1;
        int opaque = 0;
        int differing = 0;
        for (int y = 0; y < look.height(); ++y) {
            for (int x = 0; x < look.width(); ++x) {
                const bool compared = qAlpha(look.pixel(x, y)) == 255;
                opaque += compared;
                differing += compared && (look.pixel(x, y) & 0xffffff) != (shown.pixel(x, y) & 0xffffff);
            }
        }
        // All but the corners is opaque: the comparison covers the window.
        if (opaque * 10 < look.width() * look.height() * 9)
            return -2;
        return differing;
    };
    QTRY_COMPARE(differingPixels(), 0);
}

namespace {

// Runs a handler once, in the moment a widget is hidden.
class OnHide : public QObject
{
public:
    OnHide(QWidget& widget, std::function<void()> handler) : m_widget(&widget), m_handler(std::move(handler))
    {
        widget.installEventFilter(this);
    }
    bool ran() const { return m_ran; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget && event->type() == QEvent::Hide && !m_ran) {
            m_ran = true;
            m_widget->removeEventFilter(this);
            m_handler();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_widget;
    std::function<void()> m_handler;
    bool m_ran = false;
};

} // namespace

void ScreenPickWaylandTest::inputAsTheOverlayGoesForARead_isNotLost_data()
{
    // What the pointer does in the very moment sway's overlay goes for the read of the desktop
    // under where the window stands, when the compositor has no window of the program under it:
    // a press on the window, released a person's click later; or a move onto the marker, where
    // the pointer then rests.
    QTest::addColumn<bool>("pressing");
    QTest::newRow("a press on the window") << true;
    QTest::newRow("a move onto the marker") << false;
}

void ScreenPickWaylandTest::inputAsTheOverlayGoesForARead_isNotLost()
{
    QFETCH(bool, pressing);
    {
        const QString problem = startPickOverMarkers();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    const wayland::Output output = wayland::outputs().front();
    frmScreen* overlay = overlayOn(output);
    QVERIFY(overlay);
    QTRY_VERIFY(overlay->mirror->isVisible());
    const QPoint onWindow = m_windowRect.center();
    const QPoint marker = markerCentre(0);
    bool sent = false;
    OnHide atOnce(*overlay, [&] { sent = pressing ? m_pointer.pressNow() : m_pointer.jumpNow(marker); });
    // The window's picture steps aside as the pointer reaches it, and the overlay goes for a
    // moment.
    QVERIFY(m_pointer.move(onWindow));
    QTRY_VERIFY(atOnce.ran());
    QVERIFY(sent);
    ScreenPicker& picker = *WindowProbe::screenPicker(*m_window);
    if (pressing) {
        QTest::qWait(100); // the button held as a person holds it
        QVERIFY(m_pointer.release());
    } else {
        // Once the overlay is back, the aim is where the pointer rests, and a click takes it.
        const QPoint aim = overlay->Picture1->origin() + (marker - output.geometry.topLeft()) * output.scale;
        QTRY_COMPARE(picker.aim(), aim);
        QVERIFY(m_pointer.click());
    }
    QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));
    // The desktop under the window is sway's background; no control of the window was worked.
    const ColorValue taken = fromRgb(pressing ? wayland::backgroundColour() : kMarkerColours[0]);
    QCOMPARE(m_window->state().committed(), taken);
    QVERIFY(m_window->isVisible());
    QVERIFY(WindowProbe::btPick(*m_window)->isEnabled());
    // The frozen screen goes, as a person sees it go, before the window does.
    QTRY_VERIFY(!overlay->isVisible());
}

QTEST_MAIN(ScreenPickWaylandTest)
#include "test_screenpick_wayland.moc"
