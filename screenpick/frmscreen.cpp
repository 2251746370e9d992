#include "screenpick/frmscreen.h"

#include "screenpick/frontmirror.h"
#include "screenpick/magnifier.h"
#include "screenpick/screenapi.h"
#include "screenpick/screenpicker.h"
#include "screenpick/snapshotsurface.h"
#include "surface/platform.h"

#include <QEnterEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <utility>

namespace tintwell {

namespace {

// How long an overlay shown again stays at least once the compositor has asked it to fill its
// output and it has answered: a few frames, for the compositor to show it and answer its frame.
constexpr int kShownMarginMs = 50;
// The longest an Unload waits for the compositor to ask that.
constexpr int kShowWaitMs = 1000;

// Commits a Wayland window's surface without drawing it anew: its input region is set again, the
// whole window either way.
void commitSurface(QWidget& window)
{
    QWindow* handle = window.windowHandle();
    if (!handle)
        return;
    handle->setMask(handle->mask().isEmpty() ? QRegion(QRect(QPoint(0, 0), handle->size())) : QRegion());
}

} // namespace

// Frameless, managed by the window manager and shown full-screen on its monitor: a managed
// window is raised above the others when it is shown, where one that bypasses the manager
// would keep its old place in the stacking order and stay above every window the manager keeps.
frmScreen::frmScreen(ScreenPicker* picker, QScreen* screen)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_picker(picker)
{
    setAttribute(Qt::WA_QuitOnClose, false);
    // On Wayland the overlay can let the desktop show through where the window of the pick stood
    // (see MirrorStepAside); it is opaque wherever it shows the snapshot.
    if (onWayland())
        setAttribute(Qt::WA_TranslucentBackground);
    setScreen(screen);
    setGeometry(screen->geometry());
    Picture1 = new SnapshotSurface(this);
    Picture1->setGeometry(rect());
    mirror = new FrontMirror(this);
    magnifier = new Magnifier(this);
    connect(Picture1, &SnapshotSurface::mouseMove, this, &frmScreen::Picture1_MouseMove);
    connect(Picture1, &SnapshotSurface::mouseDown, this, &frmScreen::Picture1_MouseDown);
    connect(Picture1, &SnapshotSurface::mouseUp, m_picker, &ScreenPicker::pointerReleased);
    m_unload = new QTimer(this);
    m_unload->setSingleShot(true);
    connect(m_unload, &QTimer::timeout, this, &frmScreen::unloadNow);
}

bool frmScreen::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (onWayland() && windowHandle())
            windowHandle()->installEventFilter(this); // (see eventFilter)
        break;
    case QEvent::WindowActivate: Form_Activate(); break;
    case QEvent::Resize: Picture1->setGeometry(rect()); break;
    // Where the program cannot ask where the pointer is (Wayland), the overlay learns it when
    // the pointer enters it, which the window system tells as the overlay maps under it.
    case QEvent::Enter: m_picker->pointerEntered(*this, static_cast<QEnterEvent*>(event)->position()); break;
    case QEvent::Leave: m_picker->pointerLeft(*this); break;
    default: break;
    }
    return QWidget::event(event);
}

// A Wayland compositor tells a shown overlay to fill its output, which it already does: Qt
// answers and draws nothing anew, and sway shows a full-screen window only once its surface has
// been committed after that word, waiting a fifth of a second for it otherwise (the pick's
// picture that much later; an overlay that goes in that time, at a take or Escape, leaves sway
// losing the pointer's next press or move). Each word brings the window's state, which Qt hands
// on as it answers: the surface is committed then.
bool frmScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle() && event->type() == QEvent::WindowStateChange && isVisible()) {
        QTimer::singleShot(0, this, [this] {
            commitSurface(*this);
            if (std::exchange(m_awaitingShow, false)) {
                m_shownAgain.start();
                if (m_unload->isActive())
                    m_unload->start(kShownMarginMs);
            }
        });
    }
    return QWidget::eventFilter(watched, event);
}

void frmScreen::Form_Activate() { m_picker->keepFrontWindowInFront(); }

void frmScreen::PreviewAt(double x, double y) { m_picker->previewAt(*this, x, y); }

void frmScreen::Picture1_MouseMove(const MouseArgs& args) { PreviewAt(args.x, args.y); }

void frmScreen::Picture1_MouseDown(const MouseArgs& args)
{
    // Any button with any shift state takes the colour.
    if (!m_picker->isPicking())
        return;
    PreviewAt(args.x, args.y);
    m_picker->takeByPress();
}

void frmScreen::showServerCopy(quint32 pixmap)
{
    const bool shown = m_backdrop.show(windowHandle(), pixmap, deviceRect(screen()).size());
    Picture1->setShownByWindowSystem(shown);
    // Over the backdrop the overlay's own drawing is hidden: the magnifier is shown by the X
    // server too, above it.
    magnifier->setShownByWindowSystem(shown);
}

bool frmScreen::freezeScreen()
{
    const bool frozen = m_backdrop.showEmpty(windowHandle(), deviceRect(screen()).size());
    Picture1->setShownByWindowSystem(frozen);
    magnifier->setShownByWindowSystem(frozen);
    return frozen;
}

// Shown again, the overlay is a new window for the compositor. One that goes again before the
// compositor has shown it leaves sway losing the pointer's next press or move (see eventFilter),
// and Qt 6.4 can free a frame's callback twice when the window goes just as the compositor answers
// that frame, which it does as it shows the window. The click that ends the pick comes just then
// when it was made while the overlay was gone: an Unload meanwhile waits until the compositor has
// shown the overlay, and a few frames more.
void frmScreen::showAgain()
{
    m_awaitingShow = true;
    m_shownAgain.invalidate();
    showFullScreen();
    raise();
    activateWindow();
}

void frmScreen::Unload()
{
    const bool justShown = m_shownAgain.isValid() && m_shownAgain.elapsed() < kShownMarginMs;
    if (isVisible() && (m_awaitingShow || justShown)) {
        m_unload->start(m_awaitingShow ? kShowWaitMs : int(kShownMarginMs - m_shownAgain.elapsed()));
        return;
    }
    unloadNow();
}

void frmScreen::finishUnload()
{
    if (m_unload->isActive())
        unloadNow();
}

void frmScreen::unloadNow()
{
    m_unload->stop();
    m_awaitingShow = false;
    m_shownAgain.invalidate();
    // The magnifier goes first, and the X server paints the frozen screen where it showed: the
    // windows the overlay uncovers show what they showed before until they draw again, and a
    // pick that begins meanwhile freezes nothing of this one's magnifier.
    magnifier->hidePicture();
    hide();
    mirror->hide();
    Picture1->setSnapshot(nullptr);
}

} // namespace tintwell
