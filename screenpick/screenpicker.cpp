#include "screenpick/screenpicker.h"

#include "screenpick/capturebackend.h"
#include "screenpick/frmscreen.h"
#include "screenpick/frontmirror.h"
#include "screenpick/magnifier.h"
#include "screenpick/mirrorstepaside.h"
#include "screenpick/sharedgrab.h"
#include "screenpick/snapshotsurface.h"
#include "screenpick/stepaside.h"
#include "screenpick/windowsystem.h"
#include "surface/picturesurface.h"
#include "surface/platform.h"
#include "surface/screen.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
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

bool takesInput(PickState state)
{
    return state == PickState::Capturing || state == PickState::Frozen || state == PickState::Picking;
}

// A press taken on the front window leaves its release to come, which is the pick's too.
bool filtersInput(PickState state) { return takesInput(state) || state == PickState::Releasing; }

bool showsOverlays(PickState state) { return state == PickState::Frozen || state == PickState::Picking; }

} // namespace

std::optional<PickState> nextPickState(PickState state, PickEvent event)
{
    switch (state) {
    case PickState::Idle:
        if (event == PickEvent::Capture)
            return PickState::Capturing;
        if (event == PickEvent::Freeze)
            return PickState::Frozen;
        return std::nullopt;
    case PickState::Capturing:
    case PickState::Frozen:
        if (event == PickEvent::SnapshotReady)
            return PickState::Picking;
        if (event == PickEvent::CaptureFailed || event == PickEvent::Cancel)
            return PickState::Idle;
        return std::nullopt;
    case PickState::Picking:
        if (event == PickEvent::Take || event == PickEvent::Cancel)
            return PickState::Idle;
        if (event == PickEvent::TakeByPress)
            return PickState::Releasing;
        return std::nullopt;
    case PickState::Releasing:
        if (event == PickEvent::Released || event == PickEvent::Cancel)
            return PickState::Idle;
        return std::nullopt;
    }
    return std::nullopt;
}

ScreenPicker::ScreenPicker(QObject* parent) : QObject(parent), m_zoom(kMagnifierZoom)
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
    connect(m_showMagnifier, &QTimer::timeout, this, &ScreenPicker::showFirstMagnifier);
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
        if (!overlay || m_state != PickState::Picking || !m_snapshot || m_aimSettled)
            return;
        const QPoint pixel = overlay->Picture1->pixelAt(m_enteredAt);
        if (pixel == m_aim)
            return;
        m_aim = pixel;
        showMagnifier(overlay);
        Q_EMIT previewed(sampledAt(m_aim));
    });
    // The front window steps aside as the pointer reaches it, and the desktop it covered is read.
    m_stepAside = new StepAside(this);
    connect(m_stepAside, &StepAside::settled, this, &ScreenPicker::desktopUncovered);
    // On Wayland the window's picture drawn on the overlay steps aside, and the desktop is read again.
    m_mirrorStepAside = new MirrorStepAside(this);
    connect(m_mirrorStepAside, &MirrorStepAside::settled, this, &ScreenPicker::desktopUncovered);
    connect(m_mirrorStepAside, &MirrorStepAside::moved, this, [this] {
        m_mirrorPlace = m_mirrorStepAside->place();
        refreshFrontMirror();
    });
    m_hideAfterPress = new QTimer(this);
    m_hideAfterPress->setSingleShot(true);
    m_hideAfterPress->setInterval(kReleaseWaitMs);
    connect(m_hideAfterPress, &QTimer::timeout, this, &ScreenPicker::pointerReleased);
    // A monitor that goes away takes its overlay with it; a pick on it ends.
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this](QScreen* screen) {
        if (isPicking() && overlayOn(screen))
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

// The one place a pick changes state. What leaving a state undoes is done here; what the new
// state shows is done by the caller, in the order the window system needs.
bool ScreenPicker::handle(PickEvent event)
{
    const std::optional<PickState> next = nextPickState(m_state, event);
    if (!next)
        return false;
    const PickState from = std::exchange(m_state, *next);
    if (from == PickState::Capturing || from == PickState::Frozen) {
        if (m_backend && m_backend->isBusy()) {
            m_backend->cancel();
            Screen::setMousePointer(m_pointerBeforeRead);
        }
    }
    if (takesInput(from) && !takesInput(*next)) {
        // No more previews, and the keyboard goes back. The desktop under the front window is
        // read no more: an overlay hidden for that read stays hidden while a press's release is
        // waited for, rather than coming back only to go with the release.
        m_mirrorStepAside->end();
        m_grabRetry->stop();
        m_showMagnifier->stop();
        m_refreshMirror->stop();
        m_mirrorOverlay = nullptr;
        m_aimAtEntry->stop();
        m_enteredOverlay = nullptr;
        if (m_keyboardOwner && m_keyboardOwner->windowHandle())
            m_keyboardOwner->windowHandle()->setKeyboardGrabEnabled(false);
        m_keyboardOwner = nullptr;
    }
    if (filtersInput(from) && !filtersInput(*next))
        qApp->removeEventFilter(this);
    if (!filtersInput(from) && filtersInput(*next))
        qApp->installEventFilter(this);
    // The overlays go, and the snapshot with them, as the pick ends; after a press, once its
    // button is up.
    if (*next == PickState::Releasing)
        m_hideAfterPress->start();
    else if (*next == PickState::Idle && (showsOverlays(from) || from == PickState::Releasing))
        hideOverlays();
    return true;
}

CaptureFailure ScreenPicker::start(QWidget* frontWindow, const QCursor& cursor)
{
    close();
    // An overlay of the last pick still waiting to go goes now, before the desktop is read.
    for (const auto& overlay : m_overlays)
        overlay->finishUnload();
    m_front = frontWindow;
    m_cursor = cursor;
    m_backend = makeCaptureBackend();
    m_startFailure = CaptureFailure::None;
    m_starting = true;
    m_frontMovedEarly = false;
    m_buttonsDown = {};
    // Where an overlay with nothing drawn on it keeps what the screen showed, the overlays freeze
    // the screen as they map, and the snapshot is read from them once the click has been
    // answered: the frozen screen shows at once, and the snapshot is what it shows. Anywhere else
    // the snapshot is taken before any overlay shows, and the overlays show it; so too where the
    // desktop is read by asking the compositor, whose answer the overlays wait for.
    bool frozen = false;
    if (mappingFreezesScreen() && m_backend->readsAtOnce()) {
        prepareOverlays();
        frozen = true;
        for (const auto& overlay : m_overlays) {
            if (frozen && !overlay->freezeScreen())
                frozen = false;
        }
    }
    if (frozen) {
        handle(PickEvent::Freeze);
        showOverlays();
        // Read once the click has been answered, ahead of the repaints it asked for (Qt posts
        // them at a lower priority), which happen under the frozen overlays; the magnifier
        // follows at once. A read asked for sooner (see ensureSnapshot) leaves nothing to do.
        // The server copies the screen in order with what the program asks of it: what the first
        // magnifier reads and covers is copied first, the rest once the magnifier shows, and only
        // then does the front window come in front.
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_frontAfterRest = !m_snapshot && m_state == PickState::Frozen;
                if (m_frontAfterRest)
                    setSharedCopyFirstAreas(firstMagnifierAreas());
                if (ensureSnapshot() && m_showMagnifier->isActive())
                    showFirstMagnifier();
                setSharedCopyFirstAreas({});
                copySharedGrabRest();
                if (std::exchange(m_frontAfterRest, false))
                    keepFrontWindowInFront();
            },
            Qt::QueuedConnection);
        beginInput();
    } else {
        handle(PickEvent::Capture);
        beginRead();
    }
    m_starting = false;
    return std::exchange(m_startFailure, CaptureFailure::None);
}

// Reads the desktop for the pick, under the busy pointer; the snapshot comes to captured, at once
// or once the compositor has answered.
void ScreenPicker::beginRead()
{
    m_pointerBeforeRead = Screen::MousePointer();
    Screen::setMousePointer(Screen::kBusyPointer);
    m_backend->capture([this](Capture capture) { captured(std::move(capture)); });
}

void ScreenPicker::captured(Capture capture)
{
    Screen::setMousePointer(m_pointerBeforeRead);
    if (!capture.picture) {
        const PickState before = m_state;
        // The program began to quit during the wait: the pick ends as if cancelled, with nothing
        // to tell.
        if (capture.failure == CaptureFailure::Abandoned) {
            handle(PickEvent::Cancel);
            if (!m_starting)
                Q_EMIT cancelled();
            else
                m_startFailure = CaptureFailure::Abandoned;
            return;
        }
        handle(PickEvent::CaptureFailed);
        if (before == PickState::Frozen) {
            // Nothing is left of the pick: the overlays go with the snapshot's buffers, once the
            // event that may have asked for the read (on an overlay) is over.
            QTimer::singleShot(0, this, &ScreenPicker::releaseKept);
        }
        if (m_starting)
            m_startFailure = failureOf(capture);
        else
            Q_EMIT failed(failureOf(capture));
        return;
    }
    if (m_state == PickState::Frozen) {
        handle(PickEvent::SnapshotReady);
        attachSnapshot(std::move(capture.picture));
        // Only now that the screen has been read does the front window come in front: until then
        // the overlays show its frozen picture, and what it draws meanwhile (its pick button made
        // unavailable, for one) stays out of the snapshot. Where the read is copied in two parts,
        // once the second has been.
        if (!m_frontAfterRest)
            keepFrontWindowInFront();
        return;
    }
    if (!handle(PickEvent::SnapshotReady))
        return;
    prepareOverlays();
    attachSnapshot(std::move(capture.picture), capture.pointer);
    showOverlays();
    beginInput();
}

// An overlay on every monitor of the desktop, placed and made, not shown yet.
void ScreenPicker::prepareOverlays()
{
    m_release->stop();
    m_deviceDesktop = deviceDesktopRect();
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
        overlay->setCursor(m_cursor);
        overlay->winId();
    }
}

// The overlay under the pointer takes the keyboard, which belongs to the pick; the front window
// comes in front of the overlays.
void ScreenPicker::beginInput()
{
    m_keyboardOwner = overlayUnder(QCursor::pos());
    m_keyboardOwner->activateWindow();
    keepFrontWindowInFront();
    m_grabTries = 0;
    m_activationAsked = false;
    grabKeyboard();
}

bool ScreenPicker::ensureSnapshot()
{
    if (m_snapshot)
        return true;
    if (m_state != PickState::Frozen)
        return false;
    // The read is covered by the busy pointer, as a read before the overlays show is. The
    // overlays freeze the screen only where it is read at once: the snapshot is in when it
    // returns.
    if (!m_backend->isBusy())
        beginRead();
    return m_snapshot != nullptr;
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
    m_aimByKey = false;
    // A compositor that told where the pointer was with the picture needs no asking.
    const bool aimTold = told && QRect(QPoint(0, 0), m_snapshot->size()).contains(*told);
    if (aimTold)
        m_aim = *told;
    // The magnifier needs the snapshot's pixels, which a read on X11 brings a moment after the
    // snapshot is taken: it is drawn once the window system has had its turn.
    m_showMagnifier->start();
    placeFrontMirror();
    m_stepAside->begin(m_front, m_snapshot, m_deviceDesktop.topLeft(), overlays());
    // A pointer that moved onto the front window while the snapshot was being taken, and rests
    // there, steps it aside now: no further move may come.
    if (std::exchange(m_frontMovedEarly, false) && m_front && m_front->frameGeometry().contains(pointer))
        m_stepAside->pointerOnWindow(pointer);
    // The pointer may not move over the overlay for a while: the colour it rests on is shown now.
    if (aimTold)
        Q_EMIT previewed(sampledAt(m_aim));
}

// On Wayland no window can be kept in front of a full-screen overlay by the program, and GNOME
// and KDE Plasma keep the overlay in front: the front window is drawn live into the overlay
// where the snapshot shows it, so its preview stays in sight.
void ScreenPicker::placeFrontMirror()
{
    m_mirrorOverlay = nullptr;
    if (!m_front || !m_front->isVisible() || !onWayland())
        return;
    const QImage look = windowLook(*m_front);
    const std::optional<QPoint> found = findPicture(m_snapshot->bitmap(), look);
    if (!found)
        return;
    frmScreen* overlay = overlayOf(*found);
    if (!overlay)
        return;
    m_mirrorOverlay = overlay;
    m_mirrorPlace = (QPointF(*found - overlay->Picture1->origin()) / overlay->Picture1->ratio()).toPoint();
    m_mirrorStepAside->begin(m_front, m_backend.get(), m_snapshot, overlay, QRect(*found, look.size()), m_mirrorPlace);
    refreshFrontMirror();
}

void ScreenPicker::refreshFrontMirror()
{
    if (m_state != PickState::Picking || !m_mirrorOverlay || !m_front)
        return;
    m_mirrorOverlay->mirror->showPicture(m_mirrorStepAside->frontPicture(), m_mirrorPlace, m_mirrorStepAside->size());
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
    if (!isPicking() || !m_front || !m_snapshot)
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
    if (!isPicking() || !m_keyboardOwner) {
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
    // Once a press has taken the colour, a move over an overlay (one shown again after a read of
    // the desktop, as it maps) previews nothing: the colour shown is the one taken.
    if (!takesInput(m_state) || !ensureSnapshot())
        return;
    // On the window's picture drawn on the overlay, the picture steps aside first, so that the
    // magnifier keeps clear of where it goes.
    if (m_state == PickState::Picking)
        m_mirrorStepAside->pointerAt(overlay, QPointF(x, y) / kTwipsPerPixel);
    ColorValue colour = overlay.Picture1->Point(x, y);
    if (colour >= 0) {
        m_aimSettled = true;
        m_aimByKey = false;
        m_aim = overlay.Picture1->pixelAt(QPointF(x / kTwipsPerPixel, y / kTwipsPerPixel));
        colour = sampledAt(m_aim);
        showMagnifier(&overlay);
        // Where the pixel aimed at still holds the window's picture (the magnifier or the picture
        // lay over it during the last read), it is read again.
        if (m_mirrorStepAside->isUncovering(m_aim))
            m_mirrorStepAside->readAgain();
    }
    Q_EMIT previewed(colour);
}

// The desktop under where the front window stood has come into the snapshot: the magnifier and
// the preview show it, and a take that waited for it goes on.
void ScreenPicker::desktopUncovered(const QRegion& region)
{
    if (m_state != PickState::Picking || !m_snapshot)
        return;
    // The pixels aimed at are read again where something of the pick lay over them meanwhile.
    if (m_takeWhenUncovered && m_mirrorStepAside->isUncovering(m_aim)) {
        m_mirrorStepAside->readAgain();
        if (m_mirrorStepAside->isReading())
            return;
    }
    if (std::exchange(m_takeWhenUncovered, false)) {
        Q_EMIT previewed(sampledAt(m_aim));
        // A button still held has its release to come, which the overlay waits for.
        if (QGuiApplication::mouseButtons() != Qt::NoButton)
            takeByPress();
        else
            take();
        return;
    }
    showMagnifier(overlayOf(m_aim));
    const QRect sampled(m_aim - QPoint(m_sample / 2, m_sample / 2), QSize(m_sample, m_sample));
    if (region.intersects(sampled))
        Q_EMIT previewed(sampledAt(m_aim));
}

void ScreenPicker::pointerEntered(frmScreen& overlay, QPointF position)
{
    if (m_state != PickState::Picking || !m_snapshot)
        return;
    if (m_aimSettled) {
        // Moves made while the overlay was gone for a read of the desktop, or before the
        // compositor gave it the pointer again, reached no window: where the pointer enters it
        // again is where the pointer is, and the aim goes there, as after a move, unless a key
        // moved it last.
        if (!m_aimByKey && m_mirrorStepAside->hasHiddenOverlay())
            previewAt(overlay, position.x() * kTwipsPerPixel, position.y() * kTwipsPerPixel);
        return;
    }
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

QRegion ScreenPicker::frontWindowPicture() const { return m_stepAside->covered() + m_mirrorStepAside->covered(); }

void ScreenPicker::moveAim(QPoint delta)
{
    if (!ensureSnapshot())
        return;
    m_aimSettled = true;
    m_aimByKey = true;
    const QRect pixels(QPoint(0, 0), m_snapshot->size());
    m_aim.setX(std::clamp(m_aim.x() + delta.x(), pixels.left(), pixels.right()));
    m_aim.setY(std::clamp(m_aim.y() + delta.y(), pixels.top(), pixels.bottom()));
    warpPointer(m_deviceDesktop.topLeft() + m_aim);
    showMagnifier(overlayOf(m_aim));
    Q_EMIT previewed(sampledAt(m_aim));
}

ColorValue ScreenPicker::colourAt(QPoint pixel) const
{
    if (!m_snapshot)
        return kNoColor;
    const QImage& bitmap = m_snapshot->bitmap();
    return bitmap.rect().contains(pixel) ? fromRgb(bitmap.pixel(pixel)) : kBlack;
}

ColorValue ScreenPicker::sampledAt(QPoint pixel) const
{
    if (!m_snapshot)
        return kNoColor;
    const QImage& bitmap = m_snapshot->bitmap();
    return bitmap.rect().contains(pixel) ? fromRgb(sampleMean(bitmap, pixel, m_sample)) : kBlack;
}

void ScreenPicker::setZoom(int zoom)
{
    const bool known = std::find(kMagnifierZooms.begin(), kMagnifierZooms.end(), zoom) != kMagnifierZooms.end();
    m_zoom = known ? zoom : kMagnifierZoom;
    if (m_state == PickState::Picking)
        showMagnifier(overlayOf(m_aim));
}

void ScreenPicker::setSampleSize(int sample)
{
    const bool known = std::find(kSampleSizes.begin(), kSampleSizes.end(), sample) != kSampleSizes.end();
    m_sample = known ? sample : 1;
    if (m_state == PickState::Picking && m_snapshot) {
        showMagnifier(overlayOf(m_aim));
        Q_EMIT previewed(sampledAt(m_aim));
    }
}

void ScreenPicker::stepSampleSize(int steps)
{
    const auto at = std::find(kSampleSizes.begin(), kSampleSizes.end(), m_sample);
    const auto index = std::clamp<std::ptrdiff_t>((at - kSampleSizes.begin()) + steps, 0, std::ssize(kSampleSizes) - 1);
    if (kSampleSizes[static_cast<std::size_t>(index)] != m_sample)
        setSampleSize(kSampleSizes[static_cast<std::size_t>(index)]);
}

// A notch of the wheel away from the person zooms in, towards them zooms out, one level a notch;
// a finer wheel or a touchpad steps once its turns add up to a notch.
void ScreenPicker::wheelTurned(const QWheelEvent& wheel)
{
    constexpr int kNotch = 120;
    const QPoint turn = wheel.angleDelta();
    m_wheelTurn += turn.y() != 0 ? turn.y() : turn.x();
    const int steps = m_wheelTurn / kNotch;
    if (steps == 0)
        return;
    m_wheelTurn -= steps * kNotch;
    const auto at = std::find(kMagnifierZooms.begin(), kMagnifierZooms.end(), m_zoom);
    const auto index =
        std::clamp<std::ptrdiff_t>((at - kMagnifierZooms.begin()) + steps, 0, std::ssize(kMagnifierZooms) - 1);
    const int zoom = kMagnifierZooms[static_cast<std::size_t>(index)];
    if (zoom == m_zoom)
        return;
    setZoom(zoom);
    Q_EMIT zoomChanged(m_zoom);
}

void ScreenPicker::prepare(const QCursor& cursor)
{
    // X11's pointers are made once, for the first window that shows one, and kept: a window
    // that is never shown takes them, and goes.
    if (x11Connection()) {
        QWindow hidden;
        hidden.create();
        hidden.setCursor(Qt::WaitCursor);
        hidden.setCursor(cursor);
    }
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(Qt::black);
    const QScreen* primary = QGuiApplication::primaryScreen();
    renderMagnifier(pixel, QPoint(0, 0), primary ? primary->devicePixelRatio() : 1, m_zoom, m_sample);
    // The X server's first copy of a monitor into a new pixmap costs several times a later one,
    // which the first pick would wait for; what is made for it now goes as kept buffers go.
    if (!m_preparesCapture || m_state != PickState::Idle || !x11Connection() || onXWayland()
        || !makeCaptureBackend()->readsAtOnce())
        return;
    for (const QScreen* screen : desktopScreens())
        prepareX11SharedCopy(deviceRect(screen));
    // The overlays are made too, hidden, as a pick keeps them: an unmapped window takes no input,
    // and one never shown holds no backing store.
    m_cursor = cursor;
    prepareOverlays();
    for (const auto& overlay : m_overlays)
        overlay->ensurePolished();
    m_release->start();
}

void ScreenPicker::take() { takeColour(true); }

void ScreenPicker::takeByPress() { takeColour(false); }

void ScreenPicker::takeColour(bool hideNow)
{
    if (!ensureSnapshot())
        return;
    // Where the snapshot still holds the front window's picture that is being replaced by the
    // desktop under it, the take waits for the desktop's pixels.
    if (m_state == PickState::Picking && (m_stepAside->isUncovering(m_aim) || m_mirrorStepAside->isUncovering(m_aim))) {
        m_takeWhenUncovered = true;
        return;
    }
    const ColorValue colour = sampledAt(m_aim);
    handle(hideNow ? PickEvent::Take : PickEvent::TakeByPress);
    Q_EMIT picked(colour);
}

void ScreenPicker::pointerReleased() { handle(PickEvent::Released); }

// A button pressed or released on one of the program's windows, as the window system tells it,
// before Qt hands it to a widget. A release whose press the pick never had comes after the
// overlay went for a read of the desktop under the front window: the compositor gave the press
// to the overlay just gone, or to no window, and Qt hands no widget a release without its press.
// A person clicked there: the release takes the colour where it is, as the press would have.
bool ScreenPicker::windowButton(const QObject& window, const QMouseEvent& mouse)
{
    if (mouse.type() != QEvent::MouseButtonRelease) {
        m_buttonsDown |= mouse.button();
        return false;
    }
    if (m_buttonsDown.testFlag(mouse.button()) || m_state != PickState::Picking
        || !m_mirrorStepAside->hasHiddenOverlay()) {
        m_buttonsDown &= ~mouse.button();
        return false;
    }
    const QPointF local = mouse.scenePosition();
    if (m_front && &window == m_front->windowHandle()) {
        if (frontWindowAim(mouse.globalPosition().toPoint()))
            take();
        return true;
    }
    for (const auto& overlay : m_overlays) {
        if (&window == overlay->windowHandle()) {
            overlay->PreviewAt(local.x() * kTwipsPerPixel, local.y() * kTwipsPerPixel);
            take();
            return true;
        }
    }
    return false;
}

void ScreenPicker::cancel()
{
    const bool running = isPicking() || isCapturing();
    if (!running)
        return;
    handle(PickEvent::Cancel);
    Q_EMIT cancelled();
}

void ScreenPicker::close() { handle(PickEvent::Cancel); }

// The windows stay, hidden, until the keep time is over: the press that ends a pick runs inside
// an overlay's own mouse event, and the next pick shows at once.
void ScreenPicker::hideOverlays()
{
    m_hideAfterPress->stop();
    m_takeWhenUncovered = false;
    m_stepAside->end();       // the front window goes back where it stood
    m_mirrorStepAside->end(); // and paints itself as before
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
    if (isPicking())
        return;
    handle(PickEvent::Released);
    m_overlays.clear();
    releaseSharedGrabBuffer();
}

void ScreenPicker::setKeepTime(std::chrono::milliseconds time) { m_release->setInterval(time); }

std::vector<frmScreen*> ScreenPicker::overlays() const
{
    std::vector<frmScreen*> shown;
    if (isPicking()) {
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

// The first magnifier of a pick reads only the pixels it shows; the rest of the snapshot is read
// once it is on the screen, before the pointer is likely to move.
void ScreenPicker::showFirstMagnifier()
{
    if (m_state != PickState::Picking)
        return;
    showMagnifier(overlayOf(m_aim));
    QTimer::singleShot(0, this, [this] {
        if (m_snapshot)
            m_snapshot->bitmap();
    });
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
    // Only the snapshot's pixels under the magnifier's cells are read for it: where the rest are
    // still on their way from the X server they are not waited for.
    const int half = magnifierCellsAt(m_zoom, m_sample) / 2;
    const QRect cells =
        QRect(m_aim - QPoint(half, half), m_aim + QPoint(half, half)) & QRect(QPoint(0, 0), m_snapshot->size());
    QImage picture = cells.isEmpty()
                         ? renderMagnifier(m_snapshot->bitmap(), m_aim, ratio, m_zoom, m_sample)
                         : renderMagnifier(m_snapshot->part(cells), m_aim - cells.topLeft(), ratio, m_zoom, m_sample);
    // The aim's middle, in the overlay's device-independent pixels.
    const QPointF pointer = (QPointF(m_aim - overlay->Picture1->origin()) + QPointF(0.5, 0.5)) / ratio;
    const QPoint place =
        magnifierPlace(pointer, picture.deviceIndependentSize(), overlay->rect(), ratio, frontWindowOver(*overlay));
    // The magnifier must not show where the screen is still to be copied into the snapshot.
    const QPoint shownAt = m_deviceDesktop.topLeft() + overlay->Picture1->origin() + (QPointF(place) * ratio).toPoint();
    if (!sharedCopyCovers(QRect(shownAt, picture.size())))
        copySharedGrabRest();
    overlay->magnifier->showPicture(std::move(picture), place);
}

// What the first magnifier of a frozen pick reads and covers on the root window, where it shows
// for the pointer as it rests now: the snapshot's pixels under its cells and its own place, each
// with a margin for rounding.
QRegion ScreenPicker::firstMagnifierAreas() const
{
    if (m_overlays.empty())
        return {};
    const QPoint pointer = QCursor::pos();
    const frmScreen* overlay = overlayUnder(pointer);
    const qreal ratio = overlay->screen()->devicePixelRatio();
    const QPoint origin = deviceRect(overlay->screen()).topLeft() - m_deviceDesktop.topLeft();
    const QPoint aim = origin + snapshotPixelAt(QPointF(pointer - overlay->geometry().topLeft()), ratio);
    const int half = magnifierCellsAt(m_zoom, m_sample) / 2 + 1;
    QRegion areas(QRect(aim - QPoint(half, half), aim + QPoint(half, half)));
    const QSize size = magnifierLayoutAt(ratio, m_zoom, m_sample).size();
    const QPointF centre = (QPointF(aim - origin) + QPointF(0.5, 0.5)) / ratio;
    const QPoint place =
        magnifierPlace(centre, QSizeF(size) / ratio, overlay->rect(), ratio, frontWindowOver(*overlay));
    constexpr int kMargin = 2;
    areas += QRect(origin + (QPointF(place) * ratio).toPoint(), size).adjusted(-kMargin, -kMargin, kMargin, kMargin);
    return areas.translated(m_deviceDesktop.topLeft());
}

// Where the front window lies over an overlay, in the overlay's device-independent pixels; empty
// where it is not in front of it. On Wayland it is drawn into the overlay, under the magnifier,
// which keeps clear of its picture there as of the window itself elsewhere.
QRect ScreenPicker::frontWindowOver(const frmScreen& overlay) const
{
    if (!m_front || !m_front->isVisible())
        return {};
    if (onWayland())
        return overlay.mirror->isVisibleTo(&overlay) ? overlay.mirror->geometry() : QRect();
    return m_front->frameGeometry().translated(-overlay.geometry().topLeft()).intersected(overlay.rect());
}

// A pointer event on the front window, which lies in front of the overlays: the window steps
// aside from the pointer (on X11), and the pick aims at the snapshot pixel under the pointer and
// takes it with a press, as over an overlay, once the desktop under the window is in the
// snapshot; the window itself gets none of it, so that no click meant for the screen works one of
// its controls.
bool ScreenPicker::frontWindowPointer(QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        if (!isPicking())
            return true;
        const QPoint global = static_cast<const QMouseEvent&>(event).globalPosition().toPoint();
        if (frontWindowAim(global) && event.type() != QEvent::MouseMove)
            takeByPress();
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (m_state == PickState::Releasing)
            pointerReleased();
        return true;
    case QEvent::Enter:
        // While the overlay is gone for a read, the pointer enters the front window where it
        // rests, which may be where no move told (see pointerEntered); the event goes on.
        if (m_state == PickState::Picking && !m_aimByKey && m_mirrorStepAside->hasHiddenOverlay())
            frontWindowAim(static_cast<const QEnterEvent&>(event).globalPosition().toPoint());
        return false;
    case QEvent::Wheel:
    case QEvent::ContextMenu: return true;
    default: return false;
    }
}

// Aims at the snapshot pixel under the pointer at global, on the front window; false where that
// lies on no overlay.
bool ScreenPicker::frontWindowAim(QPoint global)
{
    frmScreen* overlay = overlayUnder(global);
    QPoint local = global - overlay->geometry().topLeft();
    // A Wayland program does not know where its window lies; the pointer reaches the window
    // only while the overlay goes for a read of the desktop, and the window stands where its
    // picture was found.
    if (onWayland() && m_mirrorOverlay) {
        overlay = m_mirrorOverlay;
        local = m_mirrorStepAside->home() + (global - m_front->mapToGlobal(QPoint(0, 0)));
    }
    if (!overlay->rect().contains(local))
        return false;
    m_stepAside->pointerOnWindow(global);
    overlay->PreviewAt(local.x() * kTwipsPerPixel, local.y() * kTwipsPerPixel);
    return true;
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
        Q_EMIT previewed(sampledAt(m_aim));
        take();
        return true;
    case Qt::Key_BracketLeft:
        if (ensureSnapshot())
            stepSampleSize(-1);
        return true;
    case Qt::Key_BracketRight:
        if (ensureSnapshot())
            stepSampleSize(1);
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
    if (!watched->isWidgetType()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
            if (isPicking() && windowButton(*watched, static_cast<const QMouseEvent&>(*event)))
                return true;
            break;
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::Wheel && isPicking()) {
        if (ensureSnapshot())
            wheelTurned(static_cast<const QWheelEvent&>(*event));
        return true;
    }
    const bool onFront = m_front && static_cast<QWidget*>(watched)->window() == m_front;
    if (onFront && event->type() == QEvent::MouseMove
        && (m_state == PickState::Capturing || m_state == PickState::Frozen))
        m_frontMovedEarly = true;
    if (onFront && m_state != PickState::Capturing && frontWindowPointer(*event))
        return true;
    if (m_state == PickState::Releasing)
        return QObject::eventFilter(watched, event);
    if (m_state == PickState::Capturing) {
        // While the desktop is read the program's windows take no input; Escape gives up the pick.
        switch (event->type()) {
        case QEvent::ShortcutOverride: event->accept(); return true;
        case QEvent::KeyPress:
            if (static_cast<const QKeyEvent&>(*event).key() == Qt::Key_Escape)
                cancel();
            return true;
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel: return true;
        default: return QObject::eventFilter(watched, event);
        }
    }
    if (!isPicking())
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
