// A screen pick as a person makes it on a desktop with a window manager (openbox): real pointer
// moves, clicks that are a press, a hold and a release, and keys, all through the X server. What
// counts is what the screen shows and what the window keeps.

#include "colourpatch.h"
#include "magnifiercheck.h"
#include "patternpatch.h"
#include "support/realinput.h"
#include "support/roundedmean.h"

#include "mainwindow/frmcolorpicker.h"
#include "mainwindow/frmcolorpicker_probe.h"
#include "screenpick/frmscreen.h"
#include "screenpick/magnifier.h"
#include "screenpick/screenpicker.h"
#include "screenpick/snapshotsurface.h"
#include "state/picksettings.h"
#include "state/slotstore.h"
#include "surface/picturesurface.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMargins>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace tintwell;
using namespace tintwell::testing;

namespace {

// A window that never stops changing its colour, and counts the presses it gets.
class ChangingPatch : public QWidget
{
public:
    explicit ChangingPatch(const QRect& geometry) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(geometry);
        connect(&m_tick, &QTimer::timeout, this, [this] {
            ++m_step;
            repaint();
        });
        m_tick.start(5);
        show();
    }

    static bool isItsColour(ColorValue colour) { return green(colour) == 50 && blue(colour) == 90; }
    int presses() const { return m_presses; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), QColor(toRgb(rgb(m_step % 256, 50, 90))));
    }
    void mousePressEvent(QMouseEvent*) override { ++m_presses; }

private:
    QTimer m_tick;
    int m_step = 0;
    int m_presses = 0;
};

// Where a widget's middle is on the screen, from the X server's own place of its window.
QPoint centreOf(const QWidget* widget)
{
    const QWidget* window = widget->window();
    return realWindowOrigin(window->winId()) + widget->mapTo(window, widget->rect().center());
}

// What xprop says of a property of a window, the part after " = "; empty where it has none.
QString propertyOf(WId window, const QString& property)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), property});
    if (!xprop.waitForFinished(5000))
        return {};
    const QString said = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const qsizetype equals = said.indexOf(QLatin1String(" = "));
    return equals < 0 ? QString() : said.mid(equals + 3);
}

// The window manager's states of a window, as it has set them.
QStringList windowStatesOf(WId window)
{
    return propertyOf(window, QStringLiteral("_NET_WM_STATE")).split(QStringLiteral(", "), Qt::SkipEmptyParts);
}

// The frame the window manager says it draws around a window; none where it says nothing.
QMargins frameExtentsOf(WId window)
{
    const QStringList sides = propertyOf(window, QStringLiteral("_NET_FRAME_EXTENTS")).split(QStringLiteral(", "));
    if (sides.size() != 4)
        return {};
    return QMargins(sides[0].toInt(), sides[2].toInt(), sides[1].toInt(), sides[3].toInt());
}

// Asks the window manager for its frame around a window that asked for none (the Motif hints'
// decorations, all of them), and waits for it to draw one.
bool decorate(WId window)
{
    if (QProcess::execute(QStringLiteral("xprop"),
                          {QStringLiteral("-id"), QString::number(window), QStringLiteral("-f"),
                           QStringLiteral("_MOTIF_WM_HINTS"), QStringLiteral("32c"), QStringLiteral("-set"),
                           QStringLiteral("_MOTIF_WM_HINTS"), QStringLiteral("2, 0, 1, 0, 0")})
        != 0)
        return false;
    return QTest::qWaitFor([window] {
        const QMargins extents = frameExtentsOf(window);
        return extents.top() > 2 && extents.left() > 0 && extents.bottom() > 0;
    });
}

} // namespace

class ScreenPickUnderWindowManagerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void preview_showsOnTheScreenInTheMainWindowDuringThePick();
    void heldClicks_takeTheColourAndLaterMovesChangeNothing();
    void laterPick_liesAboveWindowsRaisedSinceTheFirst();
    void escape_bringsBackWhatWasShownAndCommitted();
    void picks_goToTheFrontOfTheRecentColoursAndPreviewsAndEscapeAddNone();
    void enterAndSpace_takeTheColourUnderThePointer_data();
    void enterAndSpace_takeTheColourUnderThePointer();
    void arrows_moveTheAimByOneOrTenDevicePixels();
    void spaceWithThePickButtonFocused_neverOpensTheDialog();
    void magnifier_showsTheSnapshotAroundTheAim_data();
    void magnifier_showsTheSnapshotAroundTheAim();
    void magnifier_isSeenAtEveryEdgeAndBesideTheWindow_data();
    void magnifier_isSeenAtEveryEdgeAndBesideTheWindow();
    void wheel_zoomsTheMagnifierAndASecondStartKeepsTheLevel();
    void brackets_takeTheRoundedMeanOfTheSampledSquare_data();
    void brackets_takeTheRoundedMeanOfTheSampledSquare();
    void clickOnTheWindow_takesTheDesktopBelowAndWorksNoControl_data();
    void clickOnTheWindow_takesTheDesktopBelowAndWorksNoControl();
    void desktopUnderTheWindow_isPickedAsTheWindowStepsAside_data();
    void desktopUnderTheWindow_isPickedAsTheWindowStepsAside();
    void clickWhileTheDesktopBelowIsRead_staysWithThePick();
    void takeAsThePointerReachesTheWindow_waitsForTheDesktopBelow_data();
    void takeAsThePointerReachesTheWindow_waitsForTheDesktopBelow();
    void pointerOnTheWindowFrame_stepsItAsideAndTakesTheDesktopBelow_data();
    void pointerOnTheWindowFrame_stepsItAsideAndTakesTheDesktopBelow();
    void windowKeptInPlace_getsOutOfTheWayAndComesBackAsItWas_data();
    void windowKeptInPlace_getsOutOfTheWayAndComesBackAsItWas();

private:
    bool startPick();
    bool endPick(const QString& end);
    bool placeWindow(QPoint topLeft);
    bool raiseWindowOver(QPoint point, const std::function<bool(ColorValue)>& isBelow);
    bool raiseWindowOver(const PatternPatch& pattern, QPoint point);
    ColorValue shownOnScreen(const QWidget* widget) const { return screenPixel(centreOf(widget)); }

    std::unique_ptr<frmColorPicker> m_window;
    std::unique_ptr<ColourPatch> m_left;
    std::unique_ptr<ColourPatch> m_right;
    std::unique_ptr<PatternPatch> m_pattern;
    int m_dialogs = 0;
};

void ScreenPickUnderWindowManagerTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY2(QProcess::execute(
                 QStringLiteral("sh"),
                 {QStringLiteral("-c"), QStringLiteral("xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'")})
                 == 0,
             "these tests run under a window manager (tests/with-openbox.sh)");
    // Without a compositing manager the overlays freeze the screen as they map; with one (run
    // through tests/with-compositor.sh, once it has taken the screen) the snapshot comes first.
    if (qEnvironmentVariableIntValue("TINTWELL_COMPOSITED") == 1)
        QTRY_VERIFY_WITH_TIMEOUT(!mappingFreezesScreen(), 10000);
    else
        QVERIFY(mappingFreezesScreen());
}

void ScreenPickUnderWindowManagerTest::init()
{
    m_left = std::make_unique<ColourPatch>(rgb(200, 30, 60), QRect(40, 40, 200, 120));
    m_right = std::make_unique<ColourPatch>(rgb(10, 120, 250), QRect(1600, 900, 200, 120));
    m_pattern = std::make_unique<PatternPatch>(QRect(1500, 100, 300, 300));
    // Each test starts at the default zoom.
    QFile::remove(pickSettingsPath());
    m_window = std::make_unique<frmColorPicker>();
    m_dialogs = 0;
    m_window->chooseColor = [this](const QColor&, QWidget*) -> std::optional<QColor> {
        ++m_dialogs;
        return std::nullopt;
    };
    for (QWidget* shown : std::initializer_list<QWidget*>{m_left.get(), m_right.get(), m_pattern.get(), m_window.get()})
        QVERIFY(QTest::qWaitForWindowExposed(shown));
    // The window manager keeps the places asked for.
    QTRY_COMPARE(screenPixel(m_left->centre()), m_left->colour());
    QTRY_COMPARE(screenPixel(m_right->centre()), m_right->colour());
    QTRY_COMPARE(screenPixel(QPoint(1600, 150)), m_pattern->colourAt(QPoint(1600, 150)));
}

void ScreenPickUnderWindowManagerTest::cleanup()
{
    m_window.reset();
    m_left.reset();
    m_right.reset();
    m_pattern.reset();
    QCOMPARE(ScreenAPI::BitmapPicture::liveCount(), 0);
}

bool ScreenPickUnderWindowManagerTest::startPick()
{
    if (!realClickAt(centreOf(WindowProbe::btPick(*m_window))))
        return false;
    if (!QTest::qWaitFor([this] {
            return WindowProbe::shownOverlay(*m_window) && WindowProbe::shownOverlay(*m_window)->isVisible();
        }))
        return false;
    return QTest::qWaitForWindowExposed(WindowProbe::shownOverlay(*m_window));
}

// Ends the pick with a click where the pointer is, or with a key ("Return", "Escape"), and waits
// for the overlays to go.
bool ScreenPickUnderWindowManagerTest::endPick(const QString& end)
{
    if (!(end == QLatin1String("click") ? realClick() : realKey(end)))
        return false;
    return QTest::qWaitFor([this] { return !WindowProbe::shownOverlay(*m_window); });
}

void ScreenPickUnderWindowManagerTest::preview_showsOnTheScreenInTheMainWindowDuringThePick()
{
    QVERIFY(startPick());
    QVERIFY(!WindowProbe::btPick(*m_window)->isEnabled());
    // The patch changes under the overlay: the screen keeps showing it as it was.
    m_left->setColour(rgb(0, 255, 0));
    QVERIFY(realMove(m_left->centre()));
    QTRY_COMPARE(WindowProbe::lbColor(*m_window)->BackColor(), rgb(200, 30, 60));
    // What a person sees: the live main window in front of the frozen screen, showing the colour
    // under the pointer in its large field and its current swatch.
    QTRY_COMPARE(shownOnScreen(WindowProbe::lbColor(*m_window)), rgb(200, 30, 60));
    QVERIFY(realMove(m_right->centre()));
    QTRY_COMPARE(shownOnScreen(WindowProbe::lbColor(*m_window)), rgb(10, 120, 250));
    QTRY_COMPARE(screenPixel(centreOf(WindowProbe::pcSmall(*m_window)[0])), rgb(10, 120, 250));
    QVERIFY(WindowProbe::shownOverlay(*m_window));
}

void ScreenPickUnderWindowManagerTest::heldClicks_takeTheColourAndLaterMovesChangeNothing()
{
    for (int pick = 0; pick < 6; ++pick) {
        ColourPatch* patch = pick % 2 ? m_right.get() : m_left.get();
        QVERIFY(startPick());
        QVERIFY(realMove(patch->centre()));
        QVERIFY(realClick(1, 150));
        QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));
        QCOMPARE(m_window->state().committed(), patch->colour());
        // Back over the main window and around it: the colour taken stays.
        QVERIFY(realMove(centreOf(WindowProbe::lbColor(*m_window))));
        QVERIFY(realMove(centreOf(WindowProbe::opModify(*m_window)[0]) + QPoint(3, 2)));
        QVERIFY(realMove(QPoint(5, 1000)));
        QCOMPARE(m_window->state().committed(), patch->colour());
        QCOMPARE(WindowProbe::lbColor(*m_window)->BackColor(), patch->colour());
        QVERIFY(WindowProbe::btPick(*m_window)->isEnabled());
        QTRY_COMPARE(shownOnScreen(WindowProbe::lbColor(*m_window)), patch->colour());
    }
}

void ScreenPickUnderWindowManagerTest::laterPick_liesAboveWindowsRaisedSinceTheFirst()
{
    QVERIFY(startPick());
    QVERIFY(realClickAt(m_left->centre()));
    QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));

    // A window opened after the first pick, over the right patch.
    ColourPatch later(rgb(90, 90, 10), QRect(1500, 850, 400, 200));
    QVERIFY(QTest::qWaitForWindowExposed(&later));
    QTRY_COMPARE(screenPixel(m_right->centre()), rgb(90, 90, 10));
    later.raise();
    QVERIFY(startPick());
    later.setColour(rgb(1, 1, 1)); // under the overlay now
    QVERIFY(realMove(QPoint(1850, 1000)));
    QTRY_COMPARE(WindowProbe::lbColor(*m_window)->BackColor(), rgb(90, 90, 10));
    // The overlay lies over it: the press goes to the overlay and ends the pick.
    QVERIFY(realClick());
    QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));
    QCOMPARE(m_window->state().committed(), rgb(90, 90, 10));
}

void ScreenPickUnderWindowManagerTest::escape_bringsBackWhatWasShownAndCommitted()
{
    // A colour typed in, then the depth of the web-safe steps: shown 204,51,0, committed as typed.
    WindowProbe::txCol(*m_window)[2]->setText(QStringLiteral("210,100,30"));
    QTest::keyClick(WindowProbe::txCol(*m_window)[2], Qt::Key_Return);
    QVERIFY(realClickAt(centreOf(WindowProbe::opModify(*m_window)[2])));
    QTRY_COMPARE(m_window->state().depth(), 51);
    const ColorValue committed = m_window->state().committed();
    QStringList texts;
    for (QLineEdit* box : WindowProbe::txCol(*m_window))
        texts << box->text();
    const ColorValue shown = WindowProbe::lbColor(*m_window)->BackColor();
    const ColorValue swatch = WindowProbe::pcSmall(*m_window)[0]->BackColor();

    QVERIFY(startPick());
    QVERIFY(realMove(m_right->centre()));
    QTRY_COMPARE(WindowProbe::lbColor(*m_window)->BackColor(),
                 modColor::QuantizeColor(m_right->colour(), m_window->state().depth()));
    QVERIFY(m_window->state().committed() != committed);
    QVERIFY(realKey(QStringLiteral("Escape")));
    QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));
    QCOMPARE(m_window->state().committed(), committed);
    QCOMPARE(WindowProbe::lbColor(*m_window)->BackColor(), shown);
    QCOMPARE(WindowProbe::pcSmall(*m_window)[0]->BackColor(), swatch);
    for (int i = 0; i < kTextBoxCount; ++i)
        QCOMPARE(WindowProbe::txCol(*m_window)[i]->text(), texts.at(i));
    QVERIFY(WindowProbe::btPick(*m_window)->isEnabled());
    QCOMPARE(ScreenAPI::BitmapPicture::liveCount(), 0);
    QTRY_COMPARE(shownOnScreen(WindowProbe::lbColor(*m_window)), shown);
}

void ScreenPickUnderWindowManagerTest::picks_goToTheFrontOfTheRecentColoursAndPreviewsAndEscapeAddNone()
{
    SlotStore store(QStringLiteral("Tintwell"));
    QFile::remove(store.path());
    // Over the pattern first, whose every pixel is a colour of its own, then a click on a patch.
    const std::vector<ColourPatch*> picks{m_left.get(), m_right.get(), m_left.get()};
    for (ColourPatch* patch : picks) {
        QVERIFY(startPick());
        for (const QPoint over : {QPoint(1600, 150), QPoint(1650, 200), QPoint(1700, 250)}) {
            QVERIFY(realMove(over));
            QTRY_COMPARE(WindowProbe::lbColor(*m_window)->BackColor(), m_pattern->colourAt(over));
        }
        QVERIFY(realMove(patch->centre()));
        QVERIFY(realClick());
        QTRY_VERIFY(WindowProbe::btPick(*m_window)->isEnabled()); // the pick has ended
    }
    const SlotStore::History picked{m_left->colour(), m_right->colour()};
    QCOMPARE(store.storedHistory(), std::optional(picked));

    QVERIFY(startPick());
    QVERIFY(realMove(QPoint(1650, 200)));
    QTRY_COMPARE(WindowProbe::lbColor(*m_window)->BackColor(), m_pattern->colourAt(QPoint(1650, 200)));
    QVERIFY(realKey(QStringLiteral("Escape")));
    QTRY_VERIFY(WindowProbe::btPick(*m_window)->isEnabled()); // the pick has ended
    QCOMPARE(store.storedHistory(), std::optional(picked));
}

void ScreenPickUnderWindowManagerTest::enterAndSpace_takeTheColourUnderThePointer_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("Enter") << QStringLiteral("Return");
    QTest::newRow("keypad Enter") << QStringLiteral("KP_Enter");
    QTest::newRow("Space") << QStringLiteral("space");
}

void ScreenPickUnderWindowManagerTest::enterAndSpace_takeTheColourUnderThePointer()
{
    QFETCH(QString, key);
    QVERIFY(startPick());
    QVERIFY(realMove(m_left->centre()));
    QTRY_COMPARE(WindowProbe::lbColor(*m_window)->BackColor(), m_left->colour());
    QVERIFY(realMove(m_right->centre()));
    QVERIFY(realKey(key));
    QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));
    QCOMPARE(m_window->state().committed(), m_right->colour());
    QCOMPARE(m_dialogs, 0);
}

void ScreenPickUnderWindowManagerTest::arrows_moveTheAimByOneOrTenDevicePixels()
{
    QVERIFY(startPick());
    const QPoint start(1600, 150);
    QVERIFY(realMove(start));
    QTRY_COMPARE(WindowProbe::lbColor(*m_window)->BackColor(), m_pattern->colourAt(start));

    const struct
    {
        const char* keys;
        QPoint step;
    } moves[] = {{"Right", {1, 0}},        {"Down", {0, 1}},         {"Left", {-1, 0}},
                 {"Up", {0, -1}},          {"shift+Right", {10, 0}}, {"shift+Down", {0, 10}},
                 {"shift+Left", {-10, 0}}, {"shift+Up", {0, -10}},   {"Right", {1, 0}}};
    QPoint at = start;
    for (const auto& move : moves) {
        at += move.step;
        QVERIFY(realKey(QString::fromLatin1(move.keys)));
        QTRY_COMPARE(WindowProbe::lbColor(*m_window)->BackColor(), m_pattern->colourAt(at));
        QTRY_COMPARE(realPointer(), at);
        QVERIFY(WindowProbe::shownOverlay(*m_window));
    }
    QVERIFY(realKey(QStringLiteral("Return")));
    QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));
    QCOMPARE(m_window->state().committed(), m_pattern->colourAt(at));
}

void ScreenPickUnderWindowManagerTest::spaceWithThePickButtonFocused_neverOpensTheDialog()
{
    // The keyboard starts the pick: Tab to the pick button and Space.
    WindowProbe::btPick(*m_window)->setFocus();
    QVERIFY(realMove(m_left->centre()));
    QVERIFY(realKey(QStringLiteral("space")));
    QTRY_VERIFY(WindowProbe::shownOverlay(*m_window));
    QVERIFY(QTest::qWaitForWindowExposed(WindowProbe::shownOverlay(*m_window)));
    // The pick button is unavailable and gave its focus away; Space still belongs to the pick.
    QVERIFY(realKey(QStringLiteral("space")));
    QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));
    QCOMPARE(m_dialogs, 0);
    QCOMPARE(m_window->state().committed(), m_left->colour());
    // After the pick the focus is back on the pick button, not on the dialog's.
    QTRY_VERIFY(WindowProbe::btPick(*m_window)->hasFocus());
    QCOMPARE(m_dialogs, 0);
}

void ScreenPickUnderWindowManagerTest::magnifier_showsTheSnapshotAroundTheAim_data()
{
    QTest::addColumn<QPoint>("aim");
    QTest::newRow("middle of the pattern") << QPoint(1600, 150);
    QTest::newRow("right edge") << QPoint(1919, 300);
    QTest::newRow("bottom right corner") << QPoint(1919, 1079);
    QTest::newRow("top left corner") << QPoint(0, 0);
}

void ScreenPickUnderWindowManagerTest::magnifier_showsTheSnapshotAroundTheAim()
{
    QFETCH(QPoint, aim);
    QVERIFY(startPick());
    QVERIFY(realMove(aim));
    frmScreen* overlay = WindowProbe::shownOverlay(*m_window);
    QTRY_COMPARE(WindowProbe::screenPicker(*m_window)->aim(), aim);
    const Magnifier* magnifier = overlay->magnifier;
    QTRY_VERIFY(magnifier->isShown());
    // Whole on the monitor, and clear of the pixel aimed at.
    const QRect shown(overlay->mapToGlobal(magnifier->shownGeometry().topLeft()), magnifier->shownGeometry().size());
    QVERIFY2(
        QRect(0, 0, 1920, 1080).contains(shown),
        qPrintable(QStringLiteral("%1,%2 %3x%4").arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())));
    QVERIFY(!shown.contains(aim));

    // Every enlarged pixel on the screen is the snapshot's pixel, the one aimed at in the middle.
    const QImage& snapshot = overlay->Picture1->Picture()->bitmap();
    const MagnifierLayout layout = magnifierLayoutAt(1);
    const ScreenAPI::Picture screen =
        ScreenAPI::CaptureWindow(nullptr, false, shown.x(), shown.y(), shown.width(), shown.height());
    QVERIFY(screen);
    for (int row = 0; row < kMagnifierCells; ++row) {
        for (int column = 0; column < kMagnifierCells; ++column) {
            const QPoint pixel = aim + QPoint(column - kMagnifierCells / 2, row - kMagnifierCells / 2);
            const QRgb expected = snapshot.rect().contains(pixel) ? snapshot.pixel(pixel) : qRgb(0, 0, 0);
            const QPoint middle = layout.cellInside(column, row).center();
            QCOMPARE(screen->bitmap().pixel(middle), expected);
        }
    }
    QVERIFY(realKey(QStringLiteral("Escape")));
    QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));
}

// The main window in front of the window below, as the screen shows at point: no longer a colour
// of the window below there. The window manager may stack the window below, shown last, over the
// main window a moment after it maps.
bool ScreenPickUnderWindowManagerTest::raiseWindowOver(QPoint point, const std::function<bool(ColorValue)>& isBelow)
{
    return QTest::qWaitFor([&] {
        m_window->raise();
        m_window->activateWindow();
        QTest::qWait(20);
        return !isBelow(screenPixel(point));
    });
}

bool ScreenPickUnderWindowManagerTest::raiseWindowOver(const PatternPatch& pattern, QPoint point)
{
    return raiseWindowOver(point, [&](ColorValue shown) { return shown == pattern.colourAt(point); });
}

bool ScreenPickUnderWindowManagerTest::placeWindow(QPoint topLeft)
{
    m_window->move(topLeft);
    return QTest::qWaitFor([this, topLeft] { return realWindowOrigin(m_window->winId()) == topLeft; });
}

void ScreenPickUnderWindowManagerTest::magnifier_isSeenAtEveryEdgeAndBesideTheWindow_data()
{
    // Where the pointer rests: a desktop point, or one beside the main window's frame (offset
    // from the middle of the side named), or on the window itself.
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QString>("side");
    QTest::newRow("top left corner") << QPoint(0, 0) << QString();
    QTest::newRow("top edge") << QPoint(960, 0) << QString();
    QTest::newRow("top right corner") << QPoint(1919, 0) << QString();
    QTest::newRow("right edge") << QPoint(1919, 540) << QString();
    QTest::newRow("bottom right corner") << QPoint(1919, 1079) << QString();
    QTest::newRow("bottom edge") << QPoint(960, 1079) << QString();
    QTest::newRow("bottom left corner") << QPoint(0, 1079) << QString();
    QTest::newRow("left edge") << QPoint(0, 540) << QString();
    QTest::newRow("22 px left of the window") << QPoint(-22, 0) << QStringLiteral("left");
    QTest::newRow("22 px right of the window") << QPoint(22, 0) << QStringLiteral("right");
    QTest::newRow("22 px above the window") << QPoint(0, -22) << QStringLiteral("top");
    QTest::newRow("22 px below the window") << QPoint(0, 22) << QStringLiteral("bottom");
    QTest::newRow("left of the window near a corner") << QPoint(-22, 10) << QStringLiteral("top left");
    QTest::newRow("on the window") << QPoint(0, 0) << QStringLiteral("middle");
}

void ScreenPickUnderWindowManagerTest::magnifier_isSeenAtEveryEdgeAndBesideTheWindow()
{
    QFETCH(QPoint, point);
    QFETCH(QString, side);
    QVERIFY(placeWindow(QPoint(800, 420)));
    const QRect frame = m_window->frameGeometry();
    QVERIFY(frame.contains(QPoint(800, 420)));
    QPoint aim = point;
    if (side == QLatin1String("left"))
        aim += QPoint(frame.left(), frame.center().y());
    else if (side == QLatin1String("right"))
        aim += QPoint(frame.right(), frame.center().y());
    else if (side == QLatin1String("top"))
        aim += QPoint(frame.center().x(), frame.top());
    else if (side == QLatin1String("bottom"))
        aim += QPoint(frame.center().x(), frame.bottom());
    else if (side == QLatin1String("top left"))
        aim += frame.topLeft();
    else if (side == QLatin1String("middle"))
        aim += frame.center();
    QVERIFY(startPick());
    QVERIFY(realMove(aim));
    frmScreen* overlay = WindowProbe::shownOverlay(*m_window);
    QTRY_COMPARE(WindowProbe::screenPicker(*m_window)->aim(), aim);
    QTRY_VERIFY(overlay->magnifier->isShown());
    // Read back from the screen: every enlarged pixel shows, so nothing lies over the magnifier.
    QString mismatch;
    QVERIFY2(QTest::qWaitFor([&] { return (mismatch = magnifierMismatch(*overlay, aim)).isEmpty(); }),
             qPrintable(mismatch));
    const QRect shown(overlay->mapToGlobal(overlay->magnifier->shownGeometry().topLeft()),
                      overlay->magnifier->shownGeometry().size());
    QVERIFY(!shown.intersects(m_window->frameGeometry()));
    QVERIFY(realKey(QStringLiteral("Escape")));
    QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));
}

void ScreenPickUnderWindowManagerTest::clickOnTheWindow_takesTheDesktopBelowAndWorksNoControl_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("button");
    QTest::newRow("Quit") << QStringLiteral("Quit") << 1;
    QTest::newRow("Quit, right button") << QStringLiteral("Quit") << 3;
    QTest::newRow("palette") << QStringLiteral("palette") << 1;
    QTest::newRow("hue strip") << QStringLiteral("hue strip") << 1;
}

void ScreenPickUnderWindowManagerTest::clickOnTheWindow_takesTheDesktopBelowAndWorksNoControl()
{
    QFETCH(QString, control);
    QFETCH(int, button);
    QVERIFY(placeWindow(QPoint(700, 400)));
    const QPoint home = realWindowOrigin(m_window->winId());
    // A pattern under the whole window, the window in front of it.
    PatternPatch below(m_window->frameGeometry().adjusted(-30, -30, 30, 30));
    QVERIFY(QTest::qWaitForWindowExposed(&below));
    QWidget* target = control == QLatin1String("Quit")      ? static_cast<QWidget*>(WindowProbe::btExit(*m_window))
                      : control == QLatin1String("palette") ? WindowProbe::pcMain(*m_window)
                                                            : WindowProbe::pcVertical(*m_window);
    const QPoint at = centreOf(target);
    QVERIFY(raiseWindowOver(below, at));

    QVERIFY(startPick());
    QVERIFY(realClickAt(at, button));
    QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));
    // The click took the desktop's pixel under the control; the window stays, and no control was
    // worked: the colour stays the one taken, also once the release is long past.
    QCOMPARE(m_window->state().committed(), below.colourAt(at));
    QTRY_COMPARE(realWindowOrigin(m_window->winId()), home);
    QTest::qWait(300);
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_window->state().committed(), below.colourAt(at));
    QCOMPARE(WindowProbe::lbColor(*m_window)->BackColor(), below.colourAt(at));
    QVERIFY(WindowProbe::btPick(*m_window)->isEnabled());
    // After the pick the window works again: the next click on it is its own.
    if (control == QLatin1String("Quit") && button == 1) {
        QCOMPARE(centreOf(target), at);
        QVERIFY(realClickAt(at));
        QTRY_VERIFY(!m_window->isVisible());
    }
}

void ScreenPickUnderWindowManagerTest::desktopUnderTheWindow_isPickedAsTheWindowStepsAside_data()
{
    // How the pick ends once the pointer rests where the window stood.
    QTest::addColumn<QString>("end");
    QTest::newRow("click") << QStringLiteral("click");
    QTest::newRow("Enter") << QStringLiteral("Return");
    QTest::newRow("Escape") << QStringLiteral("Escape");
}

void ScreenPickUnderWindowManagerTest::desktopUnderTheWindow_isPickedAsTheWindowStepsAside()
{
    QFETCH(QString, end);
    QVERIFY(placeWindow(QPoint(700, 400)));
    const QPoint home = realWindowOrigin(m_window->winId());
    const QRect stood = m_window->frameGeometry();
    PatternPatch below(stood.adjusted(-30, -30, 30, 30));
    QVERIFY(QTest::qWaitForWindowExposed(&below));
    const QPoint aim = stood.center() + QPoint(23, 31);
    QVERIFY(raiseWindowOver(below, aim));
    const ColorValue committed = m_window->state().committed();

    QVERIFY(startPick());
    frmScreen* overlay = WindowProbe::shownOverlay(*m_window);
    // The patches change under the overlay; the frozen screen keeps them as they were.
    m_left->setColour(rgb(0, 255, 0));
    m_right->setColour(rgb(0, 255, 0));
    QVERIFY(realMove(aim));
    // The window has stepped aside: whole on the monitor, clear of the pointer.
    QTRY_VERIFY(realWindowOrigin(m_window->winId()) != home);
    QTRY_VERIFY(!m_window->frameGeometry().intersects(QRect(aim, QSize(1, 1))));
    QVERIFY(QRect(0, 0, 1920, 1080).contains(m_window->frameGeometry()));
    // The live preview is seen in the window where it stands, showing the desktop's pixel below
    // where it stood.
    QTRY_COMPARE(WindowProbe::lbColor(*m_window)->BackColor(), below.colourAt(aim));
    QTRY_COMPARE(shownOnScreen(WindowProbe::lbColor(*m_window)), below.colourAt(aim));
    const QRect now = m_window->frameGeometry();
    QTRY_VERIFY(!WindowProbe::screenPicker(*m_window)->frontWindowPicture().contains(aim));
    // The window may stand over one of the patches now, not over both; the frozen picture there is
    // as it was.
    const bool overLeft = now.contains(m_left->centre());
    const QPoint frozenAt = overLeft ? m_right->centre() : m_left->centre();
    const ColorValue frozen = overLeft ? rgb(10, 120, 250) : rgb(200, 30, 60);
    const QImage& snapshot = overlay->Picture1->Picture()->bitmap();
    QCOMPARE(screenPixel(frozenAt), frozen);
    QCOMPARE(fromRgb(snapshot.pixel(frozenAt)), frozen);
    // What the magnifier beside the pointer lay over is read once it has moved away with the
    // pointer: then everywhere the window stood and stands no more, the snapshot and the screen
    // show the desktop.
    QVERIFY(realMove(frozenAt));
    QTRY_COMPARE(WindowProbe::lbColor(*m_window)->BackColor(), frozen);
    QTRY_VERIFY(
        WindowProbe::screenPicker(*m_window)->frontWindowPicture().subtracted(now.adjusted(-1, -1, 1, 1)).isEmpty());
    for (int y = stood.top(); y <= stood.bottom(); y += 5) {
        for (int x = stood.left(); x <= stood.right(); x += 5) {
            if (now.adjusted(-1, -1, 1, 1).contains(x, y))
                continue;
            QCOMPARE(fromRgb(snapshot.pixel(x, y)), below.colourAt(QPoint(x, y)));
        }
    }
    QTRY_COMPARE(screenPixel(aim), below.colourAt(aim));
    QTRY_COMPARE(screenPixel(stood.topLeft() + QPoint(3, 3)), below.colourAt(stood.topLeft() + QPoint(3, 3)));
    // The overlay shows the desktop read there from the snapshot: the pattern may go without a
    // change on the screen.
    below.hide();
    QCOMPARE(screenPixel(aim), below.colourAt(aim));
    QCOMPARE(screenPixel(stood.topLeft() + QPoint(3, 3)), below.colourAt(stood.topLeft() + QPoint(3, 3)));
    // Back where the window stood, which stays where it is: the preview and the magnifier show
    // the desktop's pixels there.
    QVERIFY(realMove(aim));
    QTRY_COMPARE(WindowProbe::lbColor(*m_window)->BackColor(), below.colourAt(aim));
    QCOMPARE(m_window->frameGeometry(), now);
    QString mismatch;
    QVERIFY2(QTest::qWaitFor([&] { return (mismatch = magnifierMismatch(*overlay, aim)).isEmpty(); }),
             qPrintable(mismatch));

    QVERIFY(endPick(end));
    QCOMPARE(m_window->state().committed(), end == QLatin1String("Escape") ? committed : below.colourAt(aim));
    // The window is back where it stood.
    QTRY_COMPARE(realWindowOrigin(m_window->winId()), home);
    QTRY_COMPARE(m_window->frameGeometry(), stood);
}

void ScreenPickUnderWindowManagerTest::wheel_zoomsTheMagnifierAndASecondStartKeepsTheLevel()
{
    const QPoint aim(1600, 150);
    QVERIFY(startPick());
    QVERIFY(realMove(aim));
    QTRY_COMPARE(WindowProbe::screenPicker(*m_window)->aim(), aim);
    frmScreen* overlay = WindowProbe::shownOverlay(*m_window);
    QString mismatch;
    QVERIFY2(QTest::qWaitFor([&] { return (mismatch = magnifierMismatch(*overlay, aim)).isEmpty(); }),
             qPrintable(mismatch));
    // Wheel notches as the X server gives them, button 4 away from the person and 5 towards:
    // each one level, held at the ends.
    const struct
    {
        int button;
        int zoom;
    } notches[] = {{4, 12}, {4, 16}, {4, 24}, {4, 32}, {4, 32}, {5, 24}, {5, 16}, {5, 12},
                   {5, 8},  {5, 6},  {5, 4},  {5, 4},  {4, 6},  {4, 8},  {4, 12}, {4, 16}};
    for (const auto& notch : notches) {
        QVERIFY(realClick(notch.button, 10));
        QTRY_COMPARE(WindowProbe::screenPicker(*m_window)->zoom(), notch.zoom);
        // What the screen shows: the magnifier at that zoom, every cell the snapshot's pixel.
        QVERIFY2(QTest::qWaitFor([&] { return (mismatch = magnifierMismatch(*overlay, aim, notch.zoom)).isEmpty(); }),
                 qPrintable(QStringLiteral("zoom %1: %2").arg(notch.zoom).arg(mismatch)));
        QCOMPARE(WindowProbe::screenPicker(*m_window)->aim(), aim);
    }
    // The wheel where the main window stood zooms too, and works nothing of the window: the
    // window has stepped aside from the pointer, and the preview shows the desktop under it.
    const QPoint home = realWindowOrigin(m_window->winId());
    const QPoint overBar = centreOf(WindowProbe::scColor(*m_window)[0]);
    QVERIFY(realMove(overBar));
    QTRY_VERIFY(realWindowOrigin(m_window->winId()) != home);
    QTRY_VERIFY(!WindowProbe::screenPicker(*m_window)->frontWindowPicture().contains(overBar));
    QTRY_COMPARE(WindowProbe::lbColor(*m_window)->BackColor(),
                 fromRgb(overlay->Picture1->Picture()->bitmap().pixel(overBar)));
    const int bar = WindowProbe::scColor(*m_window)[0]->value();
    QVERIFY(realClick(4, 10));
    QTRY_COMPARE(WindowProbe::screenPicker(*m_window)->zoom(), 24);
    QVERIFY(realClick(5, 10));
    QTRY_COMPARE(WindowProbe::screenPicker(*m_window)->zoom(), 16);
    QCOMPARE(WindowProbe::scColor(*m_window)[0]->value(), bar);
    QVERIFY(realKey(QStringLiteral("Escape")));
    QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));

    // The level is kept in a settings file of its own, beside the slots' store, not in it.
    QCOMPARE(readMagnifierZoom(), std::optional<int>(16));
    QCOMPARE(QFileInfo(pickSettingsPath()).path(), QFileInfo(SlotStore(QStringLiteral("Tintwell")).path()).path());
    QFile store(SlotStore(QStringLiteral("Tintwell")).path());
    QVERIFY(!store.open(QIODevice::ReadOnly) || !store.readAll().contains("Zoom"));

    // A second start shows the magnifier at that level.
    m_window = std::make_unique<frmColorPicker>();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(WindowProbe::screenPicker(*m_window)->zoom(), 16);
    QVERIFY(startPick());
    QVERIFY(realMove(aim + QPoint(1, 1)));
    overlay = WindowProbe::shownOverlay(*m_window);
    QTRY_COMPARE(WindowProbe::screenPicker(*m_window)->aim(), aim + QPoint(1, 1));
    QVERIFY2(
        QTest::qWaitFor([&] { return (mismatch = magnifierMismatch(*overlay, aim + QPoint(1, 1), 16)).isEmpty(); }),
        qPrintable(mismatch));
    QVERIFY(realKey(QStringLiteral("Escape")));
    QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));
}

void ScreenPickUnderWindowManagerTest::brackets_takeTheRoundedMeanOfTheSampledSquare_data()
{
    // The pattern's red is the column from its left modulo 256: around the wrap a mean is not
    // the middle pixel's, and a mean rounded differs from one cut down.
    QTest::addColumn<QPoint>("aim");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("sample");
    QTest::newRow("1, as at the start") << QPoint(1755, 150) << QStringList() << 1;
    QTest::newRow("3") << QPoint(1755, 150) << QStringList{QStringLiteral("bracketright")} << 3;
    QTest::newRow("5 across the wrap") << QPoint(1755, 150) << QStringList(2, QStringLiteral("bracketright")) << 5;
    QTest::newRow("9, held at the largest") << QPoint(1755, 150) << QStringList(6, QStringLiteral("bracketright")) << 9;
    QTest::newRow("up to 9 and back to 7")
        << QPoint(1755, 150)
        << QStringList{QStringLiteral("bracketright"), QStringLiteral("bracketright"), QStringLiteral("bracketright"),
                       QStringLiteral("bracketright"), QStringLiteral("bracketleft")}
        << 7;
    QTest::newRow("back to 1, held at the smallest")
        << QPoint(1755, 150)
        << QStringList{QStringLiteral("bracketright"), QStringLiteral("bracketleft"), QStringLiteral("bracketleft")}
        << 1;
    QTest::newRow("9 in the screen's corner")
        << QPoint(1919, 1079) << QStringList(4, QStringLiteral("bracketright")) << 9;
    QTest::newRow("5 at the screen's right edge")
        << QPoint(1919, 1000) << QStringList(2, QStringLiteral("bracketright")) << 5;
}

void ScreenPickUnderWindowManagerTest::brackets_takeTheRoundedMeanOfTheSampledSquare()
{
    QFETCH(QPoint, aim);
    QFETCH(QStringList, keys);
    QFETCH(int, sample);
    // A second pattern in the screen's bottom-right corner.
    PatternPatch corner(QRect(1720, 880, 200, 200));
    QVERIFY(QTest::qWaitForWindowExposed(&corner));
    const PatternPatch& pattern = corner.geometry().contains(aim) ? corner : *m_pattern;
    QTRY_COMPARE(screenPixel(aim), pattern.colourAt(aim));
    // The mean of the square's pixels on the screen, each channel rounded.
    const ColorValue mean = fromRgb(roundedMean(sampledSquare(aim, sample, QRect(0, 0, 1920, 1080)),
                                                [&pattern](QPoint pixel) { return toRgb(pattern.colourAt(pixel)); }));
    if (sample == 5 && aim == QPoint(1755, 150))
        QCOMPARE(mean, rgb(153, 50, 77)); // 253, 254, 255, 0, 1

    QVERIFY(startPick());
    QVERIFY(realMove(aim));
    QTRY_COMPARE(WindowProbe::screenPicker(*m_window)->aim(), aim);
    for (const QString& key : keys)
        QVERIFY(realKey(key));
    QTRY_COMPARE(WindowProbe::screenPicker(*m_window)->sampleSize(), sample);
    // The preview and the magnifier show the mean; the magnifier outlines the square in white.
    QTRY_COMPARE(WindowProbe::lbColor(*m_window)->BackColor(), mean);
    frmScreen* overlay = WindowProbe::shownOverlay(*m_window);
    QString mismatch;
    QVERIFY2(QTest::qWaitFor(
                 [&] { return (mismatch = magnifierMismatch(*overlay, aim, kMagnifierZoom, sample)).isEmpty(); }),
             qPrintable(mismatch));
    const MagnifierLayout layout = magnifierLayoutAt(1, kMagnifierZoom, sample);
    const QPoint corner0 = overlay->mapToGlobal(overlay->magnifier->shownGeometry().topLeft());
    const int first = layout.cells / 2 - sample / 2;
    const int last = layout.cells / 2 + sample / 2;
    const QPoint ringTopLeft = corner0 + layout.cellInside(first, first).topLeft() - QPoint(1, 1);
    const QPoint ringBottomRight = corner0 + layout.cellInside(last, last).bottomRight() + QPoint(1, 1);
    QCOMPARE(screenPixel(ringTopLeft), kWhite);
    QCOMPARE(screenPixel(ringBottomRight), kWhite);
    QCOMPARE(screenPixel(ringTopLeft - QPoint(1, 1)), kBlack);
    QVERIFY(realKey(QStringLiteral("Return")));
    QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));
    QCOMPARE(m_window->state().committed(), mean);
}

void ScreenPickUnderWindowManagerTest::takeAsThePointerReachesTheWindow_waitsForTheDesktopBelow_data()
{
    // What follows the move at once, in the same run of input: before the window can have moved
    // and the desktop under it been read.
    QTest::addColumn<QStringList>("input");
    QTest::newRow("click") << QStringList{QStringLiteral("click"), QStringLiteral("1")};
    QTest::newRow("Enter") << QStringList{QStringLiteral("key"), QStringLiteral("Return")};
}

void ScreenPickUnderWindowManagerTest::takeAsThePointerReachesTheWindow_waitsForTheDesktopBelow()
{
    QFETCH(QStringList, input);
    QVERIFY(placeWindow(QPoint(700, 400)));
    const QPoint home = realWindowOrigin(m_window->winId());
    const QRect stood = m_window->frameGeometry();
    PatternPatch below(stood.adjusted(-30, -30, 30, 30));
    QVERIFY(QTest::qWaitForWindowExposed(&below));
    const QPoint aim = stood.center() + QPoint(-41, 37);
    QVERIFY(raiseWindowOver(below, aim));

    QVERIFY(startPick());
    QVERIFY(
        xdotool(QStringList{QStringLiteral("mousemove"), QString::number(aim.x()), QString::number(aim.y())} + input));
    QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));
    QCOMPARE(m_window->state().committed(), below.colourAt(aim));
    QTRY_COMPARE(realWindowOrigin(m_window->winId()), home);
}

void ScreenPickUnderWindowManagerTest::clickWhileTheDesktopBelowIsRead_staysWithThePick()
{
    // Below the window a program that keeps drawing: no two reads agree, and the desktop shows
    // through where the window stood for as long as the read may take.
    QVERIFY(placeWindow(QPoint(700, 400)));
    const QPoint home = realWindowOrigin(m_window->winId());
    const QRect stood = m_window->frameGeometry();
    ChangingPatch below(stood.adjusted(-30, -30, 30, 30));
    QVERIFY(QTest::qWaitForWindowExposed(&below));
    const QPoint aim = stood.center() + QPoint(31, -27);
    QVERIFY(raiseWindowOver(aim, ChangingPatch::isItsColour));

    QVERIFY(startPick());
    QVERIFY(realMove(aim));
    // The desktop shows through: a click now goes to the pick, not to the program below, and
    // takes the colour the read ends with.
    QTRY_VERIFY(ChangingPatch::isItsColour(screenPixel(aim)));
    QVERIFY(realClick());
    QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));
    QVERIFY(ChangingPatch::isItsColour(m_window->state().committed()));
    QCOMPARE(below.presses(), 0);
    QTRY_COMPARE(realWindowOrigin(m_window->winId()), home);
}

void ScreenPickUnderWindowManagerTest::pointerOnTheWindowFrame_stepsItAsideAndTakesTheDesktopBelow_data()
{
    // Where on the title bar the window manager draws above the window: how far along it, and
    // its top row, its middle or its bottom row. (Openbox draws no border around a shaped window,
    // such as this one with its rounded corners: the title bar is its frame.)
    QTest::addColumn<double>("along");
    QTest::addColumn<QString>("row");
    QTest::newRow("middle") << 0.5 << QStringLiteral("middle");
    QTest::newRow("left") << 0.1 << QStringLiteral("middle");
    QTest::newRow("right") << 0.9 << QStringLiteral("middle");
    QTest::newRow("top row") << 0.4 << QStringLiteral("top");
    QTest::newRow("bottom row") << 0.6 << QStringLiteral("bottom");
}

void ScreenPickUnderWindowManagerTest::pointerOnTheWindowFrame_stepsItAsideAndTakesTheDesktopBelow()
{
    QFETCH(double, along);
    QFETCH(QString, row);
    QVERIFY(placeWindow(QPoint(700, 400)));
    // The window asks for no frame; a window manager may draw one all the same, as openbox does
    // once the window's hints ask for one.
    QVERIFY(decorate(m_window->winId()));
    const QMargins extents = frameExtentsOf(m_window->winId());
    const QPoint home = realWindowOrigin(m_window->winId());
    const QRect inner(home, m_window->size());
    const QRect stood = inner.marginsAdded(extents);
    const int down = row == QLatin1String("top")      ? 0
                     : row == QLatin1String("bottom") ? extents.top() - 1
                                                      : extents.top() / 2;
    const QPoint aim(stood.left() + int(stood.width() * along), stood.top() + down);
    QVERIFY(!inner.contains(aim));
    PatternPatch below(stood.adjusted(-30, -30, 30, 30));
    QVERIFY(QTest::qWaitForWindowExposed(&below));
    // The screen shows the frame there, not the pattern.
    QVERIFY(raiseWindowOver(below, aim));

    QVERIFY(startPick());
    frmScreen* overlay = WindowProbe::shownOverlay(*m_window);
    const QImage& snapshot = overlay->Picture1->Picture()->bitmap();
    QVERIFY(fromRgb(snapshot.pixel(aim)) != below.colourAt(aim));
    QVERIFY(realMove(aim));
    // The window steps aside from the pointer on its frame, frame and all, and the aim follows the
    // pointer there.
    QTRY_VERIFY(realWindowOrigin(m_window->winId()) != home);
    QTRY_VERIFY(!QRect(realWindowOrigin(m_window->winId()), m_window->size()).marginsAdded(extents).contains(aim));
    const QRect now = QRect(realWindowOrigin(m_window->winId()), m_window->size()).marginsAdded(extents);
    QVERIFY(QRect(0, 0, 1920, 1080).contains(now));
    QTRY_COMPARE(WindowProbe::screenPicker(*m_window)->aim(), aim);
    QTRY_VERIFY(!WindowProbe::screenPicker(*m_window)->frontWindowPicture().contains(aim));
    QTRY_COMPARE(WindowProbe::lbColor(*m_window)->BackColor(), below.colourAt(aim));
    QTRY_COMPARE(screenPixel(aim), below.colourAt(aim));
    // Where the title bar stood the snapshot now holds the pattern, along the frame's whole width
    // (but where the magnifier lies, read once it moves).
    const QRect magnifier = overlay->magnifier->shownGeometry().adjusted(-1, -1, 1, 1);
    for (int x = stood.left(); x <= stood.right(); x += 7) {
        const QPoint pixel(x, stood.top() + 2);
        if (!now.adjusted(-1, -1, 1, 1).contains(pixel) && !magnifier.contains(pixel))
            QCOMPARE(fromRgb(snapshot.pixel(pixel)), below.colourAt(pixel));
    }
    QVERIFY(realClick());
    QTRY_VERIFY(!WindowProbe::shownOverlay(*m_window));
    QCOMPARE(m_window->state().committed(), below.colourAt(aim));
    QTRY_COMPARE(realWindowOrigin(m_window->winId()), home);
}

void ScreenPickUnderWindowManagerTest::windowKeptInPlace_getsOutOfTheWayAndComesBackAsItWas_data()
{
    QTest::addColumn<QString>("end");
    QTest::newRow("click") << QStringLiteral("click");
    QTest::newRow("Escape") << QStringLiteral("Escape");
}

void ScreenPickUnderWindowManagerTest::windowKeptInPlace_getsOutOfTheWayAndComesBackAsItWas()
{
    QFETCH(QString, end);
    // Openbox offers no maximising for a window of a fixed size, this one; full-screen it keeps
    // it, at the monitor's top-left, and moves it no more.
    m_window->showFullScreen();
    QTRY_VERIFY(windowStatesOf(m_window->winId()).contains(QLatin1String("_NET_WM_STATE_FULLSCREEN")));
    const QPoint home = realWindowOrigin(m_window->winId());
    PatternPatch below(QRect(300, 150, 250, 150));
    QVERIFY(QTest::qWaitForWindowExposed(&below));
    const QPoint aim(400, 220);
    QVERIFY(raiseWindowOver(below, aim));
    // The window stands over the patch at the top-left too.
    QVERIFY(QRect(home, m_window->size()).contains(m_left->centre()));
    QTRY_VERIFY(screenPixel(m_left->centre()) != m_left->colour());
    const ColorValue committed = m_window->state().committed();

    QVERIFY(startPick());
    frmScreen* overlay = WindowProbe::shownOverlay(*m_window);
    QVERIFY(realMove(aim));
    // The window goes off the screen, and the desktop under all of it is read, for the magnifier
    // and its readout to show.
    QTRY_VERIFY(!WindowProbe::screenPicker(*m_window)->frontWindowPicture().contains(aim));
    QTRY_COMPARE(screenPixel(aim), below.colourAt(aim));
    QTRY_COMPARE(screenPixel(m_left->centre()), m_left->colour());
    QTRY_COMPARE(WindowProbe::lbColor(*m_window)->BackColor(), below.colourAt(aim));
    QString mismatch;
    QVERIFY2(QTest::qWaitFor([&] { return (mismatch = magnifierMismatch(*overlay, aim)).isEmpty(); }),
             qPrintable(mismatch));
    const MagnifierLayout layout = magnifierLayoutAt(1);
    const QPoint swatch = overlay->mapToGlobal(overlay->magnifier->shownGeometry().topLeft())
                          + QPoint(layout.readout / 2, layout.grid + layout.readout / 2);
    QCOMPARE(screenPixel(swatch), below.colourAt(aim));
    // It stays away for the rest of the pick, wherever the pointer goes.
    QVERIFY(realMove(QPoint(1500, 900)));
    QTRY_COMPARE(WindowProbe::screenPicker(*m_window)->aim(), QPoint(1500, 900));
    QVERIFY(realMove(aim));
    QTRY_COMPARE(WindowProbe::screenPicker(*m_window)->aim(), aim);
    QCOMPARE(screenPixel(m_left->centre()), m_left->colour());

    QVERIFY(endPick(end));
    QCOMPARE(m_window->state().committed(), end == QLatin1String("Escape") ? committed : below.colourAt(aim));
    // The window is back as it was: full-screen where it stood, in front of the patches.
    QTRY_VERIFY(windowStatesOf(m_window->winId()).contains(QLatin1String("_NET_WM_STATE_FULLSCREEN")));
    QVERIFY(!windowStatesOf(m_window->winId()).contains(QLatin1String("_NET_WM_STATE_HIDDEN")));
    QTRY_COMPARE(realWindowOrigin(m_window->winId()), home);
    QTRY_VERIFY(screenPixel(m_left->centre()) != m_left->colour());
    QTRY_VERIFY(screenPixel(aim) != below.colourAt(aim));
    QTRY_COMPARE(shownOnScreen(WindowProbe::lbColor(*m_window)), m_window->state().committed());
}

QTEST_MAIN(ScreenPickUnderWindowManagerTest)
#include "test_screenpick_wm.moc"
