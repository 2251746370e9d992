#include "app/commandline.h"
#include "app/startuptrace.h"
#include "mainwindow/frmcolorpicker.h"
#include "mainwindow/translation.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    if (const std::optional<int> exitCode = tintwell::HandleCommandLine(argc, argv))
        return *exitCode;

    QApplication app(argc, argv);
    tintwell::InstallTranslation(app);
    QApplication::setApplicationName(QStringLiteral("Tintwell"));
    QApplication::setOrganizationName(QStringLiteral("Tintwell"));
    QApplication::setApplicationVersion(QStringLiteral(TINTWELL_VERSION));
    tintwell::StartupTrace::installIfAsked(app);
    QApplication::setDesktopFileName(QStringLiteral("org.example.Tintwell"));
    tintwell::frmColorPicker window;
    return QApplication::exec();
}
