#include "screenpick/mirrorstepaside.h"

#include "screenpick/capturebackend.h"
#include "screenpick/frmscreen.h"
#include "screenpick/frontmirror.h"
#include "screenpick/magnifier.h"
#include "screenpick/screenapi.h"
#include "screenpick/snapshotsurface.h"
#include "screenpick/stepaside.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPainter>
#include <QTimer>

#include <utility>

Q_LOGGING_CATEGORY(lcMirrorStepAside, "tintwell.pick.stepaside", QtWarningMsg)

namespace tintwell {

namespace {

constexpr int kFrameWaitMs = 50;       // a few frames of the compositor, for what the pick drew to show
constexpr int kReadTries = 4;          // reads that may still show the window, the last one counting
constexpr qreal kSettledShare = 0.125; // a read that shows the window in less of the area is settled
constexpr qreal kWindowShare = 0.75;   // one that shows it in more, the last, reads nothing
constexpr qreal kShrink = 0.8;         // each step of a window's picture made smaller
constexpr int kSmallestWidth = 60;

// Where the overlay lets the desktop show through: its pixels there are see-through, and the
// pointer's events go on to the overlay below.
class SeeThroughArea : public QWidget
{
public:
    explicit SeeThroughArea(QWidget* overlay) : QWidget(overlay)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(overlay->rect());
    }
    void setArea(const QRegion& area)
    {
        update(m_area);
        m_area = area;
        update(m_area);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        for (const QRect& rect : m_area)
            painter.fillRect(rect, Qt::transparent);
    }

private:
    QRegion m_area;
};

// Black in all but a few of its pixels: a compositor that draws nothing behind a full-screen
// window shows black there, but for what little the pick drew meanwhile.
bool nearlyAllBlack(const QImage& picture, const QRegion& region)
{
    qint64 pixels = 0;
    qint64 black = 0;
    for (const QRect& rect : region) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            for (int x = rect.left(); x <= rect.right(); ++x)
                black += (line[x] & 0xffffff) == 0;
        }
        pixels += qint64(rect.width()) * rect.height();
    }
    return black * 100 >= pixels * 99;
}

} // namespace

MirrorStepAside::MirrorStepAside(QObject* parent) : QObject(parent)
{
    m_wait = new QTimer(this);
    m_wait->setSingleShot(true);
    m_wait->setInterval(kFrameWaitMs);
    connect(m_wait, &QTimer::timeout, this, &MirrorStepAside::read);
}

MirrorStepAside::~MirrorStepAside() { end(); }

void MirrorStepAside::begin(QWidget* front, CaptureBackend* backend, std::shared_ptr<ScreenAPI::BitmapPicture> snapshot,
                            frmScreen* overlay, QRect covered, QPoint place)
{
    end();
    if (!front || !backend || !snapshot || !overlay)
        return;
    m_front = front;
    m_backend = backend;
    m_snapshot = std::move(snapshot);
    m_overlay = overlay;
    m_lookAt = covered.topLeft();
    m_look = m_snapshot->bitmap().copy(covered);
    m_covered = QRegion(covered).intersected(QRect(QPoint(0, 0), m_snapshot->size()));
    m_home = place;
    m_place = place;
    m_size = front->size();
    m_fullSize = m_size;
    m_steppedAside = false;
    m_overlayHidden = false;
    m_hidOverlay = false;
    m_active = true;
    // A magnifier that moves over the area being read spoils what the read shows there.
    overlay->magnifier->installEventFilter(this);
}

void MirrorStepAside::end()
{
    if (!m_active)
        return;
    m_active = false;
    m_wait->stop();
    if (m_phase == Phase::Reading && m_backend)
        m_backend->cancel();
    m_phase = Phase::Idle;
    showPointer();
    if (m_holeWidget)
        delete m_holeWidget.data();
    if (m_overlay)
        m_overlay->magnifier->removeEventFilter(this);
    setSeeThrough(false);
    m_front = nullptr;
    m_backend = nullptr;
    m_snapshot.reset();
    m_overlay = nullptr;
    m_covered = {};
    m_hole = {};
    m_spoiled = {};
    m_look = {};
    m_steppedAside = false;
    m_overlayHidden = false;
    m_hidOverlay = false;
}

bool MirrorStepAside::eventFilter(QObject* watched, QEvent* event)
{
    if (m_phase != Phase::Idle
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show))
        m_spoiled += magnifier();
    return QObject::eventFilter(watched, event);
}

void MirrorStepAside::pointerAt(const frmScreen& overlay, QPointF local)
{
    if (!m_active || &overlay != m_overlay || !m_front)
        return;
    if (QRectF(mirrorRect()).contains(local)) {
        const QPoint pointer = local.toPoint();
        QSize size = m_fullSize;
        QPoint place = placeClearOf(pointer, QRect(m_place, size), overlay.rect());
        // A window too large to stand clear of the pointer on the overlay is drawn smaller, its
        // proportions kept, until it does.
        while (QRect(place, size).contains(pointer) && size.width() > kSmallestWidth) {
            size = (QSizeF(size) * kShrink).toSize();
            place = placeClearOf(pointer, QRect(place, size), overlay.rect());
        }
        if (place != m_place || size != m_size) {
            m_place = place;
            m_size = size;
            m_steppedAside = true;
            if (m_phase != Phase::Idle)
                m_spoiled += m_overlay->Picture1->snapshotArea(QRegion(mirrorRect()));
            Q_EMIT moved();
            if (m_phase == Phase::Idle)
                beginRound();
        }
    }
}

void MirrorStepAside::readAgain()
{
    if (m_active && m_steppedAside && m_phase == Phase::Idle)
        beginRound();
}

QImage MirrorStepAside::frontPicture()
{
    if (!m_front)
        return {};
    if (m_effects.empty())
        return windowLook(*m_front);
    // The window's controls are drawn as they look, for the picture only; the screen goes on
    // showing them see-through.
    for (const QPointer<QGraphicsEffect>& effect : m_effects) {
        if (effect)
            effect->setEnabled(false);
    }
    m_front->setAutoFillBackground(m_filledBackground);
    QImage picture = windowLook(*m_front);
    m_front->setAutoFillBackground(false);
    for (const QPointer<QGraphicsEffect>& effect : m_effects) {
        if (effect)
            effect->setEnabled(true);
    }
    return picture;
}

bool MirrorStepAside::isUncovering(QPoint pixel) const { return m_steppedAside && m_covered.contains(pixel); }

QRect MirrorStepAside::mirrorRect() const { return QRect(m_place, m_size); }

// Where the magnifier shows, in snapshot pixels, with a pixel around.
QRegion MirrorStepAside::magnifier() const
{
    if (!m_overlay || !m_overlay->magnifier->isShown())
        return {};
    const QRegion shown = m_overlay->Picture1->snapshotArea(QRegion(m_overlay->magnifier->shownGeometry()));
    return shown.boundingRect().adjusted(-1, -1, 1, 1);
}

// The window paints itself see-through, and the overlay lets the desktop show where the window
// stood and neither its picture nor the magnifier is drawn; a few frames later the desktop is read.
void MirrorStepAside::beginRound()
{
    const QRegion hole =
        m_covered.subtracted(m_overlay->Picture1->snapshotArea(QRegion(mirrorRect()))).subtracted(magnifier());
    if (hole.isEmpty() || !m_overlay || !m_backend)
        return;
    m_hole = hole;
    m_spoiled = {};
    m_tries = 0;
    setSeeThrough(true);
    if (!m_holeWidget) {
        m_holeWidget = new SeeThroughArea(m_overlay);
        m_holeWidget->stackUnder(m_overlay->mirror);
        m_holeWidget->show();
    }
    static_cast<SeeThroughArea*>(m_holeWidget.data())->setArea(m_overlay->Picture1->logicalArea(m_hole));
    if (m_blackBehind)
        hideOverlay();
    // The pointer is drawn into the compositor's picture where it draws the pointer itself: it
    // is hidden over the program's windows while the desktop is read.
    if (!m_pointerHidden) {
        QGuiApplication::setOverrideCursor(Qt::BlankCursor);
        m_pointerHidden = true;
    }
    m_phase = Phase::Showing;
    m_clock.restart();
    m_wait->start();
}

void MirrorStepAside::read()
{
    if (!m_active || m_phase != Phase::Showing)
        return;
    if (m_backend->isBusy()) {
        m_wait->start();
        return;
    }
    m_phase = Phase::Reading;
    m_backend->capture([this](Capture capture) { readDone(std::move(capture)); });
}

void MirrorStepAside::readDone(Capture capture)
{
    if (!m_active || m_phase != Phase::Reading)
        return;
    m_phase = Phase::Showing;
    // A read that fails, or that shows the desktop otherwise than the snapshot, leaves the frozen
    // picture as it is; a take there waits no longer.
    if (!capture.picture || capture.picture->size() != m_snapshot->size()) {
        qCDebug(lcMirrorStepAside) << "the desktop under the window could not be read again";
        m_covered = {};
        finishRound({});
        return;
    }
    const QImage& shown = capture.picture->bitmap();
    m_spoiled += magnifier();
    const QRegion clear = m_hole.subtracted(m_spoiled);
    // A read where the window still shows in more than a few pixels is made again: the
    // compositor has not shown all of it see-through yet. The last one counts unless it shows
    // mostly the window, where the desktop cannot be read.
    const qreal windowShare = clear.isEmpty() ? 0 : windowShown(shown, clear);
    if (windowShare >= kSettledShare) {
        qCDebug(lcMirrorStepAside) << "the screen still shows the window in" << windowShare << "of the area; read"
                                   << m_tries + 1;
        if (++m_tries < kReadTries) {
            m_wait->start();
            return;
        }
        if (windowShare >= kWindowShare) {
            m_covered = {};
            finishRound({});
            return;
        }
    }
    // A compositor that draws nothing behind a full-screen window shows black through it: the
    // overlay goes for a moment, and the desktop is read without it.
    if (!clear.isEmpty() && !m_overlayHidden && nearlyAllBlack(shown, clear)
        && !nearlyAllBlack(m_snapshot->bitmap(), clear)) {
        qCDebug(lcMirrorStepAside) << "the compositor shows black behind the overlay; it goes for the read";
        m_blackBehind = true;
        hideOverlay();
        m_wait->start();
        return;
    }
    for (const QRect& rect : clear)
        m_snapshot->patch(rect.topLeft(), shown.copy(rect));
    m_covered -= clear;
    qCDebug(lcMirrorStepAside) << "the desktop under the window was read again in" << m_clock.elapsed() << "ms,"
                               << m_tries + 1 << "reads, through" << m_backend->name()
                               << (m_overlayHidden ? "with the overlay hidden" : "through the overlay");
    finishRound(clear);
}

// The share of the pixels of area where a read shows what was there before: the window's picture
// as the snapshot holds it, or the window as it looks now (the compositor has not shown it
// see-through yet).
qreal MirrorStepAside::windowShown(const QImage& shown, const QRegion& area)
{
    const QImage live = frontPicture().convertToFormat(QImage::Format_RGB32);
    qint64 pixels = 0;
    qint64 same = 0;
    for (const QRect& rect : area) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QPoint inLook = QPoint(x, y) - m_lookAt;
                const QRgb pixel = line[x] & 0xffffff;
                ++pixels;
                if (!m_look.rect().contains(inLook))
                    continue;
                same += (m_look.pixel(inLook) & 0xffffff) == pixel
                        || (live.rect().contains(inLook) && (live.pixel(inLook) & 0xffffff) == pixel);
            }
        }
    }
    return pixels > 0 ? qreal(same) / qreal(pixels) : 0;
}

void MirrorStepAside::hideOverlay()
{
    m_overlayHidden = true;
    m_hidOverlay = true;
    m_overlay->hide();
}

void MirrorStepAside::showPointer()
{
    if (std::exchange(m_pointerHidden, false))
        QGuiApplication::restoreOverrideCursor();
}

void MirrorStepAside::finishRound(QRegion region)
{
    m_wait->stop();
    showPointer();
    m_phase = Phase::Idle;
    m_hole = {};
    m_spoiled = {};
    if (m_holeWidget)
        static_cast<SeeThroughArea*>(m_holeWidget.data())->setArea({});
    if (m_overlay)
        m_overlay->Picture1->update();
    // The pick learns first, while an overlay hidden for the read is still hidden: a take that
    // waited for these pixels ends the pick, and that overlay then stays hidden rather than
    // coming back only to go at once (see frmScreen::showAgain).
    Q_EMIT settled(region);
    if (m_active && m_phase == Phase::Idle && m_overlay && std::exchange(m_overlayHidden, false))
        m_overlay->showAgain();
}

// The window's own controls are drawn fully see-through, and it fills no background; the
// compositor then shows what lies under it. Only a translucent window can be seen through.
void MirrorStepAside::setSeeThrough(bool on)
{
    if (!on) {
        for (const QPointer<QGraphicsEffect>& effect : m_effects) {
            if (effect) {
                auto* widget = qobject_cast<QWidget*>(effect->parent());
                if (widget && widget->graphicsEffect() == effect)
                    widget->setGraphicsEffect(nullptr);
            }
        }
        if (!m_effects.empty() && m_front)
            m_front->setAutoFillBackground(m_filledBackground);
        m_effects.clear();
        return;
    }
    if (!m_effects.empty() || !m_front || !m_front->testAttribute(Qt::WA_TranslucentBackground))
        return;
    // Each widget of the window is drawn through an effect of its own: a widget that repaints on
    // its own is drawn through its own effect only.
    for (QWidget* widget : m_front->findChildren<QWidget*>()) {
        if (widget->isWindow() || widget->window() != m_front || widget->graphicsEffect())
            continue;
        auto* effect = new QGraphicsOpacityEffect(widget);
        effect->setOpacity(0);
        widget->setGraphicsEffect(effect);
        m_effects.emplace_back(effect);
    }
    m_filledBackground = m_front->autoFillBackground();
    m_front->setAutoFillBackground(false);
    // Painted whole at once, so that the compositor has all of it see-through for the read.
    m_front->repaint();
}

} // namespace tintwell
