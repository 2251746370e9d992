#include "screenpick/screenpicker.h"

#include "screenpick/frmscreen.h"
#include "screenpick/frontmirror.h"
#include "screenpick/magnifier.h"
#include "screenpick/sharedgrab.h"
#include "screenpick/snapshotsurface.h"
#include "screenpick/windowsystem.h"
#include "surface/picturesurface.h"
#include "surface/screen.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <optional>
#include <utility>

namespace tintwell {

namespace {

constexpr int kGrabRetryMs = 10;
constexpr int kGrabTries = 200; // two seconds for the overlay to be mapped
constexpr int kLongStep = 10;   // device pixels an arrow moves the aim with Shift held
constexpr int kReleaseWaitMs = 1000;
constexpr int kEntrySettleMs = 50; // how long an entry into an overlay must last to move the aim

// Why a capture gave no picture; a capture with no picture always has a reason.
CaptureFailure failureOf(const Capture& capture)
{
    return capture.failure == CaptureFailure::None ? CaptureFailure::ScreenUnreadable : capture.failure;
}

std::vector<QScreen*> desktopScreens()
{
    QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return {};
    const QList<QScreen*> siblings = primary->virtualSiblings();
    return std::vector<QScreen*>(siblings.begin(), siblings.end());
}

} // namespace

ScreenPicker::ScreenPicker(QObject* parent) : QObject(parent)
{
    m_release = new QTimer(this);
    m_release->setSingleShot(true);
    m_release->setInterval(std::chrono::minutes(5));
    connect(m_release, &QTimer::timeout, this, &ScreenPicker::releaseKept);
    m_grabRetry = new QTimer(this);
    m_grabRetry->setInterval(kGrabRetryMs);
    connect(m_grabRetry, &QTimer::timeout, this, &ScreenPicker::grabKeyboard);
    m_showMagnifier = new QTimer(this);
    m_showMagnifier->setSingleShot(true);
    m_showMagnifier->setInterval(0);
    connect(m_showMagnifier, &QTimer::timeout, this, [this] {
        if (m_picking)
            showMagnifier(overlayOf(m_aim));
    });
    m_takeSnapshot = new QTimer(this);
    m_takeSnapshot->setSingleShot(true);
    m_takeSnapshot->setInterval(0);
    connect(m_takeSnapshot, &QTimer::timeout, this, &ScreenPicker::ensureSnapshot);
    // The front window's live picture follows each preview once the window has drawn it.
    m_refreshMirror = new QTimer(this);
    m_refreshMirror->setSingleShot(true);
    m_refreshMirror->setInterval(0);
    connect(m_refreshMirror, &QTimer::timeout, this, &ScreenPicker::refreshFrontMirror);
    connect(this, &ScreenPicker::previewed, m_refreshMirror, qOverload<>(&QTimer::start));
    // The aim goes where the pointer entered an overlay once the window system has settled: a
    // window it raises over the overlay as the overlay shows takes the pointer away again.
    m_aimAtEntry = new QTimer(this);
    m_aimAtEntry->setSingleShot(true);
    m_aimAtEntry->setInterval(kEntrySettleMs);
    connect(m_aimAtEntry, &QTimer::timeout, this, [this] {
        frmScreen* overlay = std::exchange(m_enteredOverlay, nullptr);
        if (!overlay || !m_picking || !m_snapshot || m_aimSettled)
            return;
        const QPoint pixel = overlay->Picture1->pixelAt(m_enteredAt);
        if (pixel == m_aim)
            return;
        m_aim = pixel;
        showMagnifier(overlay);
        Q_EMIT previewed(colourAt(m_aim));
    });
    m_hideAfterPress = new QTimer(this);
    m_hideAfterPress->setSingleShot(true);
    m_hideAfterPress->setInterval(kReleaseWaitMs);
    connect(m_hideAfterPress, &QTimer::timeout, this, &ScreenPicker::hideOverlays);
    // A monitor that goes away takes its overlay with it; a pick on it ends.
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this](QScreen* screen) {
        if (m_picking && overlayOn(screen))
            cancel();
        std::erase_if(m_overlays, [screen](const auto& overlay) { return overlay->screen() == screen; });
    });
}

ScreenPicker::~ScreenPicker()
{
    close();
    m_overlays.clear();
    releaseSharedGrabBuffer();
}

CaptureFailure ScreenPicker::start(QWidget* frontWindow, const QCursor& cursor)
{
    close();
    // Where an overlay with nothing drawn on it keeps what the screen showed, the overlays freeze
    // the screen as they map, and the snapshot is read from them once the click has been
    // answered: the frozen screen shows at once, and the snapshot is what it shows. Anywhere else
    // the snapshot is taken before any overlay shows, and the overlays show it.
    const bool freezeByShowing = mappingFreezesScreen();
    Capture capture;
    if (!freezeByShowing) {
        capture = captureDesktop();
        if (!capture.picture)
            return failureOf(capture);
    }
    m_release->stop();
    m_deviceDesktop = deviceDesktopRect();
    m_front = frontWindow;

    const std::vector<QScreen*> screens = desktopScreens();
    std::erase_if(m_overlays, [&screens](const auto& overlay) {
        return std::find(screens.begin(), screens.end(), overlay->screen()) == screens.end();
    });
    for (QScreen* screen : screens) {
        frmScreen* overlay = overlayOn(screen);
        if (!overlay) {
            m_overlays.push_back(std::make_unique<frmScreen>(this, screen));
            overlay = m_overlays.back().get();
        }
        overlay->setGeometry(screen->geometry());
        overlay->setCursor(cursor);
        overlay->winId();
    }
    bool frozen = freezeByShowing;
    for (const auto& overlay : m_overlays) {
        if (frozen && !overlay->freezeScreen())
            frozen = false;
    }
    if (freezeByShowing && !frozen) {
        capture = captureDesktop();
        if (!capture.picture)
            return failureOf(capture);
    }
    m_picking = true;
    if (frozen) {
        showOverlays();
        m_takeSnapshot->start();
    } else {
        attachSnapshot(std::move(capture.picture), capture.pointer);
        showOverlays();
    }

    // The overlay under the pointer takes the keyboard, which belongs to the pick; the front
    // window comes in front of the overlays.
    m_keyboardOwner = overlayUnder(QCursor::pos());
    m_keyboardOwner->activateWindow();
    keepFrontWindowInFront();
    qApp->installEventFilter(this);
    m_grabTries = 0;
    m_activationAsked = false;
    grabKeyboard();
    return CaptureFailure::None;
}

bool ScreenPicker::ensureSnapshot()
{
    if (m_snapshot)
        return true;
    if (!m_picking)
        return false;
    m_takeSnapshot->stop();
    // The read is covered by the busy pointer, as a read before the overlays show is.
    const int pointer = Screen::MousePointer();
    Screen::setMousePointer(Screen::kBusyPointer);
    Capture capture = captureDesktop();
    Screen::setMousePointer(pointer);
    if (!capture.picture) {
        // Nothing is left of the pick: the overlays go with the snapshot's buffers, once the
        // event that may have asked for the read (on an overlay) is over.
        end(true);
        QTimer::singleShot(0, this, &ScreenPicker::releaseKept);
        Q_EMIT failed(failureOf(capture));
        return false;
    }
    attachSnapshot(std::move(capture.picture));
    // Only now that the screen has been read does the front window come in front: until then
    // the overlays show its frozen picture, and what it draws meanwhile (its pick button made
    // unavailable, for one) stays out of the snapshot.
    keepFrontWindowInFront();
    return true;
}

// The overlays show the snapshot (where the screen is not frozen by them already), and the aim
// starts under the pointer, where the magnifier shows.
void ScreenPicker::attachSnapshot(ScreenAPI::Picture snapshot, std::optional<QPoint> told)
{
    m_snapshot = std::move(snapshot);
    // A snapshot in the monitors' own device pixels shows one to one on each monitor, whatever
    // its scale; any other (a portal's picture in pixels of its own) by the ratio it carries.
    const bool devicePixels = m_snapshot->size() == m_deviceDesktop.size();
    const std::vector<ServerCopy> serverCopies = m_snapshot->serverCopies();
    for (const auto& overlay : m_overlays) {
        const QRect device = deviceRect(overlay->screen());
        overlay->Picture1->setSnapshot(m_snapshot, device.topLeft() - m_deviceDesktop.topLeft(),
                                       devicePixels ? overlay->screen()->devicePixelRatio() : 0);
        // Where the X server keeps the monitor's pixels as read, it paints the overlay from them
        // wherever they are to be shown.
        quint32 pixmap = 0;
        for (const ServerCopy& copy : serverCopies) {
            if (copy.device == device)
                pixmap = copy.pixmap;
        }
        overlay->showServerCopy(pixmap);
    }

    // Where the window system cannot tell where the pointer is (Wayland) until it enters an
    // overlay, the aim starts here and moves there as it enters (pointerEntered).
    const QPoint pointer = QCursor::pos();
    const frmScreen* under = overlayUnder(pointer);
    m_aim = under->Picture1->pixelAt(QPointF(pointer - under->geometry().topLeft()));
    m_aimSettled = false;
    // A compositor that told where the pointer was with the picture needs no asking.
    const bool aimTold = told && QRect(QPoint(0, 0), m_snapshot->size()).contains(*told);
    if (aimTold)
        m_aim = *told;
    // The magnifier needs the snapshot's pixels, which a read on X11 brings a moment after the
    // snapshot is taken: it is drawn once the window system has had its turn.
    m_showMagnifier->start();
    placeFrontMirror();
    // The pointer may not move over the overlay for a while: the colour it rests on is shown now.
    if (aimTold)
        Q_EMIT previewed(colourAt(m_aim));
}

// On Wayland no window can be kept in front of a full-screen overlay by the program, and GNOME
// and KDE Plasma keep the overlay in front: the front window is drawn live into the overlay
// where the snapshot shows it, so its preview stays in sight.
void ScreenPicker::placeFrontMirror()
{
    m_mirrorOverlay = nullptr;
    if (!m_front || !m_front->isVisible() || !QGuiApplication::platformName().startsWith(QStringLiteral("wayland")))
        return;
    const std::optional<QPoint> found = findPicture(m_snapshot->bitmap(), m_front->grab().toImage());
    if (!found)
        return;
    frmScreen* overlay = overlayOf(*found);
    if (!overlay)
        return;
    m_mirrorOverlay = overlay;
    m_mirrorPlace = (QPointF(*found - overlay->Picture1->origin()) / overlay->Picture1->ratio()).toPoint();
    refreshFrontMirror();
}

void ScreenPicker::refreshFrontMirror()
{
    if (!m_picking || !m_mirrorOverlay || !m_front)
        return;
    m_mirrorOverlay->mirror->showPicture(m_front->grab().toImage(), m_mirrorPlace);
}

// Each time an overlay is shown it is raised above every window.
void ScreenPicker::showOverlays()
{
    for (const auto& overlay : m_overlays) {
        skipTaskbar(overlay->windowHandle());
        overlay->showFullScreen();
        overlay->raise();
    }
}

void ScreenPicker::keepFrontWindowInFront()
{
    if (!m_picking || !m_front || !m_snapshot)
        return;
    // A transient is kept in front of its parent by every window manager, a full-screen parent
    // included; without a window manager the raise alone does it.
    frmScreen* below = overlayOn(m_front->screen());
    if (below && m_front->windowHandle() && below->windowHandle())
        setTransientFor(m_front->windowHandle(), below->windowHandle());
    m_front->show();
    m_front->raise();
}

void ScreenPicker::grabKeyboard()
{
    if (!m_picking || !m_keyboardOwner) {
        m_grabRetry->stop();
        return;
    }
    QWindow* window = m_keyboardOwner->windowHandle();
    // The grab needs the window on the screen, which the window system shows a moment later.
    // Where there is no grab (Wayland), the keyboard follows the active window: the overlay asks
    // to be activated once it is shown.
    if (window && window->isExposed() && !window->isActive() && !m_activationAsked) {
        m_activationAsked = true; // once a pick: each request holds a token with the compositor
        window->requestActivate();
    }
    if ((window && window->isExposed() && window->setKeyboardGrabEnabled(true)) || ++m_grabTries >= kGrabTries) {
        m_grabRetry->stop();
        return;
    }
    if (!m_grabRetry->isActive())
        m_grabRetry->start();
}

void ScreenPicker::previewAt(frmScreen& overlay, double x, double y)
{
    if (!ensureSnapshot())
        return;
    const ColorValue colour = overlay.Picture1->Point(x, y);
    if (colour >= 0) {
        m_aimSettled = true;
        m_aim = overlay.Picture1->pixelAt(QPointF(x / kTwipsPerPixel, y / kTwipsPerPixel));
        showMagnifier(&overlay);
    }
    Q_EMIT previewed(colour);
}

void ScreenPicker::pointerEntered(frmScreen& overlay, QPointF position)
{
    if (!m_picking || !m_snapshot || m_aimSettled)
        return;
    m_enteredOverlay = &overlay;
    m_enteredAt = position;
    m_aimAtEntry->start();
}

void ScreenPicker::pointerLeft(frmScreen& overlay)
{
    if (m_enteredOverlay == &overlay) {
        m_enteredOverlay = nullptr;
        m_aimAtEntry->stop();
    }
}

void ScreenPicker::moveAim(QPoint delta)
{
    if (!ensureSnapshot())
        return;
    m_aimSettled = true;
    const QRect pixels(QPoint(0, 0), m_snapshot->size());
    m_aim.setX(std::clamp(m_aim.x() + delta.x(), pixels.left(), pixels.right()));
    m_aim.setY(std::clamp(m_aim.y() + delta.y(), pixels.top(), pixels.bottom()));
    warpPointer(m_deviceDesktop.topLeft() + m_aim);
    showMagnifier(overlayOf(m_aim));
    Q_EMIT previewed(colourAt(m_aim));
}

ColorValue ScreenPicker::colourAt(QPoint pixel) const
{
    if (!m_snapshot)
        return kNoColor;
    const QImage& bitmap = m_snapshot->bitmap();
    return bitmap.rect().contains(pixel) ? fromRgb(bitmap.pixel(pixel)) : kBlack;
}

void ScreenPicker::take() { takeColour(true); }

void ScreenPicker::takeByPress() { takeColour(false); }

void ScreenPicker::takeColour(bool hideNow)
{
    if (!ensureSnapshot())
        return;
    const ColorValue colour = colourAt(m_aim);
    end(hideNow);
    Q_EMIT picked(colour);
}

void ScreenPicker::pointerReleased()
{
    if (m_hideAfterPress->isActive())
        hideOverlays();
}

void ScreenPicker::cancel()
{
    if (!m_picking)
        return;
    end(true);
    Q_EMIT cancelled();
}

void ScreenPicker::close()
{
    if (m_picking)
        end(true);
    else if (m_hideAfterPress->isActive())
        hideOverlays();
}

// Ends the pick: no more previews, and the keyboard goes back. The overlays are hidden and the
// snapshot released now or, after a press, once the button is up.
void ScreenPicker::end(bool hideNow)
{
    m_picking = false;
    m_grabRetry->stop();
    m_showMagnifier->stop();
    m_takeSnapshot->stop();
    m_refreshMirror->stop();
    m_mirrorOverlay = nullptr;
    m_aimAtEntry->stop();
    m_enteredOverlay = nullptr;
    qApp->removeEventFilter(this);
    if (m_keyboardOwner && m_keyboardOwner->windowHandle())
        m_keyboardOwner->windowHandle()->setKeyboardGrabEnabled(false);
    m_keyboardOwner = nullptr;
    if (hideNow)
        hideOverlays();
    else
        m_hideAfterPress->start();
}

// The windows stay, hidden, until the keep time is over: the press that ends a pick runs inside
// an overlay's own mouse event, and the next pick shows at once.
void ScreenPicker::hideOverlays()
{
    m_hideAfterPress->stop();
    if (m_front && m_front->windowHandle())
        setTransientFor(m_front->windowHandle(), nullptr);
    for (const auto& overlay : m_overlays)
        overlay->Unload();
    m_snapshot.reset();
    if (m_front)
        m_front->activateWindow();
    m_release->start();
}

void ScreenPicker::releaseKept()
{
    if (m_picking)
        return;
    if (m_hideAfterPress->isActive())
        hideOverlays();
    m_overlays.clear();
    releaseSharedGrabBuffer();
}

void ScreenPicker::setKeepTime(std::chrono::milliseconds time) { m_release->setInterval(time); }

std::vector<frmScreen*> ScreenPicker::overlays() const
{
    std::vector<frmScreen*> shown;
    if (m_picking) {
        for (const auto& overlay : m_overlays)
            shown.push_back(overlay.get());
    }
    return shown;
}

std::vector<frmScreen*> ScreenPicker::keptOverlays() const
{
    std::vector<frmScreen*> kept;
    for (const auto& overlay : m_overlays)
        kept.push_back(overlay.get());
    return kept;
}

frmScreen* ScreenPicker::overlayOn(const QScreen* screen) const
{
    for (const auto& overlay : m_overlays) {
        if (overlay->screen() == screen)
            return overlay.get();
    }
    return nullptr;
}

// The overlay whose monitor holds a desktop point; the first one when none does.
frmScreen* ScreenPicker::overlayUnder(QPoint point) const
{
    frmScreen* under = m_overlays.front().get();
    for (const auto& overlay : m_overlays) {
        if (overlay->geometry().contains(point))
            under = overlay.get();
    }
    return under;
}

frmScreen* ScreenPicker::overlayOf(QPoint pixel) const
{
    for (const auto& overlay : m_overlays) {
        const QRect device(overlay->Picture1->origin(), deviceRect(overlay->screen()).size());
        if (device.contains(pixel))
            return overlay.get();
    }
    return m_overlays.empty() ? nullptr : m_overlays.front().get();
}

void ScreenPicker::showMagnifier(frmScreen* overlay)
{
    if (!overlay || !m_snapshot)
        return;
    for (const auto& other : m_overlays) {
        if (other.get() != overlay)
            other->magnifier->hidePicture();
    }
    m_showMagnifier->stop();
    const qreal ratio = overlay->Picture1->ratio();
    QImage picture = renderMagnifier(m_snapshot->bitmap(), m_aim, ratio);
    // The aim's middle, in the overlay's device-independent pixels.
    const QPointF pointer = (QPointF(m_aim - overlay->Picture1->origin()) + QPointF(0.5, 0.5)) / ratio;
    const QPoint place = magnifierPlace(pointer, picture.deviceIndependentSize(), overlay->rect(), ratio);
    overlay->magnifier->showPicture(std::move(picture), place);
}

bool ScreenPicker::handleKey(const QKeyEvent& key)
{
    const int step = key.modifiers() & Qt::ShiftModifier ? kLongStep : 1;
    switch (key.key()) {
    case Qt::Key_Escape: cancel(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (!ensureSnapshot())
            return true;
        Q_EMIT previewed(colourAt(m_aim));
        take();
        return true;
    case Qt::Key_Left: moveAim(QPoint(-step, 0)); return true;
    case Qt::Key_Right: moveAim(QPoint(step, 0)); return true;
    case Qt::Key_Up: moveAim(QPoint(0, -step)); return true;
    case Qt::Key_Down: moveAim(QPoint(0, step)); return true;
    default: return false;
    }
}

// While a pick runs the keyboard is the pick's: no key reaches a window of the program, its
// shortcuts included.
bool ScreenPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_picking || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        event->accept(); // claimed, so that no shortcut fires; the key press follows
        return true;
    case QEvent::KeyPress: handleKey(static_cast<const QKeyEvent&>(*event)); return true;
    case QEvent::KeyRelease: return true;
    default: return QObject::eventFilter(watched, event);
    }
}

} // namespace tintwell
