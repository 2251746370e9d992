// tintwell --pick as a script runs it: a real process on the X server with the window manager,
// real pointer and keys through XTest, and what it prints and its exit status. Coloured windows of
// the test's own lie on the screen for the pick to find.
//
// The test runs itself again under dbus-run-session with a bus that can start nothing, so that
// the picks through the desktop portal meet the test's stand-in portal, or none at all.

#include "colourpatch.h"
#include "screenpick/portalpicture.h"
#include "support/realinput.h"

#include "colormodel/modcolor.h"
#include "mainwindow/texts.h"
#include "mainwindow/translation.h"
#include "state/picksettings.h"
#include "state/slotstore.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <memory>
#include <vector>

using namespace tintwell;
using namespace tintwell::testing;
using namespace Qt::StringLiterals;

namespace {

constexpr char kPrivateBusMark[] = "TINTWELL_TEST_PRIVATE_BUS";
constexpr int kWaitMs = 20'000;

const ColorValue kLeftColour = rgb(53, 114, 165);  // #3572A5
const ColorValue kRightColour = rgb(227, 76, 38);  // #E34C26
const ColorValue kBelowColour = rgb(10, 200, 120); // #0AC878
// The three patches: left and right side by side, below under the left one.
const QRect kLeft(100, 100, 100, 100);
const QRect kRight(200, 100, 100, 100);
const QRect kBelow(100, 200, 100, 100);

struct Outcome
{
    QByteArray out;
    QByteArray err;
    int status = -1;
};

// Where a pick's standard output goes: a pipe the test reads, a device that takes nothing, or
// nowhere (closed).
enum class Output { Pipe, Full, Closed };

// One tintwell --pick, started as a script starts it.
class PickProcess
{
public:
    explicit PickProcess(const QStringList& arguments, const QStringList& environment = {},
                         Output output = Output::Pipe)
    {
        if (output == Output::Full)
            m_process.setStandardOutputFile(u"/dev/full"_s);
        if (output == Output::Closed)
            m_process.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG", "TINTWELL_SCREEN_CAPTURE"})
            env.remove(QString::fromLatin1(name));
        env.insert(u"LANG"_s, u"C"_s);
        for (const QString& setting : environment)
            env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral(TINTWELL_APP), QStringList{u"--pick"_s} + arguments);
    }
    ~PickProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    /// True once the pick holds the keyboard, which it takes when its overlay is on the screen:
    /// until then a window of the test's own can take the keyboard itself.
    bool waitUntilPicking(QWindow* probe)
    {
        QDeadlineTimer deadline(kWaitMs);
        while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
            if (!probe->setKeyboardGrabEnabled(true))
                return true;
            probe->setKeyboardGrabEnabled(false);
            QTest::qWait(20);
        }
        return false;
    }

    /// Waits for the end, the test's windows served meanwhile.
    Outcome finish()
    {
        QDeadlineTimer deadline(kWaitMs);
        while (m_process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            m_process.waitForFinished(5);
        }
        Outcome outcome;
        outcome.out = m_process.readAllStandardOutput();
        outcome.err = m_process.readAllStandardError();
        if (m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::NormalExit)
            outcome.status = m_process.exitCode();
        return outcome;
    }

    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
};

// The visible top-level windows of a process and their geometry, as the X server has them; on
// display when given, else the test's own.
std::vector<QRect> visibleWindowsOf(qint64 pid, const QString& display = {})
{
    QProcess tool;
    if (!display.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_s, display);
        tool.setProcessEnvironment(env);
    }
    tool.start(u"xdotool"_s, {u"search"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(pid)});
    tool.waitForFinished(10'000);
    std::vector<QRect> windows;
    for (const QByteArray& id : tool.readAllStandardOutput().split('\n')) {
        if (id.trimmed().isEmpty())
            continue;
        QProcess info;
        info.setProcessEnvironment(tool.processEnvironment());
        info.start(u"xdotool"_s, {u"getwindowgeometry"_s, u"--shell"_s, QString::fromLatin1(id.trimmed())});
        info.waitForFinished(10'000);
        QRect rect;
        for (const QByteArray& line : info.readAllStandardOutput().split('\n')) {
            if (line.startsWith("X="))
                rect.moveLeft(line.mid(2).toInt());
            else if (line.startsWith("Y="))
                rect.moveTop(line.mid(2).toInt());
            else if (line.startsWith("WIDTH="))
                rect.setWidth(line.mid(6).toInt());
            else if (line.startsWith("HEIGHT="))
                rect.setHeight(line.mid(7).toInt());
        }
        windows.push_back(rect);
    }
    return windows;
}

// An X server of the test's own, on a display number it chooses itself, for a pick whose display
// the test ends or crowds; ended with the test at the latest.
class PrivateXServer
{
public:
    /// extra: further arguments of the server, such as -noreset.
    explicit PrivateXServer(const QStringList& extra = {})
    {
        m_server.start(u"Xvfb"_s, QStringList{u"-displayfd"_s, u"1"_s, u"-nolisten"_s, u"tcp"_s, u"-screen"_s, u"0"_s,
                                              u"640x480x24"_s}
                                      + extra);
        // The server writes its display number once it accepts clients.
        QByteArray number;
        while (!number.contains('\n') && m_server.waitForReadyRead(kWaitMs))
            number += m_server.readAllStandardOutput();
        if (!number.trimmed().isEmpty())
            m_display = u':' + QString::fromLatin1(number.trimmed());
    }
    ~PrivateXServer() { end(); }

    /// Empty when the server did not start.
    QString display() const { return m_display; }

    /// Runs an X tool (xrandr, xdotool) on this server; true when it succeeds.
    bool run(const QString& tool, const QStringList& arguments) const
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_s, m_display);
        process.setProcessEnvironment(env);
        process.start(tool, arguments);
        return process.waitForFinished(kWaitMs) && process.exitStatus() == QProcess::NormalExit
               && process.exitCode() == 0;
    }

    void end()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(kWaitMs))
            m_server.kill();
        m_server.waitForFinished();
    }

private:
    QProcess m_server;
    QString m_display;
};

// The stand-in desktop portal of tests/screenpick, run for one test on the test's own bus.
class FakePortal
{
public:
    ~FakePortal()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(kWaitMs))
            m_process.kill();
        m_process.waitForFinished();
    }

    bool start(const QString& folder, QSize size)
    {
        m_process.start(QStringLiteral(TINTWELL_FAKE_PORTAL),
                        {u"succeed"_s, folder, QString::number(size.width()), QString::number(size.height())});
        if (!m_process.waitForStarted())
            return false;
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(kWaitMs))
                return false;
        return m_process.readLine().trimmed() == "ready";
    }

private:
    QProcess m_process;
};

// The presses and releases the X server sends to the test's windows, read before Qt, which drops
// a release whose press it never saw. (The X server's generic events here are XInput 2's.)
struct ButtonEventCount : QAbstractNativeEventFilter
{
    ButtonEventCount() { QCoreApplication::instance()->installNativeEventFilter(this); }
    ~ButtonEventCount() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<xcb_generic_event_t*>(message);
        const auto kind = event->response_type & ~0x80;
        // Qt takes the pointer through XInput 2 (XI_ButtonPress 4, XI_ButtonRelease 5) where the
        // server has it, through the core events otherwise.
        if (kind == XCB_GE_GENERIC) {
            const auto* generic = static_cast<const xcb_ge_generic_event_t*>(message);
            count += generic->event_type == 4 || generic->event_type == 5;
        } else {
            count += kind == XCB_BUTTON_PRESS || kind == XCB_BUTTON_RELEASE;
        }
        return false;
    }

    int count = 0;
};

QByteArray line(const char* text) { return QByteArray(text) + '\n'; }

} // namespace

Q_DECLARE_METATYPE(Output)

class CommandLinePickTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void click_printsThePixelUnderThePointerAndExitsZero_data();
    void click_printsThePixelUnderThePointerAndExitsZero();
    void keys_moveTheAimAndTakeTheColour_data();
    void keys_moveTheAimAndTakeTheColour();
    void escape_printsNothingAndExitsOne();
    void picks_goToTheFrontOfTheHistoryThatHistoryPrints();
    void failedCapture_saysWhyOnStandardErrorAndExitsTwo_data();
    void failedCapture_saysWhyOnStandardErrorAndExitsTwo();
    void portalPick_takesThePortalsPixel();
    void unwritableOutput_saysWhyAndExitsTwo_data();
    void unwritableOutput_saysWhyAndExitsTwo();
    void displayEndsDuringPick_saysSoAndExitsTwo();
    void monitorRemovedDuringPick_saysSoAndExitsTwo();
    void burstOfPicks_eachReachesTheDisplay();

private:
    std::vector<std::unique_ptr<ColourPatch>> m_patches;
    ButtonEventCount m_buttonEvents;
    QString m_portalMissingC;
    QString m_portalMissingEnglish;
};

void CommandLinePickTest::initTestCase()
{
    QVERIFY(qEnvironmentVariableIsSet(kPrivateBusMark));
    QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
    QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), qreal(1));
    // The reason a pick through a missing portal gives, as written and in English.
    m_portalMissingC = texts::captureFailed(CaptureFailure::PortalMissing);
    QVERIFY(installTranslation(*qApp, {u"en"_s}));
    m_portalMissingEnglish = texts::captureFailed(CaptureFailure::PortalMissing);
    QVERIFY(!m_portalMissingC.isEmpty());
    QVERIFY(m_portalMissingEnglish != m_portalMissingC);

    m_patches.push_back(std::make_unique<ColourPatch>(kLeftColour, kLeft));
    m_patches.push_back(std::make_unique<ColourPatch>(kRightColour, kRight));
    m_patches.push_back(std::make_unique<ColourPatch>(kBelowColour, kBelow));
    for (const auto& patch : m_patches) {
        QVERIFY(QTest::qWaitForWindowExposed(patch.get()));
        QTRY_COMPARE(screenPixel(patch->centre()), patch->colour());
    }
}

void CommandLinePickTest::cleanupTestCase() { m_patches.clear(); }

void CommandLinePickTest::init()
{
    // Each pick starts with the patches on the screen, as the last pick's overlay left them.
    for (const auto& patch : m_patches) {
        patch->raise();
        QTRY_COMPARE(screenPixel(patch->centre()), patch->colour());
    }
    m_buttonEvents.count = 0;
}

void CommandLinePickTest::click_printsThePixelUnderThePointerAndExitsZero_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("button");
    QTest::addColumn<QByteArray>("printed");
    QTest::newRow("default") << QStringList() << 1 << line("#3572A5");
    QTest::newRow("hex") << QStringList{u"--format"_s, u"hex"_s} << 1 << line("#3572a5");
    QTest::newRow("HEX") << QStringList{u"--format"_s, u"HEX"_s} << 1 << line("#3572A5");
    QTest::newRow("rgb") << QStringList{u"--format=rgb"_s} << 1 << line("rgb(53, 114, 165)");
    QTest::newRow("hsl") << QStringList{u"--format"_s, u"hsl"_s} << 1 << line("hsl(207, 51%, 43%)");
    QTest::newRow("decimal") << QStringList{u"--format"_s, u"decimal"_s} << 1 << line("10842677");
    QTest::newRow("channels") << QStringList{u"--format"_s, u"channels"_s} << 1 << line("53,114,165");
    QTest::newRow("right button") << QStringList() << 3 << line("#3572A5");
    QTest::newRow("middle button") << QStringList{u"--format"_s, u"rgb"_s} << 2 << line("rgb(53, 114, 165)");
}

void CommandLinePickTest::click_printsThePixelUnderThePointerAndExitsZero()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, button);
    QFETCH(QByteArray, printed);
    QVERIFY(realMove(QPoint(600, 600)));
    PickProcess pick(arguments);
    QVERIFY(pick.waitUntilPicking(m_patches.front()->windowHandle()));
    // The overlay alone, over the whole screen: no main window.
    const std::vector<QRect> windows = visibleWindowsOf(pick.pid());
    QCOMPARE(windows.size(), std::size_t(1));
    QCOMPARE(windows.front(), QGuiApplication::primaryScreen()->geometry());

    QVERIFY(realMove(m_patches.front()->centre()));
    QVERIFY(realClick(button, 400)); // a slow click: the release comes well after the colour is taken
    const Outcome outcome = pick.finish();
    QCOMPARE(outcome.status, 0);
    QCOMPARE(outcome.out, printed);
    // The program stayed until the button was up: the release did not land in the window below.
    QCOMPARE(m_buttonEvents.count, 0);
}

void CommandLinePickTest::keys_moveTheAimAndTakeTheColour_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QByteArray>("printed");
    const int y = kLeft.center().y();
    QTest::newRow("Enter where the pick starts") << kLeft.center() << QStringList{u"Return"_s} << line("#3572A5");
    QTest::newRow("Space where the pick starts") << kLeft.center() << QStringList{u"space"_s} << line("#3572A5");
    QTest::newRow("Right across an edge")
        << QPoint(kLeft.right(), y) << QStringList{u"Right"_s, u"Return"_s} << line("#E34C26");
    QTest::newRow("Right short of an edge")
        << QPoint(kLeft.right() - 1, y) << QStringList{u"Right"_s, u"Return"_s} << line("#3572A5");
    QTest::newRow("Right and Left back") << QPoint(kLeft.right(), y) << QStringList{u"Right"_s, u"Left"_s, u"space"_s}
                                         << line("#3572A5");
    QTest::newRow("Shift+Right: ten pixels")
        << QPoint(kLeft.right() - 9, y) << QStringList{u"shift+Right"_s, u"Return"_s} << line("#E34C26");
    QTest::newRow("Shift+Right short of an edge")
        << QPoint(kLeft.right() - 10, y) << QStringList{u"shift+Right"_s, u"Return"_s} << line("#3572A5");
    QTest::newRow("Down across an edge") << QPoint(kLeft.center().x(), kLeft.bottom())
                                         << QStringList{u"Down"_s, u"Return"_s} << line("#0AC878");
    QTest::newRow("Up out of the lower patch")
        << QPoint(kBelow.center().x(), kBelow.top()) << QStringList{u"Up"_s, u"Return"_s} << line("#3572A5");
    // The square of 3 across the edge: two columns of #3572A5 and one of #E34C26, each channel's
    // mean rounded: 333 / 3, 304 / 3, 368 / 3.
    QTest::newRow("] across an edge") << QPoint(kLeft.right(), y) << QStringList{u"bracketright"_s, u"Return"_s}
                                      << line("#6F657B");
    QTest::newRow("] and [ back to one pixel")
        << QPoint(kLeft.right(), y) << QStringList{u"bracketright"_s, u"bracketleft"_s, u"Return"_s} << line("#3572A5");
    // Wheel notches zoom the magnifier and take nothing; the level is kept for the next pick.
    QTest::newRow("wheel, then Enter") << kLeft.center() << QStringList{u"wheel 4"_s, u"wheel 4"_s, u"Return"_s}
                                       << line("#3572A5");
}

void CommandLinePickTest::keys_moveTheAimAndTakeTheColour()
{
    QFETCH(QPoint, pointer);
    QFETCH(QStringList, keys);
    QFETCH(QByteArray, printed);
    QFile::remove(pickSettingsPath());
    QVERIFY(realMove(pointer));
    PickProcess pick({});
    QVERIFY(pick.waitUntilPicking(m_patches.front()->windowHandle()));
    for (const QString& key : keys) {
        if (key.startsWith(u"wheel "_s))
            QVERIFY(realClick(key.mid(6).toInt(), 10));
        else
            QVERIFY(realKey(key));
    }
    const Outcome outcome = pick.finish();
    QCOMPARE(outcome.status, 0);
    QCOMPARE(outcome.out, printed);
    if (keys.contains(u"wheel 4"_s))
        QCOMPARE(readMagnifierZoom(), std::optional<int>(16));
}

void CommandLinePickTest::escape_printsNothingAndExitsOne()
{
    QVERIFY(realMove(QPoint(600, 600)));
    PickProcess pick({u"--format"_s, u"rgb"_s});
    QVERIFY(pick.waitUntilPicking(m_patches.front()->windowHandle()));
    // Previews over the patches print nothing; Escape ends the pick without a colour.
    QVERIFY(realMove(kLeft.center()));
    QVERIFY(realMove(kRight.center()));
    QVERIFY(realKey(u"Right"_s));
    QVERIFY(realKey(u"Escape"_s));
    const Outcome outcome = pick.finish();
    QCOMPARE(outcome.status, 1);
    QCOMPARE(outcome.out, QByteArray());
    // The overlay is gone: the patch shows again where it was.
    QTRY_COMPARE(screenPixel(kRight.center()), kRightColour);
}

void CommandLinePickTest::picks_goToTheFrontOfTheHistoryThatHistoryPrints()
{
    const QString store = SlotStore::configHome() + u"/Tintwell/Tintwell.ini"_s;
    QVERIFY(QDir().mkpath(QFileInfo(store).path()));
    {
        QFile file(store);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write("[Slots]\nColor3=255\n") > 0);
    }
    const auto history = [] {
        QProcess printer;
        printer.start(QStringLiteral(TINTWELL_APP), {u"--history"_s, u"--format"_s, u"hex"_s});
        return printer.waitForFinished(kWaitMs) && printer.exitCode() == 0 ? printer.readAllStandardOutput()
                                                                           : QByteArray("(failed)");
    };
    QCOMPARE(history(), QByteArray());

    // A click, then keys, then the first colour again: it moves to the front.
    const std::vector<std::pair<QPoint, QString>> picks{
        {kLeft.center(), {}}, {kRight.center(), u"Return"_s}, {kLeft.center(), u"space"_s}};
    for (const auto& [where, key] : picks) {
        QVERIFY(realMove(where));
        PickProcess pick({u"--format"_s, u"decimal"_s});
        QVERIFY(pick.waitUntilPicking(m_patches.front()->windowHandle()));
        QVERIFY(key.isEmpty() ? realClick() : realKey(key));
        const Outcome outcome = pick.finish();
        QCOMPARE(outcome.status, 0);
        QCOMPARE(outcome.err, QByteArray());
        init();
    }
    QCOMPARE(history(), line("#3572a5") + line("#e34c26"));

    // Previews and Escape add nothing.
    QVERIFY(realMove(kBelow.center()));
    PickProcess cancelled({});
    QVERIFY(cancelled.waitUntilPicking(m_patches.front()->windowHandle()));
    QVERIFY(realMove(kRight.center()));
    QVERIFY(realKey(u"Escape"_s));
    QCOMPARE(cancelled.finish().status, 1);
    QCOMPARE(history(), line("#3572a5") + line("#e34c26"));

    // The slots stay as they were.
    SlotStore slots(u"Tintwell"_s);
    QVERIFY(slots.load());
    QCOMPARE(slots.slots()[3], 255);
}

void CommandLinePickTest::failedCapture_saysWhyOnStandardErrorAndExitsTwo_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("reason");
    QTest::newRow("C") << u"C"_s << m_portalMissingC;
    QTest::newRow("English") << u"en_US.UTF-8"_s << m_portalMissingEnglish;
}

void CommandLinePickTest::failedCapture_saysWhyOnStandardErrorAndExitsTwo()
{
    QFETCH(QString, language);
    QFETCH(QString, reason);
    // The screen is to be read through the desktop portal, and no portal is on this bus.
    PickProcess pick({u"--format"_s, u"hex"_s}, {u"TINTWELL_SCREEN_CAPTURE=portal"_s, u"LANG="_s + language});
    const Outcome outcome = pick.finish();
    QCOMPARE(outcome.status, 2);
    QCOMPARE(outcome.out, QByteArray());
    QCOMPARE(QString::fromUtf8(outcome.err), u"tintwell: "_s + reason + u'\n');
}

void CommandLinePickTest::portalPick_takesThePortalsPixel()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    FakePortal portal;
    QVERIFY(portal.start(folder.path(), desktop.size()));
    QVERIFY(realMove(QPoint(600, 600)));
    PickProcess pick({u"--format"_s, u"channels"_s}, {u"TINTWELL_SCREEN_CAPTURE=portal"_s});
    QVERIFY(pick.waitUntilPicking(m_patches.front()->windowHandle()));
    // The overlay shows the portal's picture, not the screen: its top-right quarter is taken.
    QVERIFY(realMove(QPoint(3 * desktop.width() / 4, desktop.height() / 4)));
    QVERIFY(realClick());
    const Outcome outcome = pick.finish();
    QCOMPARE(outcome.status, 0);
    QCOMPARE(outcome.out, QByteArray::number(qRed(kTopRightQuarter)) + ','
                              + QByteArray::number(qGreen(kTopRightQuarter)) + ','
                              + QByteArray::number(qBlue(kTopRightQuarter)) + '\n');
}

void CommandLinePickTest::unwritableOutput_saysWhyAndExitsTwo_data()
{
    QTest::addColumn<Output>("output");
    QTest::addColumn<QByteArray>("told");
    QTest::newRow("full device") << Output::Full << line("tintwell: cannot write the colour: No space left on device");
    QTest::newRow("closed") << Output::Closed << line("tintwell: cannot write the colour: standard output is closed");
}

void CommandLinePickTest::unwritableOutput_saysWhyAndExitsTwo()
{
    QFETCH(Output, output);
    QFETCH(QByteArray, told);
    QVERIFY(realMove(kLeft.center()));
    PickProcess pick({}, {}, output);
    // A pick whose colour could go nowhere may be refused before it shows; one that shows takes
    // the colour with Enter, and the write fails.
    if (pick.waitUntilPicking(m_patches.front()->windowHandle()))
        QVERIFY(realKey(u"Return"_s));
    const Outcome outcome = pick.finish();
    QCOMPARE(outcome.err, told);
    QCOMPARE(outcome.status, 2);
}

void CommandLinePickTest::displayEndsDuringPick_saysSoAndExitsTwo()
{
    PrivateXServer server;
    QVERIFY2(!server.display().isEmpty(), "Xvfb did not start");
    PickProcess pick({}, {u"DISPLAY="_s + server.display()});
    QDeadlineTimer deadline(kWaitMs);
    while (visibleWindowsOf(pick.pid(), server.display()).empty() && !deadline.hasExpired())
        QTest::qWait(50);
    QVERIFY2(!deadline.hasExpired(), "the pick did not show on the test's X server");

    server.end();
    const Outcome outcome = pick.finish();
    QVERIFY2(outcome.err.endsWith(line("tintwell: the connection to the display was lost during the pick")),
             outcome.err.constData());
    QCOMPARE(outcome.status, 2);
    QCOMPARE(outcome.out, QByteArray());
}

void CommandLinePickTest::monitorRemovedDuringPick_saysSoAndExitsTwo()
{
    // Two monitors side by side on a server of the test's own, which keeps them when its clients
    // come and go; the pointer rests on the right one when it is taken away.
    PrivateXServer server({u"-noreset"_s});
    QVERIFY2(!server.display().isEmpty(), "Xvfb did not start");
    QVERIFY(server.run(u"xrandr"_s, {u"--setmonitor"_s, u"left"_s, u"320/85x480/127+0+0"_s, u"none"_s}));
    QVERIFY(server.run(u"xrandr"_s, {u"--setmonitor"_s, u"right"_s, u"320/85x480/127+320+0"_s, u"none"_s}));
    QVERIFY(server.run(u"xdotool"_s, {u"mousemove"_s, u"480"_s, u"240"_s}));
    PickProcess pick({}, {u"DISPLAY="_s + server.display()});
    QDeadlineTimer deadline(kWaitMs);
    while (visibleWindowsOf(pick.pid(), server.display()).size() < 2 && !deadline.hasExpired())
        QTest::qWait(50);
    QVERIFY2(!deadline.hasExpired(), "the pick did not show on both monitors");
    QVERIFY(server.run(u"xdotool"_s, {u"mousemove"_s, u"481"_s, u"241"_s}));

    QVERIFY(server.run(u"xrandr"_s, {u"--delmonitor"_s, u"right"_s}));
    const Outcome outcome = pick.finish();
    // 1 would tell a script that Escape was pressed.
    QVERIFY2(outcome.err.endsWith(line("tintwell: the monitor 'right' was removed during the pick")),
             outcome.err.constData());
    QCOMPARE(outcome.status, 2);
    QCOMPARE(outcome.out, QByteArray());
}

void CommandLinePickTest::burstOfPicks_eachReachesTheDisplay()
{
    // Programs started together, as a key binding pressed again and again starts them, on a server
    // that resets whenever its last client leaves (as xvfb-run's does): a connection made while
    // it resets is dropped unanswered. Each program still reaches the display, and its pick ends
    // as it ends alone: here, at the missing portal. Resets come between bursts, so there are several.
    constexpr int kBursts = 4;
    constexpr int kStarts = 16;
    PrivateXServer server;
    QVERIFY2(!server.display().isEmpty(), "Xvfb did not start");
    const QByteArray portalMissing = "tintwell: " + m_portalMissingC.toUtf8() + '\n';
    for (int burst = 0; burst < kBursts; ++burst) {
        std::vector<std::unique_ptr<PickProcess>> picks;
        for (int i = 0; i < kStarts; ++i)
            picks.push_back(std::make_unique<PickProcess>(
                QStringList(), QStringList{u"DISPLAY="_s + server.display(), u"TINTWELL_SCREEN_CAPTURE=portal"_s}));
        for (const auto& pick : picks) {
            const Outcome outcome = pick->finish();
            QCOMPARE(outcome.err, portalMissing);
            QCOMPARE(outcome.status, 2);
        }
    }
}

// Runs the tests on a session bus of their own: the program starts itself again under
// dbus-run-session, which ends the bus when the tests end.
int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet(kPrivateBusMark)) {
        qputenv(kPrivateBusMark, "1");
        std::vector<char*> command{const_cast<char*>("dbus-run-session"), const_cast<char*>("--config-file"),
                                   const_cast<char*>(TINTWELL_PRIVATE_BUS_CONFIG), const_cast<char*>("--")};
        for (int i = 0; i < argc; ++i)
            command.push_back(argv[i]);
        command.push_back(nullptr);
        ::execvp(command.front(), command.data());
        std::perror("dbus-run-session");
        return 1;
    }
    QApplication app(argc, argv);
    CommandLinePickTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_commandlinepick.moc"
