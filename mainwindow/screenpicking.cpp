// The pick button and the start of a screen pick.

#include "mainwindow/frmcolorpicker.h"

#include "screenpick/frmscreen.h"
#include "screenpick/screenapi.h"
#include "screenpick/snapshotsurface.h"
#include "surface/picturesurface.h"
#include "surface/screen.h"

#include <QPushButton>

namespace tintwell {

namespace {

// The press that ends a pick runs inside the overlay's own mouse event, so the window is deleted
// once that event is done; it is hidden and its snapshot released at once.
void unloadOverlay(std::unique_ptr<frmScreen>& overlay)
{
    if (!overlay)
        return;
    frmScreen* unloaded = overlay.release();
    unloaded->Unload();
    unloaded->deleteLater();
}

} // namespace

void frmColorPicker::btPick_Click()
{
    StartScreenPick();
    // A pick that could take no snapshot never started: the button stays available.
    if (m_frmScreen)
        btPick->setEnabled(false);
}

void frmColorPicker::StartScreenPick()
{
    Screen::setMousePointer(Screen::kBusyPointer);
    if (m_frmScreen && m_frmScreen->isVisible()) {
        unloadOverlay(m_frmScreen);
        Screen::setMousePointer(Screen::kNormalPointer);
        return;
    }

    // Taken before the overlay exists, so the snapshot shows the screen as it was at the click,
    // this window included; with no snapshot there is nothing to pick from and no overlay.
    ScreenAPI::Picture snapshot = ScreenAPI::CaptureScreen();
    if (!snapshot) {
        Screen::setMousePointer(Screen::kNormalPointer);
        return;
    }

    m_frmScreen = std::make_unique<frmScreen>(
        this, [this](ColorValue colour) { ShowColors(colour); },
        [this] {
            btPick->setEnabled(true);
            unloadOverlay(m_frmScreen);
        });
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
