#pragma once

// The test side of a private headless sway session (tests/with-sway.sh): the outputs and their
// layout, a pointer with its wheel and a keyboard as a person uses them (a virtual pointer device,
// wtype), the screen as the compositor shows it (grim), the compositor's own view of the windows
// (swaymsg) and the session's services. The program keeps running its event loop while a tool
// works, so it answers the compositor meanwhile, as it would.
//
// Positions are in the compositor's global layout, in logical pixels, as sway has them.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

#include <signal.h>

namespace tintwell::testing::wayland {

/// One output of the session: its name, its place in the layout (logical pixels) and its scale.
struct Output
{
    QString name;
    QRect geometry;
    int scale = 1;
};

/// The folder with-sway.sh keeps the session's files in; empty outside a session.
inline QString sessionFolder() { return qEnvironmentVariable("TINTWELL_WAYLAND_SESSION"); }

/// The desktop's colour, where no window lies.
inline QRgb backgroundColour()
{
    return 0xFF000000u | qEnvironmentVariable("TINTWELL_WAYLAND_BACKGROUND").toUInt(nullptr, 16);
}

/// Empty when this program runs in a session with everything the tests use; else why not.
inline QString sessionProblem()
{
    if (QStringLiteral(TINTWELL_WAYLAND_TOOLS_MISSING) != QString())
        return QStringLiteral(TINTWELL_WAYLAND_TOOLS_MISSING);
    if (sessionFolder().isEmpty())
        return QStringLiteral("not run in a Wayland session: run it through tests/with-sway.sh");
    if (!QGuiApplication::platformName().startsWith(QStringLiteral("wayland")))
        return QStringLiteral("Qt runs on the platform \"%1\", not Wayland").arg(QGuiApplication::platformName());
    return {};
}

/// The outputs left to right, as the session laid them out.
inline std::vector<Output> outputs()
{
    std::vector<Output> found;
    QFile layout(sessionFolder() + QStringLiteral("/layout"));
    if (!layout.open(QIODevice::ReadOnly))
        return found;
    for (const QByteArray& line : layout.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() != 6)
            continue;
        found.push_back({QString::fromLatin1(fields[0]),
                         QRect(fields[1].toInt(), fields[2].toInt(), fields[3].toInt(), fields[4].toInt()),
                         fields[5].toInt()});
    }
    return found;
}

/// The bounding box of all outputs.
inline QRect layoutRect()
{
    QRect box;
    for (const Output& output : outputs())
        box |= output.geometry;
    return box;
}

/// What a program run to its end gave.
struct ToolRun
{
    bool ok = false; // started, ended normally with status 0
    QByteArray output;
    QByteArray errors;
};

/// Runs a program to its end (at most 30 s) while this program handles its events.
inline ToolRun runTool(const QString& program, const QStringList& arguments)
{
    ToolRun run;
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForStarted(10'000)) {
        run.errors = tool.errorString().toUtf8();
        return run;
    }
    QDeadlineTimer guard(30'000);
    while (tool.state() != QProcess::NotRunning && !guard.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        tool.waitForFinished(5);
    }
    if (tool.state() != QProcess::NotRunning) {
        tool.kill();
        tool.waitForFinished();
        run.errors = "did not end within 30 s";
        return run;
    }
    run.output = tool.readAllStandardOutput();
    run.errors = tool.readAllStandardError();
    run.ok = tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    return run;
}

/// Sends sway a command ("[app_id=x] floating enable", "workspace 2"); true when it was done.
inline bool swaymsg(const QString& command)
{
    const ToolRun run = runTool(QStringLiteral("swaymsg"), {command});
    return run.ok;
}

/// The compositor's window tree (swaymsg -t get_tree).
inline QJsonObject windowTree()
{
    const ToolRun run = runTool(QStringLiteral("swaymsg"), {QStringLiteral("-t"), QStringLiteral("get_tree")});
    return QJsonDocument::fromJson(run.output).object();
}

namespace detail {
inline void collectWindows(const QJsonObject& node, std::vector<QJsonObject>& windows)
{
    if (node.contains(QStringLiteral("pid")) && node.value(QStringLiteral("pid")).toInt() > 0)
        windows.push_back(node);
    for (const auto* key : {"nodes", "floating_nodes"})
        for (const QJsonValue child : node.value(QLatin1String(key)).toArray())
            collectWindows(child.toObject(), windows);
}
} // namespace detail

/// The windows the compositor shows, each a node of the tree with its "rect", "name",
/// "pid", "type" ("con" tiled, "floating_con"), "fullscreen_mode" and "visible".
inline std::vector<QJsonObject> windows()
{
    std::vector<QJsonObject> found;
    detail::collectWindows(windowTree(), found);
    return found;
}

/// Where the compositor shows the window whose title is title, its content without borders
/// and title bar; nullopt when it shows no such window.
inline std::optional<QRect> windowRect(const QString& title)
{
    for (const QJsonObject& node : windows()) {
        if (node.value(QStringLiteral("name")).toString() != title)
            continue;
        if (!node.value(QStringLiteral("visible")).toBool())
            continue;
        const QJsonObject rect = node.value(QStringLiteral("rect")).toObject();
        const QJsonObject content = node.value(QStringLiteral("window_rect")).toObject();
        return QRect(rect.value(QStringLiteral("x")).toInt() + content.value(QStringLiteral("x")).toInt(),
                     rect.value(QStringLiteral("y")).toInt() + content.value(QStringLiteral("y")).toInt(),
                     content.value(QStringLiteral("width")).toInt(), content.value(QStringLiteral("height")).toInt());
    }
    return std::nullopt;
}

/// Gives the keyboard focus to the window whose title is title, as a person's click or key
/// binding would; true when the compositor did.
inline bool focusWindow(const QString& title)
{
    for (const QJsonObject& node : windows()) {
        if (node.value(QStringLiteral("name")).toString() == title)
            return swaymsg(QStringLiteral("[con_id=%1] focus").arg(node.value(QStringLiteral("id")).toInteger()));
    }
    return false;
}

/// What the outputs show in a rectangle of the layout, as the compositor composes it (the
/// pointer included), at scale device pixels per logical pixel. A null image on failure.
inline QImage grabScreen(const QRect& rect, int scale = 1)
{
    const QString geometry =
        QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    const ToolRun run =
        runTool(QStringLiteral("grim"), {QStringLiteral("-s"), QString::number(scale), QStringLiteral("-g"), geometry,
                                         QStringLiteral("-t"), QStringLiteral("ppm"), QStringLiteral("-")});
    if (!run.ok)
        return {};
    return QImage::fromData(run.output, "PPM").convertToFormat(QImage::Format_RGB32);
}

/// The colour the outputs show at a point of the layout; 0 (transparent black, which a screen
/// never shows) on failure.
inline QRgb screenPixel(QPoint at)
{
    const QImage one = grabScreen(QRect(at, QSize(1, 1)));
    return one.isNull() ? 0 : one.pixel(0, 0);
}

/// A small frameless window of one colour, known to the compositor by its title; its fixed size
/// makes sway float it, where a test moves it with swaymsg.
class Marker : public QWidget
{
public:
    Marker(const QString& title, QRgb colour, QSize size) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    {
        setWindowTitle(title);
        setAutoFillBackground(true);
        QPalette filled = palette();
        filled.setColor(QPalette::Window, QColor::fromRgb(colour));
        setPalette(filled);
        setFixedSize(size);
    }
};

/// Types keys as the keyboard would, through a virtual keyboard: each a key name as xkb has it
/// ("Escape", "Return", "Left").
inline bool typeKeys(const QStringList& keys)
{
    QStringList arguments;
    for (const QString& key : keys)
        arguments << QStringLiteral("-k") << key;
    return runTool(QStringLiteral("wtype"), arguments).ok;
}

/// Ends one of the session's services ("xdg-desktop-portal-wlr") and waits until it is gone;
/// true when it is.
inline bool stopService(const QString& name)
{
    QFile pidFile(sessionFolder() + QStringLiteral("/pids/") + name);
    if (!pidFile.open(QIODevice::ReadOnly))
        return false;
    const pid_t pid = pidFile.readAll().trimmed().toInt();
    if (pid <= 0 || ::kill(pid, SIGTERM) != 0)
        return false;
    QDeadlineTimer guard(10'000);
    while (::kill(pid, 0) == 0 && !guard.hasExpired())
        QTest::qWait(10);
    return ::kill(pid, 0) != 0;
}

/// A pointer device of the session's compositor, as a person moves and clicks it: the tool is
/// told each step and answers once the compositor has handled it.
class VirtualPointer
{
public:
    ~VirtualPointer()
    {
        if (m_tool.state() == QProcess::NotRunning)
            return;
        m_tool.closeWriteChannel();
        if (!m_tool.waitForFinished(10'000))
            m_tool.kill();
        m_tool.waitForFinished();
    }

    /// Starts the device; false when the tool cannot start or the compositor refuses it (its
    /// reason is in errors()).
    bool start()
    {
        m_tool.start(QStringLiteral(TINTWELL_VIRTUAL_POINTER), {});
        return m_tool.waitForStarted(10'000) && moveAway();
    }

    QString errors() { return QString::fromLocal8Bit(m_tool.readAllStandardError()); }

    /// Moves the pointer to a point of the layout, arriving from the pixel beside it as a
    /// person's pointer does: a jump onto a window would tell it only that the pointer entered
    /// (the compositor sends no motion along with an entry).
    bool move(QPoint at)
    {
        const QRect layout = layoutRect();
        const QPoint beside = at + QPoint(at.x() > layout.left() ? -1 : 1, 0);
        return jump(beside) && jump(at);
    }

    /// Puts the pointer at a point of the layout in a single motion.
    bool jump(QPoint at) { return send(moveCommand(at)); }

    /// Presses and releases a button: 1 left, 2 middle, 3 right.
    bool press(int button = 1) { return send(QStringLiteral("press %1").arg(button)); }
    bool release(int button = 1) { return send(QStringLiteral("release %1").arg(button)); }

    /// press and jump, sent at once without waiting for the compositor, for input made in the
    /// very moment an event handler runs; the next step waits for their answers first.
    bool pressNow(int button = 1) { return sendNow(QStringLiteral("press %1").arg(button)); }
    bool jumpNow(QPoint at) { return sendNow(moveCommand(at)); }

    /// A person's click where the pointer is: press, hold for holdMs, release.
    bool click(int button = 1, int holdMs = 100)
    {
        if (!press(button))
            return false;
        QTest::qWait(holdMs);
        return release(button);
    }

    bool clickAt(QPoint at, int button = 1) { return move(at) && click(button); }

    /// Turns the vertical wheel where the pointer is, notch by notch as a person's wheel does:
    /// negative notches away from the person (up), positive towards them (down).
    bool wheel(int notches) { return send(QStringLiteral("wheel %1").arg(notches)); }

    /// Moves the pointer where it shows on no output's picture that matters: the layout's last
    /// pixel.
    bool moveAway() { return move(layoutRect().bottomRight()); }

private:
    static QString moveCommand(QPoint at)
    {
        const QRect layout = layoutRect();
        const QPoint inLayout = at - layout.topLeft();
        return QStringLiteral("move %1 %2 %3 %4")
            .arg(inLayout.x())
            .arg(inLayout.y())
            .arg(layout.width())
            .arg(layout.height());
    }

    bool send(const QString& command)
    {
        if (m_tool.state() != QProcess::Running)
            return false;
        const int answers = std::exchange(m_unanswered, 0) + 1;
        m_tool.write(command.toLatin1() + '\n');
        for (int answer = 0; answer < answers; ++answer) {
            QDeadlineTimer guard(10'000);
            while (!m_tool.canReadLine() && m_tool.state() == QProcess::Running && !guard.hasExpired()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                m_tool.waitForReadyRead(5);
            }
            if (!m_tool.canReadLine() || m_tool.readLine().trimmed() != "ok")
                return false;
        }
        // What the compositor sent last reaches the program before the caller looks.
        QTest::qWait(30);
        return true;
    }

    // Writes the command and hands it to the tool before returning, handling no event meanwhile.
    bool sendNow(const QString& command)
    {
        if (m_tool.state() != QProcess::Running)
            return false;
        m_tool.write(command.toLatin1() + '\n');
        ++m_unanswered;
        while (m_tool.bytesToWrite() > 0 && m_tool.waitForBytesWritten(10'000)) {
        }
        return m_tool.bytesToWrite() == 0;
    }

    QProcess m_tool;
    int m_unanswered = 0; // commands sent at once whose answers are still to be read
};

} // namespace tintwell::testing::wayland
