#include "app/commandline.h"
#include "app/commandlinehistory.h"
#include "app/commandlinepick.h"
#include "app/displaycheck.h"
#include "app/startuptrace.h"
#include "mainwindow/frmcolorpicker.h"
#include "mainwindow/identity.h"
#include "mainwindow/translation.h"
#include "state/termination.h"

#include <QApplication>
#include <QFile>
#include <QStringList>

#include <dlfcn.h>

#include <cstdio>
#include <memory>
#include <thread>

#ifdef TINTWELL_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif
#ifdef TINTWELL_HAVE_QTDBUS
#include <QDBusConnection>
#endif

namespace {

// The font configuration is read on a thread of its own while Qt starts: the window's first
// texts, and the first text of a pick (the magnifier's readout), find it read. Qt reads it
// through the same call, which returns at once once it has been read.
std::jthread readFontConfiguration()
{
#ifdef TINTWELL_HAVE_FONTCONFIG
    return std::jthread([] { FcInit(); });
#else
    return {};
#endif
}

// Qt's accessibility bridge asks the session bus for the accessibility bus when the window's first
// text is set, and waits for the answer (or for the bus to be found missing). The session bus is
// reached on a thread of its own while the window is built, so that the bridge finds the
// connection made, or its failure known: Qt keeps the one connection for every later use.
std::jthread reachSessionBus()
{
#ifdef TINTWELL_HAVE_QTDBUS
    return std::jthread([] { QDBusConnection::sessionBus(); });
#else
    return {};
#endif
}

// Qt loads its X11 platform plugin, with the many small libraries it needs, as QApplication starts.
// They are loaded on a thread of their own while the command line is read and the display is
// asked, so that Qt finds them loaded. The handles are kept: Qt keeps its plugins to the end too.
std::jthread loadPlatformPlugins(int argc, char* argv[])
{
    QStringList plugins = tintwell::pluginsQtLoadsForX11(argc, argv);
    if (plugins.isEmpty())
        return {};
    return std::jthread([plugins = std::move(plugins)] {
        for (const QString& plugin : plugins)
            ::dlopen(QFile::encodeName(plugin).constData(), RTLD_LAZY);
    });
}

} // namespace

int main(int argc, char* argv[])
{
    const bool outputClosed = tintwell::holdClosedStandardOutput();
    const tintwell::CommandLine commandLine = tintwell::handleCommandLine(argc, argv);
    if (commandLine.exitCode)
        return *commandLine.exitCode;
    // The history is read from the store alone: no display is needed.
    if (commandLine.history)
        return tintwell::printHistory(*commandLine.history, outputClosed);
    // A pick that cannot reach the screen is a failed capture to a script: status 2, as --pick says.
    const int noWindowSystem = commandLine.pick ? 2 : 1;
    // A colour taken with nowhere to go would be lost: the pick is refused before it shows.
    if (commandLine.pick && outputClosed) {
        std::fputs("tintwell: cannot write the colour: standard output is closed\n", stderr);
        return 2;
    }

    // Joined as main ends, whichever way it ends.
    const std::jthread fontConfiguration = readFontConfiguration();
    const std::jthread platformPlugins = loadPlatformPlugins(argc, argv);

    // Without a window system Qt would abort; one line says what is missing instead.
    if (const std::optional<QString> missing = tintwell::missingDisplay(argc, argv)) {
        std::fprintf(stderr, "%s\n", qPrintable(*missing));
        return noWindowSystem;
    }
    auto guard = std::make_unique<tintwell::PlatformStartGuard>(noWindowSystem);
    QApplication app(argc, argv);
    guard.reset();
    tintwell::installTranslation(app);
    tintwell::nameApplication();
    if (commandLine.pick)
        return tintwell::runCommandLinePick(*commandLine.pick);
    const std::jthread sessionBus = reachSessionBus();
    tintwell::StartupTrace::installIfAsked(app);
    QApplication::setDesktopFileName(tintwell::desktopId());
    // A request to end from outside lets a store of the slots under way end cleanly first.
    tintwell::quitOnTermination();
    tintwell::frmColorPicker window;
    return QApplication::exec();
}
