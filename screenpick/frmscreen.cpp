#include "screenpick/frmscreen.h"

#include "screenpick/snapshotsurface.h"

#include <QEvent>

#include <utility>

namespace tintwell {

// Frameless and out of the task bar. The window manager is bypassed rather than asked for a
// tool window: a tool window without a parent is kept above every window of the program, and
// the main window must come in front of the overlay during a pick.
frmScreen::frmScreen(QWidget* mainWindow, std::function<void(ColorValue)> showColors,
                     std::function<void()> pickEnded)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint),
      m_mainWindow(mainWindow), m_showColors(std::move(showColors)),
      m_pickEnded(std::move(pickEnded))
{
    Picture1 = new SnapshotSurface(this);
    connect(Picture1, &SnapshotSurface::mouseMove, this, &frmScreen::Picture1_MouseMove);
    connect(Picture1, &SnapshotSurface::mouseDown, this, &frmScreen::Picture1_MouseDown);
}

bool frmScreen::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        Form_Activate();
    return QWidget::event(event);
}

void frmScreen::Form_Activate()
{
    if (!m_mainWindow)
        return;
    m_mainWindow->show();
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
}

void frmScreen::PreviewAt(double x, double y)
{
    m_showColors(Picture1->Point(x, y));
}

void frmScreen::Picture1_MouseMove(const MouseArgs& args)
{
    PreviewAt(args.x, args.y);
}

void frmScreen::Picture1_MouseDown(const MouseArgs& args)
{
    // Any button with any shift state takes the colour.
    PreviewAt(args.x, args.y);
    m_pickEnded();
}

void frmScreen::Unload()
{
    hide();
    Picture1->setPicture(nullptr);
}

} // namespace tintwell
