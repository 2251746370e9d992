#include "screenpick/snapshotsurface.h"

#include "surface/picturesurface.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace tintwell {

namespace {

constexpr double kEdgeTolerance = 1.0 / 1024;

int devicePixel(double logical, double ratio)
{
    const double pixel = std::floor(logical * ratio + kEdgeTolerance);
    // Far outside any screen; kept in range so that the conversion stays defined.
    constexpr double kLowest = std::numeric_limits<int>::min();
    constexpr double kHighest = std::numeric_limits<int>::max();
    if (std::isnan(pixel))
        return std::numeric_limits<int>::min();
    return static_cast<int>(std::clamp(pixel, kLowest, kHighest));
}

} // namespace

QPoint snapshotPixelAt(QPointF logical, qreal ratio)
{
    return QPoint(devicePixel(logical.x(), ratio), devicePixel(logical.y(), ratio));
}

SnapshotSurface::SnapshotSurface(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true); // every move previews, with or without a button held
}

void SnapshotSurface::setPicture(ScreenAPI::Picture picture) { setSnapshot(SharedSnapshot(std::move(picture))); }

void SnapshotSurface::setSnapshot(SharedSnapshot snapshot, QPoint origin, qreal ratio)
{
    m_picture = std::move(snapshot);
    m_origin = origin;
    m_ratio = ratio;
    update();
}

qreal SnapshotSurface::ratio() const
{
    if (m_ratio > 0)
        return m_ratio;
    return m_picture ? m_picture->devicePixelRatio() : devicePixelRatioF();
}

QPoint SnapshotSurface::pixelAt(QPointF logical) const { return m_origin + snapshotPixelAt(logical, ratio()); }

QRegion SnapshotSurface::snapshotArea(const QRegion& logical) const
{
    const qreal scale = ratio();
    QRegion pixels;
    for (const QRect& rect : logical)
        pixels +=
            QRectF(QPointF(m_origin) + QPointF(rect.topLeft()) * scale, QSizeF(rect.size()) * scale).toAlignedRect();
    return pixels;
}

QRegion SnapshotSurface::logicalArea(const QRegion& pixels) const
{
    const qreal scale = ratio();
    QRegion logical;
    for (const QRect& rect : pixels)
        logical += QRectF(QPointF(rect.topLeft() - m_origin) / scale, QSizeF(rect.size()) / scale).toAlignedRect();
    return logical;
}

ColorValue SnapshotSurface::Point(double x, double y) const
{
    const QPointF logical(x / kTwipsPerPixel, y / kTwipsPerPixel);
    if (!(logical.x() >= 0 && logical.y() >= 0 && logical.x() < width() && logical.y() < height()))
        return kNoColor;
    if (!m_picture)
        return kNoColor;
    const QImage& bitmap = m_picture->bitmap();
    const QPoint pixel = pixelAt(logical);
    if (!bitmap.rect().contains(pixel))
        return kBlack;
    return fromRgb(bitmap.pixel(pixel));
}

void SnapshotSurface::setShownByWindowSystem(bool shown)
{
    if (m_shownByWindowSystem == shown)
        return;
    m_shownByWindowSystem = shown;
    update();
}

void SnapshotSurface::paintEvent(QPaintEvent* event)
{
    // The window system draws the picture here itself, without a copy of it through this program.
    if (m_shownByWindowSystem && m_picture)
        return;
    QPainter painter(this);
    QRegion uncovered(event->rect());
    QRect shown;
    if (m_picture) {
        // The part of the bitmap from the origin on, in device pixels; only the logical pixels it
        // covers whole are left unfilled, a partly covered edge is filled first and drawn over.
        const QImage& bitmap = m_picture->bitmap();
        shown = bitmap.rect() & QRect(m_origin, bitmap.size());
        uncovered -= QRect(0, 0, static_cast<int>(shown.width() / ratio()), static_cast<int>(shown.height() / ratio()));
    }
    for (const QRect& rest : uncovered)
        painter.fillRect(rest, Qt::black);
    // Drawn at the screen's device pixel ratio, so from the top-left one bitmap pixel lands on
    // one device pixel, unscaled.
    if (m_picture && !shown.isEmpty())
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(shown.size()) / ratio()), m_picture->bitmap(), shown);
}

MouseArgs SnapshotSurface::argsOf(const QMouseEvent& event) const
{
    MouseArgs args = toMouseArgs(event, QPointF(0, 0), kTwipsPerPixel);
    // The positions handed on to a widget are rounded to whole device-independent pixels, which
    // on a scaled screen can be the neighbouring device pixel; the position in the window keeps
    // the fraction that tells the device pixel under the pointer.
    const QPointF at = event.scenePosition() - mapTo(window(), QPointF(0, 0));
    args.x = at.x() * kTwipsPerPixel;
    args.y = at.y() * kTwipsPerPixel;
    return args;
}

void SnapshotSurface::mousePressEvent(QMouseEvent* event) { Q_EMIT mouseDown(argsOf(*event)); }

void SnapshotSurface::mouseMoveEvent(QMouseEvent* event) { Q_EMIT mouseMove(argsOf(*event)); }

void SnapshotSurface::mouseReleaseEvent(QMouseEvent* event) { Q_EMIT mouseUp(argsOf(*event)); }

void SnapshotSurface::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a quick double click is a press like any other.
    Q_EMIT mouseDown(argsOf(*event));
}

} // namespace tintwell
