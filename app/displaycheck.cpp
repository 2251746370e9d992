#include "app/displaycheck.h"

#include <QByteArray>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>
#ifdef TINTWELL_HAVE_XCB
#include <xcb/xcb.h>
#endif

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace tintwell {

namespace {

const QString kHowToRun = QStringLiteral("run it inside a desktop session, or without a screen as "
                                         "'xvfb-run tintwell'");

// The value given to one of Qt's own options, as QGuiApplication reads them: "-name value" or
// "--name value".
QString qtOptionValue(int argc, char* argv[], const char* name)
{
    const QByteArray single = QByteArray("-") + name;
    const QByteArray twice = QByteArray("--") + name;
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == single || argument == twice)
            return QString::fromLocal8Bit(argv[i + 1]);
    }
    return {};
}

// The keys of every platform plugin Qt would find: its plugin folder, QT_PLUGIN_PATH,
// QT_QPA_PLATFORM_PLUGIN_PATH and -platformpluginpath. Read from the plugins' metadata without
// loading them.
QStringList platformPluginKeys(const QString& extraPath)
{
    QStringList folders;
    if (!extraPath.isEmpty())
        folders << extraPath;
    const QString platformPath = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!platformPath.isEmpty())
        folders << platformPath;
    for (const QString& path : qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts))
        folders << path + QStringLiteral("/platforms");
    folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");

    QStringList keys;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QString& file : dir.entryList(QDir::Files)) {
            QPluginLoader loader(dir.filePath(file));
            const QJsonArray pluginKeys =
                loader.metaData().value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("Keys")).toArray();
            for (const auto& key : pluginKeys)
                keys << key.toString().toLower();
        }
    }
    return keys;
}

#ifdef TINTWELL_HAVE_XCB
// Whether a failed connection may well succeed a moment later: the server took the connection
// and hung up before answering it, as an X server does while it resets when its last client has
// gone (programs started together, each connecting and leaving in turn). No server, or one that
// turns this user away, is not worth waiting for.
bool transientConnectFailure(int error)
{
    return error == ECONNRESET || error == EPIPE || error == EINTR || error == EAGAIN || error == EWOULDBLOCK;
}

// The connection that found the display answering, kept open until Qt has made its own: with a
// client of ours on it, the server does not reset in between and drop Qt's connection.
void holdConnection(xcb_connection_t* connection)
{
    static std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> held(nullptr, xcb_disconnect);
    held.reset(connection);
}

bool x11DisplayAnswers(const QString& displayName)
{
    if (displayName.isEmpty())
        return false;
    const QByteArray name = displayName.toLocal8Bit();
    // Tries again for about a second, as long as the failure is a passing one.
    constexpr std::array kRetryDelaysMs{50, 100, 200, 300, 400};
    for (std::size_t attempt = 0;; ++attempt) {
        // A server that turns this user away says why, and libxcb prints it on standard error:
        // once is enough, so the tries after the first are made with standard error on /dev/null.
        const int keptError = attempt > 0 ? ::dup(STDERR_FILENO) : -1;
        if (keptError != -1) {
            const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
            if (nowhere != -1) {
                ::dup2(nowhere, STDERR_FILENO);
                ::close(nowhere);
            }
        }
        errno = 0;
        xcb_connection_t* connection = xcb_connect(name.constData(), nullptr);
        const int error = errno;
        if (keptError != -1) {
            ::dup2(keptError, STDERR_FILENO);
            ::close(keptError);
        }
        if (xcb_connection_has_error(connection) == 0) {
            holdConnection(connection);
            return true;
        }
        xcb_disconnect(connection);
        if (attempt == kRetryDelaysMs.size() || !transientConnectFailure(error))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kRetryDelaysMs[attempt]));
    }
}
#else
// Without libxcb the display is not asked beforehand: Qt says why when it cannot open it.
void holdConnection(std::nullptr_t) {}

bool x11DisplayAnswers(const QString& displayName) { return !displayName.isEmpty(); }
#endif

bool waylandNamed()
{
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_SOCKET");
}

// Why one platform of a list cannot be used, or nothing when it can.
std::optional<QString> platformProblem(const QString& entry, const QString& source, const QString& displayName,
                                       const QStringList& installed)
{
    const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed().toLower();
    if (!installed.contains(name)) {
        QStringList offered = installed;
        offered.removeDuplicates();
        offered.sort();
        return QStringLiteral("the window system '%1' (%2) is not available; this Qt offers %3; "
                              "unset it to use the desktop's own")
            .arg(name, source, offered.join(QStringLiteral(", ")));
    }
    if (name == QLatin1String("xcb")) {
        if (displayName.isEmpty())
            return QStringLiteral("no X display to open the window on (DISPLAY is not set); ") + kHowToRun;
        if (!x11DisplayAnswers(displayName))
            return QStringLiteral("cannot connect to the X display '%1'; check that its X server runs and lets "
                                  "this user in, or %2")
                .arg(displayName, kHowToRun);
    }
    if (name.startsWith(QLatin1String("wayland")) && !waylandNamed())
        return QStringLiteral("no Wayland display to open the window on (WAYLAND_DISPLAY is not set); ") + kHowToRun;
    return std::nullopt;
}

// Messages Qt sends while QApplication is being made, held back until it stands.
struct HeldMessage
{
    QtMsgType type;
    QByteArray category;
    QString text;
};

std::vector<HeldMessage>& heldMessages()
{
    static std::vector<HeldMessage> messages;
    return messages;
}

QtMessageHandler& previousHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

int& startFailureCode()
{
    static int code = 1;
    return code;
}

void holdOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        std::fputs(qPrintable(QStringLiteral("tintwell: the window system could not be started (platform '%1'); %2\n")
                                  .arg(qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("default")), kHowToRun)),
                   stderr);
        std::fflush(stderr);
        std::_Exit(startFailureCode());
    }
    heldMessages().push_back({type, QByteArray(context.category ? context.category : "default"), text});
}

// The platforms Qt is asked for, with where they were named, and the X display, as
// QGuiApplication reads them: -platform, else QT_QPA_PLATFORM; -display, else DISPLAY.
struct PlatformRequest
{
    QString platforms;
    QString source;
    QString displayName;
};

PlatformRequest platformRequest(int argc, char* argv[])
{
    PlatformRequest request{qtOptionValue(argc, argv, "platform"), QStringLiteral("-platform"),
                            qtOptionValue(argc, argv, "display")};
    if (request.platforms.isEmpty()) {
        request.platforms = qEnvironmentVariable("QT_QPA_PLATFORM");
        request.source = QStringLiteral("QT_QPA_PLATFORM");
    }
    if (request.displayName.isEmpty())
        request.displayName = qEnvironmentVariable("DISPLAY");
    return request;
}

} // namespace

std::optional<QString> missingDisplay(int argc, char* argv[])
{
    const auto [platforms, source, displayName] = platformRequest(argc, argv);
    std::optional<QString> problem;
    if (platforms.isEmpty()) {
        // Qt's own choice: the session's window system. Where only an X display is named, it is
        // X11 and the display must answer; under Wayland Qt's choice is left to it.
        if (waylandNamed())
            return std::nullopt;
        if (displayName.isEmpty())
            problem = QStringLiteral("no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY "
                                     "is set); ")
                      + kHowToRun;
        else
            problem = platformProblem(QStringLiteral("xcb"), source, displayName, {QStringLiteral("xcb")});
    } else {
        const QStringList installed = platformPluginKeys(qtOptionValue(argc, argv, "platformpluginpath"));
        // Qt tries the entries of "a;b" in turn: one that can be used is enough. The first one's
        // problem is the one told.
        for (const QString& entry : platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            std::optional<QString> entryProblem = platformProblem(entry, source, displayName, installed);
            if (!entryProblem)
                return std::nullopt;
            if (!problem)
                problem = std::move(entryProblem);
        }
    }
    if (!problem)
        return std::nullopt;
    return QStringLiteral("tintwell: ") + *problem;
}

QStringList pluginsQtLoadsForX11(int argc, char* argv[])
{
    const PlatformRequest request = platformRequest(argc, argv);
    const bool x11 =
        request.platforms.isEmpty()
        || (request.source == QLatin1String("QT_QPA_PLATFORM") && request.platforms == QLatin1String("xcb"));
    const bool ownPlugins = qtOptionValue(argc, argv, "platformpluginpath").isEmpty()
                            && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM_PLUGIN_PATH")
                            && qEnvironmentVariableIsEmpty("QT_PLUGIN_PATH");
    if (!x11 || !ownPlugins || waylandNamed() || request.displayName.isEmpty())
        return {};
    const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
    QStringList loaded{plugins + QStringLiteral("/platforms/libqxcb.so")};
    const QString inputMethod = qEnvironmentVariable("QT_IM_MODULE");
    if (inputMethod.isEmpty() || inputMethod == QLatin1String("compose"))
        loaded << plugins + QStringLiteral("/platforminputcontexts/libcomposeplatforminputcontextplugin.so");
    return loaded;
}

PlatformStartGuard::PlatformStartGuard(int exitCode)
{
    startFailureCode() = exitCode;
    heldMessages().clear();
    previousHandler() = qInstallMessageHandler(holdOrEnd);
}

PlatformStartGuard::~PlatformStartGuard()
{
    holdConnection(nullptr);
    qInstallMessageHandler(previousHandler());
    for (const HeldMessage& message : std::exchange(heldMessages(), {})) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
}

} // namespace tintwell
