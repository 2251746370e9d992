#include "screenpick/stepaside.h"

#include "screenpick/frmscreen.h"
#include "screenpick/magnifier.h"
#include "screenpick/screenapi.h"
#include "screenpick/snapshotsurface.h"
#include "screenpick/windowsystem.h"
#include "surface/picturesurface.h"
#include "surface/platform.h"

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <array>
#include <utility>

namespace tintwell {

namespace {

constexpr int kTickMs = 15;
constexpr int kWatchMs = 15;      // between asking where the pointer is
constexpr int kMoveWaitMs = 500;  // for the window manager to move or minimise the window as asked
constexpr int kSettleMinMs = 50;  // the desktop shows through at least this long before a read counts
constexpr int kSettleMaxMs = 600; // the last read counts once this is over, agreed or not

// Squared distance from point to the nearest pixel of rect; 0 inside it.
qint64 distanceSquared(QPoint point, const QRect& rect)
{
    const qint64 dx = std::max({rect.left() - point.x(), 0, point.x() - rect.right()});
    const qint64 dy = std::max({rect.top() - point.y(), 0, point.y() - rect.bottom()});
    return dx * dx + dy * dy;
}

} // namespace

QPoint placeClearOf(QPoint pointer, QRect frame, QRect area)
{
    const QSize size = frame.size();
    const int left = area.left();
    const int top = area.top();
    const int right = left + std::max(0, area.width() - size.width());
    const int bottom = top + std::max(0, area.height() - size.height());
    const int middleX = left + (right - left) / 2;
    const int middleY = top + (bottom - top) / 2;
    const std::array<QPoint, 8> places{QPoint(left, top),       QPoint(middleX, top),   QPoint(right, top),
                                       QPoint(left, middleY),   QPoint(right, middleY), QPoint(left, bottom),
                                       QPoint(middleX, bottom), QPoint(right, bottom)};
    QPoint best = places.front();
    qint64 farthest = -1;
    for (const QPoint place : places) {
        const qint64 distance = distanceSquared(pointer, QRect(place, size));
        if (distance > farthest) {
            farthest = distance;
            best = place;
        }
    }
    return best;
}

std::optional<QPoint> placeAside(QPoint pointer, QRect frame, QRect area, const std::vector<QRect>& others)
{
    const QPoint place = placeClearOf(pointer, frame, area);
    if (!QRect(place, frame.size()).contains(pointer))
        return place;
    for (const QRect& other : others) {
        if (other.width() >= frame.width() && other.height() >= frame.height() && !other.contains(pointer))
            return placeClearOf(pointer, frame, other);
    }
    return std::nullopt;
}

StepAside::StepAside(QObject* parent) : QObject(parent)
{
    m_tick = new QTimer(this);
    m_tick->setInterval(kTickMs);
    connect(m_tick, &QTimer::timeout, this, &StepAside::step);
    m_watch = new QTimer(this);
    m_watch->setInterval(kWatchMs);
    connect(m_watch, &QTimer::timeout, this, &StepAside::watchPointer);
}

StepAside::~StepAside() { end(); }

void StepAside::begin(QWidget* front, std::shared_ptr<ScreenAPI::BitmapPicture> snapshot, QPoint origin,
                      std::vector<frmScreen*> overlays)
{
    end();
    // On Wayland the compositor keeps the overlays in front of every window of the program.
    if (!x11Connection() || onXWayland() || !front || !front->isVisible() || !snapshot)
        return;
    m_front = front;
    m_snapshot = std::move(snapshot);
    m_origin = origin;
    for (frmScreen* overlay : overlays)
        m_overlays.emplace_back(overlay);
    m_home = front->geometry().topLeft();
    m_coveredKnown = false;
    m_active = true;
    m_watch->start();
}

void StepAside::end()
{
    if (!m_active)
        return;
    m_active = false;
    m_tick->stop();
    m_watch->stop();
    closeHole();
    m_phase = Phase::Idle;
    // Moved back by as much as the window itself moved, whatever Qt has learnt of its frame since.
    if (m_moved && m_front)
        m_front->move(m_front->pos() + (m_home - m_front->geometry().topLeft()));
    m_moved = false;
    restore();
    m_snapshot.reset();
    m_overlays.clear();
    m_covered = {};
    m_hole = {};
    m_reads.clear();
}

void StepAside::pointerOnWindow(QPoint global)
{
    if (!m_active || !m_front || m_minimised || m_phase == Phase::Moving)
        return;
    const QRect frame = frameGeometry();
    const QScreen* screen = m_front->screen();
    if (!screen)
        return;
    std::optional<QPoint> place;
    if (!keptInPlace(m_front->windowHandle())) {
        std::vector<QRect> others;
        for (const QScreen* other : QGuiApplication::screens()) {
            if (other != screen)
                others.push_back(other->availableGeometry());
        }
        place = placeAside(global, frame, screen->availableGeometry(), others);
        if (place == frame.topLeft())
            return;
    }
    // The window comes to stand somewhere else: what it covers there must not be read.
    closeHole();
    m_frameBefore = deviceFrame(&m_clientBefore);
    m_lookBefore = m_front->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (!m_coveredKnown) {
        // The window has not moved since the snapshot was taken: it shows where it stands now.
        m_covered = QRegion(m_frameBefore).intersected(QRect(QPoint(0, 0), m_snapshot->size()));
        m_coveredKnown = true;
    }
    if (place) {
        // Moved by as much as its frame must move: the frame may be more than Qt knows of.
        m_front->move(m_front->pos() + (*place - frame.topLeft()));
        m_moved = true;
    } else {
        minimise();
        if (!m_minimised)
            return;
    }
    m_phase = Phase::Moving;
    grabPointer();
    m_clock.restart();
    m_tick->start();
}

bool StepAside::isUncovering(QPoint pixel) const
{
    switch (m_phase) {
    case Phase::Idle: return false;
    case Phase::Moving:
    case Phase::Reading: return m_covered.contains(pixel);
    case Phase::Waiting: return m_covered.subtracted(QRegion(m_frame)).subtracted(magnifiers()).contains(pixel);
    }
    return false;
}

void StepAside::step()
{
    if (!m_active || !m_front || !m_snapshot) {
        m_tick->stop();
        return;
    }
    if (m_phase == Phase::Moving) {
        // The X server tells where the window stands, whatever the window manager made of the
        // request; a minimised window stands nowhere once it is off the screen.
        const bool shown = !m_minimised || isWindowViewable(m_front->windowHandle());
        const QRect frame = shown ? deviceFrame() : QRect();
        const bool waiting = m_minimised ? shown : frame == m_frameBefore;
        if (waiting && m_clock.elapsed() < kMoveWaitMs)
            return;
        m_frame = frame;
        openHole(frame);
    } else if (m_phase == Phase::Reading) {
        // A magnifier that moves over the hole would be cut: the read begins again around it.
        if (m_hole.intersects(magnifiers())) {
            closeHole();
            openHole(m_frame);
            return;
        }
        read();
    } else if (m_phase == Phase::Waiting) {
        if (!m_covered.subtracted(QRegion(m_frame)).subtracted(magnifiers()).isEmpty())
            openHole(m_frame);
    }
}

// The pointer on the frame the window manager draws around the window steps it aside, as it does
// on the window itself (from the window's own events); there, where its events go to the
// manager, the aim follows it from here.
void StepAside::watchPointer()
{
    if (!m_active || !m_front || m_phase == Phase::Moving)
        return;
    if (m_minimised) {
        // A window manager slower than the wait: what the window covered is read once it has gone.
        if (m_phase == Phase::Idle && !m_frame.isEmpty() && !isWindowViewable(m_front->windowHandle())) {
            m_frame = {};
            openHole(m_frame);
            m_tick->start();
        }
        return;
    }
    const QPoint pointer = QCursor::pos();
    if (!frameGeometry().contains(pointer) || m_front->geometry().contains(pointer))
        return;
    pointerOnWindow(pointer);
    for (const QPointer<frmScreen>& overlay : m_overlays) {
        if (!overlay || !overlay->geometry().contains(pointer))
            continue;
        const QPoint local = pointer - overlay->geometry().topLeft();
        overlay->PreviewAt(local.x() * kTwipsPerPixel, local.y() * kTwipsPerPixel);
        break;
    }
}

// The window goes off the screen for the rest of the pick. A window manager minimises a window
// together with the windows it is a transient of: it stops being the overlay's for that time.
void StepAside::minimise()
{
    QWindow* window = m_front->windowHandle();
    if (!window)
        return;
    m_parent = window->transientParent();
    setTransientFor(window, nullptr);
    m_minimised = minimiseWindow(window);
    if (!m_minimised) {
        setTransientFor(window, m_parent);
        m_parent = nullptr;
    }
}

// A window minimised for the pick comes back as it was: the window manager kept its place, its
// size and its maximised state.
void StepAside::restore()
{
    if (!std::exchange(m_minimised, false))
        return;
    QWindow* window = m_front ? m_front->windowHandle() : nullptr;
    if (window) {
        if (m_parent)
            setTransientFor(window, m_parent);
        restoreMinimised(window);
    }
    m_parent = nullptr;
}

// Where the magnifiers show, in snapshot pixels, with a pixel around.
QRegion StepAside::magnifiers() const
{
    QRegion shown;
    for (const QPointer<frmScreen>& overlay : m_overlays) {
        if (!overlay || !overlay->magnifier->isShown())
            continue;
        shown +=
            overlay->Picture1->snapshotArea(overlay->magnifier->shownGeometry()).boundingRect().adjusted(-1, -1, 1, 1);
    }
    return shown;
}

// The window's frame in snapshot pixels, from where the X server has it now and the frame its
// window manager says it draws.
QRect StepAside::deviceFrame(QRect* client) const
{
    const QWindow* window = m_front ? m_front->windowHandle() : nullptr;
    const std::optional<QPoint> origin = windowOrigin(window);
    if (!origin)
        return {};
    const QRect inner =
        QRectF(QPointF(*origin - m_origin), QSizeF(window->size()) * window->devicePixelRatio()).toAlignedRect();
    if (client)
        *client = inner;
    QMargins margins = frameExtents(window);
    if (margins.isNull()) // a window manager that tells nothing: the frame Qt found
        margins = (QMarginsF(window->frameMargins()) * window->devicePixelRatio()).toMargins();
    return inner.marginsAdded(margins);
}

// The window with the frame its window manager says it draws, in device-independent pixels of
// the desktop: Qt may not know of a frame the manager drew once the window was shown.
QRect StepAside::frameGeometry() const
{
    const QWindow* window = m_front->windowHandle();
    const QMargins extents = frameExtents(window);
    if (extents.isNull())
        return m_front->frameGeometry();
    const qreal ratio = window->devicePixelRatio();
    return QRectF(m_front->geometry())
        .adjusted(-extents.left() / ratio, -extents.top() / ratio, extents.right() / ratio, extents.bottom() / ratio)
        .toAlignedRect();
}

// Whether reads of the hole show, in three pixels of four or more, what was there before the hole
// opened: the snapshot (the overlay as it was), or the window as it looked where it stood (a
// compositor that has not drawn it moved yet).
bool StepAside::showsWhatWasThere(const std::vector<QImage>& reads) const
{
    const QImage& snapshot = m_snapshot->bitmap();
    qint64 pixels = 0;
    qint64 sameAsSnapshot = 0;
    qint64 sameAsWindow = 0;
    std::size_t index = 0;
    for (const QRect& rect : m_hole) {
        const QImage& read = reads[index++];
        for (int y = 0; y < rect.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(read.constScanLine(y));
            for (int x = 0; x < rect.width(); ++x) {
                const QPoint at = rect.topLeft() + QPoint(x, y);
                const QRgb shown = line[x] & 0xffffff;
                ++pixels;
                sameAsSnapshot += (snapshot.pixel(at) & 0xffffff) == shown;
                const QPoint inWindow = at - m_clientBefore.topLeft();
                sameAsWindow +=
                    m_lookBefore.rect().contains(inWindow) && (m_lookBefore.pixel(inWindow) & 0xffffff) == shown;
            }
        }
    }
    // A desktop that happens to look like them waits the longest time.
    return pixels > 0 && (sameAsSnapshot * 4 >= pixels * 3 || sameAsWindow * 4 >= pixels * 3);
}

// The overlays let the desktop show where the window stood and stands no more; the pointer's
// events stay with the pick meanwhile, so that no click there reaches the program below.
void StepAside::openHole(const QRect& frame)
{
    const QRegion uncovered = m_covered.subtracted(QRegion(frame));
    m_hole = uncovered.subtracted(magnifiers());
    if (m_hole.isEmpty()) {
        closeHole();
        m_phase = uncovered.isEmpty() ? Phase::Idle : Phase::Waiting;
        if (m_phase == Phase::Idle)
            finish({});
        return;
    }
    // The pointer is the pick's before the hole opens: a press there goes to the overlay, never
    // through the hole to the program below.
    grabPointer();
    for (const QPointer<frmScreen>& overlay : m_overlays) {
        if (!overlay || !overlay->windowHandle())
            continue;
        const QRect pixels(overlay->Picture1->origin(), deviceRect(overlay->screen()).size());
        const QRegion part = m_hole.intersected(pixels);
        if (part.isEmpty())
            continue;
        overlay->windowHandle()->setMask(QRegion(overlay->rect()).subtracted(overlay->Picture1->logicalArea(part)));
        m_masked.push_back(overlay);
    }
    m_reads.clear();
    m_phase = Phase::Reading;
    m_clock.restart();
}

// Reads the hole from the screen; once two reads in a row agree (the programs below have drawn)
// or the wait is over, the last read goes into the snapshot.
void StepAside::read()
{
    std::vector<QImage> reads;
    for (const QRect& rect : m_hole) {
        QImage pixels = readScreenArea(rect.translated(m_origin));
        if (pixels.isNull()) {
            closeHole();
            finish({});
            return;
        }
        reads.push_back(std::move(pixels));
    }
    const bool agree = reads == m_reads && !showsWhatWasThere(reads);
    m_reads = std::move(reads);
    if (!(agree && m_clock.elapsed() >= kSettleMinMs) && m_clock.elapsed() < kSettleMaxMs)
        return;
    patch();
    closeHole();
    const QRegion read = std::exchange(m_hole, {});
    m_covered -= read;
    finish(read);
    // What a magnifier kept out of the hole is read once it has moved.
    if (m_active && !m_covered.subtracted(QRegion(m_frame)).isEmpty()) {
        m_phase = Phase::Waiting;
        m_tick->start();
    }
}

// The pixels read go into the snapshot and into the server's copies that the overlays are
// painted from, before the overlays close over them again.
void StepAside::patch()
{
    const std::vector<ServerCopy> copies = m_snapshot->serverCopies();
    std::size_t index = 0;
    for (const QRect& rect : m_hole) {
        const QImage& pixels = m_reads[index++];
        m_snapshot->patch(rect.topLeft(), pixels);
        const QRect device = rect.translated(m_origin);
        for (const ServerCopy& copy : copies) {
            const QRect part = device.intersected(copy.device);
            if (!part.isEmpty())
                putPixels(copy.pixmap, pixels.copy(part.translated(-device.topLeft())),
                          part.topLeft() - copy.device.topLeft());
        }
    }
    for (const QPointer<frmScreen>& overlay : m_overlays) {
        if (overlay)
            overlay->Picture1->update();
    }
}

// While the window moves and the desktop under it is read, every press goes to the overlay under
// the pointer: none to the window manager, which would take one on the moving window as its own,
// nor to the program below.
void StepAside::grabPointer()
{
    if (m_grabbing)
        return;
    const QPoint pointer = QCursor::pos();
    for (const QPointer<frmScreen>& overlay : m_overlays) {
        if (overlay && overlay->windowHandle() && overlay->geometry().contains(pointer)
            && overlay->windowHandle()->setMouseGrabEnabled(true)) {
            m_grabbing = overlay;
            return;
        }
    }
}

// The hole closes before the pointer is let go, so that no press slips through it.
void StepAside::closeHole()
{
    for (const QPointer<frmScreen>& overlay : m_masked) {
        if (overlay && overlay->windowHandle())
            overlay->windowHandle()->setMask(QRegion());
    }
    m_masked.clear();
    if (m_grabbing && m_grabbing->windowHandle())
        m_grabbing->windowHandle()->setMouseGrabEnabled(false);
    m_grabbing = nullptr;
}

void StepAside::finish(QRegion region)
{
    m_tick->stop();
    m_phase = Phase::Idle;
    m_reads.clear();
    Q_EMIT settled(region);
}

} // namespace tintwell
