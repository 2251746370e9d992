#include "app/commandline.h"
#include "app/commandlinepick.h"
#include "app/displaycheck.h"
#include "app/startuptrace.h"
#include "mainwindow/frmcolorpicker.h"
#include "mainwindow/identity.h"
#include "mainwindow/translation.h"

#include <QApplication>

#include <cstdio>
#include <memory>

int main(int argc, char* argv[])
{
    const tintwell::CommandLine commandLine = tintwell::HandleCommandLine(argc, argv);
    if (commandLine.exitCode)
        return *commandLine.exitCode;
    // A pick that cannot reach the screen is a failed capture to a script: status 2, as --pick says.
    const int noWindowSystem = commandLine.pick ? 2 : 1;

    // Without a window system Qt would abort; one line says what is missing instead.
    if (const std::optional<QString> missing = tintwell::MissingDisplay(argc, argv)) {
        std::fprintf(stderr, "%s\n", qPrintable(*missing));
        return noWindowSystem;
    }
    auto guard = std::make_unique<tintwell::PlatformStartGuard>(noWindowSystem);
    QApplication app(argc, argv);
    guard.reset();
    tintwell::InstallTranslation(app);
    tintwell::nameApplication();
    if (commandLine.pick)
        return tintwell::RunCommandLinePick(*commandLine.pick);
    tintwell::StartupTrace::installIfAsked(app);
    QApplication::setDesktopFileName(tintwell::desktopId());
    tintwell::frmColorPicker window;
    return QApplication::exec();
}
