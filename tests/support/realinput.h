#pragma once

// Input as a person makes it, through the X server's XTest extension (xdotool): a click is a
// press, a hold and a release, each delivered by the server to whatever window lies under the
// pointer at that moment, with the window manager in between. The program keeps running its
// event loop while the tool works, so it sees the press before the release, as it would.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPoint>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace tintwell::testing {

/// Runs xdotool with arguments while this program handles its events; true when it succeeded.
inline bool xdotool(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForStarted(10'000))
        return false;
    QDeadlineTimer guard(30'000);
    while (tool.state() != QProcess::NotRunning && !guard.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        tool.waitForFinished(5);
    }
    if (tool.state() != QProcess::NotRunning) {
        tool.kill();
        tool.waitForFinished();
        return false;
    }
    // What the server sent last reaches the program before the caller looks.
    QTest::qWait(30);
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

/// Moves the real pointer to a desktop position in device pixels.
inline bool realMove(QPoint device)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(device.x()), QString::number(device.y())});
}

/// A person's click where the pointer is: press, hold for holdMs, release. Button 1 left,
/// 2 middle, 3 right.
inline bool realClick(int button = 1, int holdMs = 100)
{
    const QString number = QString::number(button);
    return xdotool({QStringLiteral("mousedown"), number, QStringLiteral("sleep"), QString::number(holdMs / 1000.0),
                    QStringLiteral("mouseup"), number});
}

/// Moves the pointer to a desktop position in device pixels and clicks there.
inline bool realClickAt(QPoint device, int button = 1, int holdMs = 100)
{
    return realMove(device) && realClick(button, holdMs);
}

/// Types a key or a chord as the keyboard would ("Escape", "shift+Right", "ctrl+c", "F1").
inline bool realKey(const QString& keys)
{
    return xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60"), keys});
}

/// Where the X server has a window's top-left, in device pixels of the desktop. Under a window
/// manager Qt's own idea of it can lag behind or miss the manager's placement; the server knows.
/// (-1, -1) when it cannot be read.
inline QPoint realWindowOrigin(WId window)
{
    QProcess tool;
    tool.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    if (!tool.waitForFinished(10'000))
        return QPoint(-1, -1);
    QPoint at(-1, -1);
    for (const QByteArray& line : tool.readAllStandardOutput().split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith("Absolute upper-left X:"))
            at.setX(trimmed.mid(22).trimmed().toInt());
        else if (trimmed.startsWith("Absolute upper-left Y:"))
            at.setY(trimmed.mid(22).trimmed().toInt());
    }
    return at;
}

/// Types text as a person would, key by key, into whatever has the keyboard focus.
inline bool realType(const QString& text)
{
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), text});
}

/// Where the real pointer is, in device pixels; (-1, -1) when it cannot be read.
inline QPoint realPointer()
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
    if (!tool.waitForFinished(10'000))
        return QPoint(-1, -1);
    QPoint at(-1, -1);
    for (const QByteArray& line : tool.readAllStandardOutput().split('\n')) {
        if (line.startsWith("X="))
            at.setX(line.mid(2).toInt());
        else if (line.startsWith("Y="))
            at.setY(line.mid(2).toInt());
    }
    return at;
}

} // namespace tintwell::testing
