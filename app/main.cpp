#include "app/commandline.h"
#include "app/displaycheck.h"
#include "app/startuptrace.h"
#include "mainwindow/frmcolorpicker.h"
#include "mainwindow/translation.h"

#include <QApplication>

#include <cstdio>
#include <memory>

int main(int argc, char* argv[])
{
    if (const std::optional<int> exitCode = tintwell::HandleCommandLine(argc, argv))
        return *exitCode;

    // Without a window system Qt would abort; one line says what is missing instead.
    if (const std::optional<QString> missing = tintwell::MissingDisplay(argc, argv)) {
        std::fprintf(stderr, "%s\n", qPrintable(*missing));
        return 1;
    }
    auto guard = std::make_unique<tintwell::PlatformStartGuard>();
    QApplication app(argc, argv);
    guard.reset();
    tintwell::InstallTranslation(app);
    QApplication::setApplicationName(QStringLiteral("Tintwell"));
    QApplication::setOrganizationName(QStringLiteral("Tintwell"));
    QApplication::setApplicationVersion(QStringLiteral(TINTWELL_VERSION));
    tintwell::StartupTrace::installIfAsked(app);
    QApplication::setDesktopFileName(QStringLiteral("org.example.Tintwell"));
    tintwell::frmColorPicker window;
    return QApplication::exec();
}
