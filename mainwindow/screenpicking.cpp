// The pick button and the start of a screen pick.
//
// The overlay window is made on the first pick and kept hidden between picks, together with the
// buffer the screen is read into: a new full-screen window and fresh memory for it cost several
// times the reading of the screen itself. Five minutes after the last pick both are let go.

#include "mainwindow/frmcolorpicker.h"

#include "screenpick/frmscreen.h"
#include "screenpick/screenapi.h"
#include "screenpick/sharedgrab.h"
#include "screenpick/snapshotsurface.h"
#include "surface/picturesurface.h"
#include "surface/screen.h"

#include <QPushButton>
#include <QTimer>

namespace tintwell {

frmScreen* frmColorPicker::screenOverlay() const
{
    return m_frmScreen && m_frmScreen->isVisible() ? m_frmScreen.get() : nullptr;
}

void frmColorPicker::setOverlayKeepTime(std::chrono::milliseconds time)
{
    m_overlayRelease->setInterval(time);
}

// Hides the overlay and releases its snapshot at once. The press that ends a pick runs inside
// the overlay's own mouse event, so the window itself stays until the keep time is over.
void frmColorPicker::unloadOverlay()
{
    if (!m_frmScreen)
        return;
    m_frmScreen->Unload();
    m_overlayRelease->start();
}

void frmColorPicker::releaseOverlay()
{
    if (m_frmScreen && !m_frmScreen->isVisible())
        m_frmScreen.reset();
    ScreenAPI::ReleaseSharedGrabBuffer();
}

void frmColorPicker::btPick_Click()
{
    StartScreenPick();
    // A pick that could take no snapshot never started: the button stays available.
    if (screenOverlay())
        btPick->setEnabled(false);
}

void frmColorPicker::StartScreenPick()
{
    Screen::setMousePointer(Screen::kBusyPointer);
    if (screenOverlay()) {
        unloadOverlay();
        Screen::setMousePointer(Screen::kNormalPointer);
        return;
    }

    // Taken before the overlay shows, so the snapshot shows the screen as it was at the click,
    // this window included; with no snapshot there is nothing to pick from and no overlay.
    ScreenAPI::Picture snapshot = ScreenAPI::CaptureScreen();
    if (!snapshot) {
        Screen::setMousePointer(Screen::kNormalPointer);
        return;
    }

    m_overlayRelease->stop();
    if (!m_frmScreen) {
        m_frmScreen = std::make_unique<frmScreen>(
            this, [this](ColorValue colour) { ShowColors(colour); },
            [this] {
                btPick->setEnabled(true);
                unloadOverlay();
            });
    }
    const QRect desktop = ScreenAPI::DesktopRect();
    m_frmScreen->setGeometry(desktop);
    m_frmScreen->Picture1->setGeometry(0, 0, desktop.width(), desktop.height());
    m_frmScreen->setCursor(lbColor->cursor());
    m_frmScreen->Picture1->setPicture(std::move(snapshot));
    // Once active, the overlay hands the activation back to this window (Form_Activate).
    m_frmScreen->show();
    m_frmScreen->activateWindow();
    Screen::setMousePointer(Screen::kNormalPointer);
}

} // namespace tintwell
