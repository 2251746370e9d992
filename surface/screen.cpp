/*
 * Keeps the pointer state in one variable and mirrors it in Qt's override cursor.
 */
#include "surface/screen.h"

#include <QCursor>
#include <QGuiApplication>

namespace tintwell::Screen {

namespace {
int g_pointer = kNormalPointer;
}

int MousePointer() { return g_pointer; }

void setMousePointer(int pointer)
{
    // Qt stacks override cursors: a second busy push would outlast one restore.
    if (pointer == g_pointer)
        return;
    if (pointer == kBusyPointer)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
    g_pointer = pointer;
}

} // namespace tintwell::Screen
