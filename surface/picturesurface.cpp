#include "surface/picturesurface.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace tintwell {

namespace {

// Images are kept at 96 dpi so that a font's point size gives the same pixels on every screen.
constexpr int kDotsPerMetre = 3780;

// Process-wide, so that no two surfaces ever share a stamp.
std::uint64_t nextContentStamp()
{
    static std::uint64_t last = 0;
    return ++last;
}

// Puts the picture at the image's top-left, clipped to it. An opaque picture of one pixel per
// pixel lands as a plain copy of its rows; any other goes through the painter, which scales it.
void drawPicture(QImage& image, const QImage& picture)
{
    if (picture.format() == image.format() && picture.format() == QImage::Format_RGB32
        && picture.devicePixelRatio() == image.devicePixelRatio()) {
        const int rows = std::min(image.height(), picture.height());
        const std::size_t bytes = sizeof(QRgb) * static_cast<std::size_t>(std::min(image.width(), picture.width()));
        uchar* target = image.bits();
        const uchar* source = picture.constBits();
        for (int y = 0; y < rows; ++y)
            std::memcpy(target + y * image.bytesPerLine(), source + y * picture.bytesPerLine(), bytes);
        return;
    }
    QPainter painter(&image);
    painter.drawImage(0, 0, picture);
}

} // namespace

QRgb toRgb(ColorValue colour) { return qRgb(red(colour), green(colour), blue(colour)); }

ColorValue fromRgb(QRgb pixel) { return rgb(qRed(pixel), qGreen(pixel), qBlue(pixel)); }

PictureSurface::PictureSurface(QWidget* parent, ScaleMode scale, Border border) : QFrame(parent), m_scale(scale)
{
    if (border == Border::Sunken)
        setFrameStyle(QFrame::WinPanel | QFrame::Sunken); // the classic two-pixel sunken edge
    else
        setFrameStyle(QFrame::NoFrame);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resetImage();
}

void PictureSurface::syncImageSize() const
{
    // A hidden widget learns of a new size only when it is shown; the image follows the size at
    // once, so that drawing before the first showing lands where it will be seen.
    if (m_image.size() != contentsRect().size())
        const_cast<PictureSurface*>(this)->adoptSize();
}

void PictureSurface::syncUnlessBatched() const
{
    if (m_batchDepth == 0)
        syncImageSize();
}

void PictureSurface::adoptSize()
{
    const QImage old = m_image;
    resetImage();
    if (!old.isNull() && !m_image.isNull()) {
        QPainter painter(&m_image);
        painter.drawImage(0, 0, old);
        drawn();
    }
}

void PictureSurface::changed()
{
    m_contentStamp = nextContentStamp();
    if (m_batchDepth > 0)
        m_heldWhole = true;
    else
        update();
}

void PictureSurface::changed(const QRect& pixels)
{
    // Only the pixels drawn are repainted: a moved outline costs a few hundred pixels, not the
    // whole surface.
    m_contentStamp = nextContentStamp();
    if (m_batchDepth > 0)
        m_heldPixels |= pixels;
    else
        updatePixels(pixels);
}

void PictureSurface::updatePixels(const QRect& pixels)
{
    if (!pixels.isEmpty())
        update(pixels.translated(contentsRect().topLeft()));
}

void PictureSurface::drawn()
{
    m_pristine = false;
    changed();
}

void PictureSurface::drawn(const QRect& pixels)
{
    m_pristine = false;
    changed(pixels);
}

PictureSurface::UpdateBatch::UpdateBatch(PictureSurface& surface) : m_surface(surface)
{
    m_surface.syncImageSize();
    ++m_surface.m_batchDepth;
}

PictureSurface::UpdateBatch::~UpdateBatch()
{
    if (--m_surface.m_batchDepth > 0)
        return;
    if (m_surface.m_heldWhole)
        m_surface.update();
    else
        m_surface.updatePixels(m_surface.m_heldPixels);
    m_surface.m_heldWhole = false;
    m_surface.m_heldPixels = QRect();
}

double PictureSurface::ScaleWidth() const
{
    syncImageSize();
    return m_image.width() * unitsPerPixel();
}

double PictureSurface::ScaleHeight() const
{
    syncImageSize();
    return m_image.height() * unitsPerPixel();
}

int PictureSurface::toPixel(double units) const { return static_cast<int>(std::lround(units / unitsPerPixel())); }

void PictureSurface::resetImage()
{
    const QSize size = contentsRect().size().expandedTo(QSize(0, 0));
    // An image that holds only what a reset gives it already shows the result: no work, and no
    // repaint of pixels that stay as they are.
    if (m_pristine && m_pristineColour == m_backColor && m_image.size() == size)
        return;
    if (m_image.size() != size) {
        m_image = QImage(size, QImage::Format_RGB32);
        m_image.setDotsPerMeterX(kDotsPerMetre);
        m_image.setDotsPerMeterY(kDotsPerMetre);
    }
    m_image.fill(toRgb(m_backColor));
    if (!m_picture.isNull() && !m_image.isNull())
        drawPicture(m_image, m_picture);
    m_pristine = true;
    m_pristineColour = m_backColor;
    changed();
}

void PictureSurface::setBackColor(ColorValue colour)
{
    m_backColor = colour;
    Cls();
}

void PictureSurface::setPicture(const QImage& picture)
{
    m_picture = picture.convertToFormat(QImage::Format_RGB32);
    m_pristine = false;
    resetImage();
}

void PictureSurface::Cls()
{
    syncImageSize();
    resetImage();
    CurrentX = 0;
    CurrentY = 0;
}

ColorValue PictureSurface::Point(double x, double y) const
{
    syncImageSize();
    const double px = std::floor(x / unitsPerPixel());
    const double py = std::floor(y / unitsPerPixel());
    if (!(px >= 0 && py >= 0 && px < m_image.width() && py < m_image.height()))
        return kNoColor;
    return fromRgb(m_image.pixel(static_cast<int>(px), static_cast<int>(py)));
}

void PictureSurface::Line(double x1, double y1, double x2, double y2) { Line(x1, y1, x2, y2, m_foreColor); }

void PictureSurface::Line(double x1, double y1, double x2, double y2, ColorValue colour)
{
    syncUnlessBatched();
    const int ax = toPixel(x1), ay = toPixel(y1), bx = toPixel(x2), by = toPixel(y2);
    // A line of no length draws nothing, and the image counts as unchanged.
    if (ax == bx && ay == by)
        return;
    drawn(drawLine(m_image, ax, ay, bx, by, toRgb(colour), m_drawMode));
}

void PictureSurface::Box(double x1, double y1, double x2, double y2, ColorValue colour)
{
    syncUnlessBatched();
    const int l = toPixel(x1), t = toPixel(y1), r = toPixel(x2), b = toPixel(y2);
    // A box of no width or height draws nothing, and the image counts as unchanged.
    if (l == r || t == b)
        return;
    drawn(drawBox(m_image, l, t, r, b, toRgb(colour), m_drawMode));
}

void PictureSurface::FilledBox(double x1, double y1, double x2, double y2, ColorValue colour)
{
    syncUnlessBatched();
    drawn(fillBox(m_image, toPixel(x1), toPixel(y1), toPixel(x2), toPixel(y2), toRgb(colour), m_drawMode));
}

void PictureSurface::Print(const QString& text)
{
    syncUnlessBatched();
    if (!m_image.isNull()) {
        QPainter painter(&m_image);
        painter.setFont(m_font);
        painter.setPen(QColor(toRgb(m_foreColor)));
        const QFontMetricsF metrics(m_font, &m_image);
        const QPointF at(CurrentX / unitsPerPixel(), CurrentY / unitsPerPixel() + metrics.ascent());
        painter.drawText(at, text);
        CurrentY += metrics.height() * unitsPerPixel();
    }
    CurrentX = 0;
    drawn();
}

void PictureSurface::Print(int number)
{
    Print(number >= 0 ? QStringLiteral(" %1 ").arg(number) : QStringLiteral("%1 ").arg(number));
}

void PictureSurface::PaintPicture(const QImage& picture, double x, double y, double w, double h, double sx, double sy,
                                  double sw, double sh)
{
    syncUnlessBatched();
    if (picture.isNull() || m_image.isNull())
        return;
    const double k = 1.0 / unitsPerPixel();
    QPainter painter(&m_image);
    painter.drawImage(QRectF(x * k, y * k, w * k, h * k), picture, QRectF(sx * k, sy * k, sw * k, sh * k));
    drawn();
}

void PictureSurface::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // A repaint of drawn pixels only (the usual case) leaves the border alone.
    if (!contentsRect().contains(event->rect()))
        paintBorder(painter);
    const QPoint origin = contentsRect().topLeft();
    const QRegion& region = event->region();
    if (region.rectCount() <= 1 || devicePixelRatioF() != 1.0) {
        painter.drawImage(origin, m_image);
        return;
    }
    // A region of several rectangles (a rounded window's outline cuts its corners into rows)
    // would clip the copy span by span, which Qt spreads over a pool of threads it starts for
    // the purpose; each rectangle on its own is a plain copy of the same pixels.
    for (const QRect& part : region) {
        painter.setClipRect(part);
        painter.drawImage(origin, m_image);
    }
}

void PictureSurface::paintBorder(QPainter& painter)
{
    if (devicePixelRatioF() == 1.0) {
        drawFrame(&painter);
        return;
    }
    // The style draws its lines one device pixel wide at any scale, which leaves part of a wider
    // border unpainted; this widget paints all its pixels, so a translucent window would show the
    // desktop there. The border is drawn at one pixel a pixel and scaled like the picture, so its
    // lines cover it whole.
    QImage border(size(), QImage::Format_RGB32);
    border.fill(palette().color(QPalette::Window));
    {
        QPainter borderPainter(&border);
        drawFrame(&borderPainter);
    }
    painter.save();
    painter.setClipRegion(QRegion(rect()).subtracted(contentsRect()), Qt::IntersectClip);
    painter.drawImage(rect(), border);
    painter.restore();
}

void PictureSurface::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    syncImageSize(); // keeps what was drawn where it still fits
}

MouseArgs PictureSurface::argsOf(const QMouseEvent& event) const
{
    return toMouseArgs(event, QPointF(contentsRect().topLeft()), unitsPerPixel());
}

bool PictureSurface::reportsPressAt(const QPointF& position) const
{
    return m_reportsBorderPresses || contentsRect().contains(position.toPoint());
}

void PictureSurface::mousePressEvent(QMouseEvent* event)
{
    // The border is not part of the surface: a press there is taken and goes nowhere.
    if (!reportsPressAt(event->position()))
        return;
    m_pressedInside = true;
    m_inSecondClick = false;
    Q_EMIT mouseDown(argsOf(*event));
}

void PictureSurface::mouseMoveEvent(QMouseEvent* event) { Q_EMIT mouseMove(argsOf(*event)); }

void PictureSurface::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPressed = m_pressedInside;
    m_pressedInside = false;
    MouseArgs args = argsOf(*event);
    args.secondClick = std::exchange(m_inSecondClick, false);
    Q_EMIT mouseUp(args);
    if (wasPressed && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void PictureSurface::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Every press counts as a press, also the second of a double click, so quick clicks on a
    // palette or a slot are never lost; the handlers see that it is the second click.
    if (!reportsPressAt(event->position()))
        return;
    m_pressedInside = true;
    m_inSecondClick = true;
    Q_EMIT mouseDown(argsOf(*event));
    Q_EMIT doubleClicked();
}

} // namespace tintwell
