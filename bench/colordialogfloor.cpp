// The floor of the start-up measurement: the least a Qt Widgets program that shows one colour
// picking window does, here Qt's own colour dialog, with the same start-up trace as Tintwell.

#include "app/startuptrace.h"

#include <QApplication>
#include <QColorDialog>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ColorDialogFloor"));
    tintwell::StartupTrace::installIfAsked(app);
    QColorDialog dialog(Qt::white);
    // Qt's own widgets, never a desktop's dialog, so the floor is the same everywhere.
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.show();
    return QApplication::exec();
}
