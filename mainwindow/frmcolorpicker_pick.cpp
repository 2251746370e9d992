// The pick button and the screen pick as this window sees it: it asks for a pick and gets back
// previews, the colour taken, or a cancel that brings back what was shown before.

#include "mainwindow/frmcolorpicker.h"

#include "mainwindow/texts.h"
#include "screenpick/frmscreen.h"
#include "screenpick/magnifier.h"
#include "screenpick/screenpicker.h"
#include "state/picksettings.h"
#include "surface/picturesurface.h"
#include "surface/screen.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace tintwell {

namespace {

// Long after the window's first painting, long before a person reaches its pick button.
constexpr int kPreparePickMs = 300;

} // namespace

void frmColorPicker::connectScreenPicker()
{
    m_picker = new ScreenPicker(this);
    // The magnifier's zoom is the one last chosen, here or in a pick from the command line.
    m_picker->setZoom(readMagnifierZoom().value_or(kMagnifierZoom));
    connect(m_picker, &ScreenPicker::zoomChanged, this, [](int zoom) { writeMagnifierZoom(zoom); });
    // Once the window has shown, what the first pick needs is made ready while nothing happens.
    QTimer::singleShot(kPreparePickMs, m_picker, [this] { m_picker->prepare(lbColor->cursor()); });
    connect(m_picker, &ScreenPicker::previewed, this, &frmColorPicker::ShowColors);
    connect(m_picker, &ScreenPicker::picked, this, [this](ColorValue colour) {
        screenPickEnded();
        rememberPick(colour);
    });
    connect(m_picker, &ScreenPicker::cancelled, this, [this] {
        // Nothing is taken: the colour shown and the colour committed before the pick come back,
        // the large field's drawing with them.
        m_state.bringBack(m_beforePick.shown, m_beforePick.committed);
        if (lbColor->image() != m_beforePick.field) {
            const double width = m_beforePick.field.width();
            const double height = m_beforePick.field.height();
            lbColor->PaintPicture(m_beforePick.field, 0, 0, width, height, 0, 0, width, height);
        }
        screenPickEnded();
    });
    // A pick whose snapshot could not be read from the screen ended before it showed a colour.
    connect(m_picker, &ScreenPicker::failed, this, [this](CaptureFailure failure) {
        screenPickEnded();
        showNotice(btPick, texts::captureFailed(failure));
    });
}

frmScreen* frmColorPicker::shownOverlay() const
{
    if (!m_picker->isPicking())
        return nullptr;
    return m_picker->overlayOn(QGuiApplication::primaryScreen());
}

frmScreen* frmColorPicker::primaryOverlayWindow() const
{
    return m_picker->overlayOn(QGuiApplication::primaryScreen());
}

void frmColorPicker::setOverlayKeepTime(std::chrono::milliseconds time) { m_picker->setKeepTime(time); }

void frmColorPicker::btPick_Click()
{
    StartScreenPick();
    // A pick that could take no snapshot never started: the button stays available.
    if (m_picker->isPicking() || m_picker->isCapturing())
        btPick->setEnabled(false);
}

void frmColorPicker::StartScreenPick()
{
    Screen::setMousePointer(Screen::kBusyPointer);
    if (m_picker->isPicking() || m_picker->isCapturing()) {
        m_picker->close();
        screenPickEnded();
        Screen::setMousePointer(Screen::kNormalPointer);
        return;
    }

    m_beforePick = {m_state.committed(), m_state.shown(), lbColor->image(), focusWidget() == btPick};
    // The pick shows the busy pointer itself while it reads the screen.
    Screen::setMousePointer(Screen::kNormalPointer);
    const CaptureFailure failure = m_picker->start(this, lbColor->cursor());
    if (failure != CaptureFailure::None && failure != CaptureFailure::Abandoned)
        showNotice(btPick, texts::captureFailed(failure));
}

void frmColorPicker::screenPickEnded()
{
    btPick->setEnabled(true);
    // The button gave the focus away when it became unavailable; it takes it back, so that the
    // next key press does not land on the button that happened to be next.
    if (m_beforePick.pickHadFocus)
        btPick->setFocus(Qt::OtherFocusReason);
}

} // namespace tintwell
