#include "surface/screen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace tintwell::Screen {

namespace {
int g_pointer = kNormalPointer;
}

int MousePointer()
{
    return g_pointer;
}

void setMousePointer(int pointer)
{
    if (pointer == g_pointer)
        return;
    if (pointer == kBusyPointer)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
    g_pointer = pointer;
}

int Width()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() * TwipsPerPixelX : 0;
}

int Height()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() * TwipsPerPixelY : 0;
}

} // namespace tintwell::Screen
