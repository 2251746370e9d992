#include "screenpick/magnifier.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <vector>

namespace tintwell {

namespace {

constexpr int kOffset = 24;        // device-independent pixels between the pointer and the magnifier
constexpr int kReadoutHeight = 22; // device-independent pixels
constexpr int kCoverGap = 8;       // device-independent pixels kept between the magnifier and a window over it
const QColor kGridColour(96, 96, 96);
const QColor kReadoutBack(32, 32, 32);

} // namespace

QRect MagnifierLayout::cellInside(int column, int row) const
{
    return QRect(column * cell + 1, row * cell + 1, cell - 1, cell - 1);
}

int magnifierCellsAt(int zoom, int sample)
{
    const int across = kMagnifierCells * kMagnifierZoom / std::max(1, zoom);
    return std::max(across | 1, sample + 2);
}

QRgb sampleMean(const QImage& snapshot, QPoint centre, int sample)
{
    const QRect square =
        QRect(centre - QPoint(sample / 2, sample / 2), QSize(sample, sample)).intersected(snapshot.rect());
    if (square.isEmpty())
        return qRgb(0, 0, 0);
    if (square.width() == 1 && square.height() == 1)
        return 0xff000000 | snapshot.pixel(square.topLeft());
    long red = 0;
    long green = 0;
    long blue = 0;
    for (int y = square.top(); y <= square.bottom(); ++y) {
        for (int x = square.left(); x <= square.right(); ++x) {
            const QRgb pixel = snapshot.pixel(x, y);
            red += qRed(pixel);
            green += qGreen(pixel);
            blue += qBlue(pixel);
        }
    }
    const long count = long(square.width()) * square.height();
    const auto rounded = [count](long sum) { return static_cast<int>((sum + count / 2) / count); };
    return qRgb(rounded(red), rounded(green), rounded(blue));
}

MagnifierLayout magnifierLayoutAt(qreal ratio, int zoom, int sample)
{
    MagnifierLayout layout;
    layout.cells = magnifierCellsAt(zoom, sample);
    layout.cell = std::max(2, static_cast<int>(std::lround(zoom * ratio)));
    layout.grid = layout.cells * layout.cell + 1;
    layout.readout = std::max(1, static_cast<int>(std::lround(kReadoutHeight * ratio)));
    return layout;
}

QImage renderMagnifier(const QImage& snapshot, QPoint centre, qreal ratio, int zoom, int sample)
{
    const MagnifierLayout layout = magnifierLayoutAt(ratio, zoom, sample);
    QImage picture(layout.size(), QImage::Format_RGB32);
    picture.fill(kGridColour);
    const int cells = layout.cells;
    const int half = cells / 2;
    const QRect bounds = snapshot.rect();
    const QRgb taken = sampleMean(snapshot, centre, sample);
    // The cells are written straight into the lines of the picture: a painter's fill per cell
    // costs more than the whole picture's pixels.
    std::vector<QRgb> colours(static_cast<std::size_t>(cells));
    for (int row = 0; row < cells; ++row) {
        for (int column = 0; column < cells; ++column) {
            const QPoint pixel = centre + QPoint(column - half, row - half);
            colours[column] = 0xff000000 | (bounds.contains(pixel) ? snapshot.pixel(pixel) : qRgb(0, 0, 0));
        }
        const QRect line = layout.cellInside(0, row);
        for (int y = line.top(); y <= line.bottom(); ++y) {
            auto* pixels = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int column = 0; column < cells; ++column) {
                const QRect cell = layout.cellInside(column, row);
                std::fill(pixels + cell.left(), pixels + cell.right() + 1, colours[column]);
            }
        }
    }
    {
        QPainter painter(&picture);
        // The pixels to be taken: a white ring on the grid line around them inside a black one, so
        // that it shows on any colour; the cells keep the pixels' colours.
        const int first = half - sample / 2;
        const int last = half + sample / 2;
        const QRect ring = layout.cellInside(first, first).united(layout.cellInside(last, last)).adjusted(-1, -1, 0, 0);
        painter.setPen(Qt::black);
        painter.drawRect(ring.adjusted(-1, -1, 1, 1));
        painter.setPen(Qt::white);
        painter.drawRect(ring);

        // The readout: a swatch and the hex form.
        const QRect strip(0, layout.grid, layout.grid, layout.readout);
        painter.fillRect(strip, kReadoutBack);
        const int margin = std::max(1, layout.readout / 6);
        const QRect swatch(margin, layout.grid + margin, layout.readout - 2 * margin, layout.readout - 2 * margin);
        painter.fillRect(swatch, QColor::fromRgb(taken));
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setPixelSize(std::max(6, static_cast<int>(layout.readout * 0.6)));
        font.setBold(true);
        painter.setFont(font);
        const QString hex = QStringLiteral("#%1%2%3")
                                .arg(qRed(taken), 2, 16, QLatin1Char('0'))
                                .arg(qGreen(taken), 2, 16, QLatin1Char('0'))
                                .arg(qBlue(taken), 2, 16, QLatin1Char('0'))
                                .toUpper();
        painter.drawText(strip.adjusted(swatch.right() + 2 * margin, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, hex);
    }
    picture.setDevicePixelRatio(ratio);
    return picture;
}

QPoint magnifierPlace(QPointF pointer, QSizeF size, const QRect& area, qreal ratio, const QRect& covered)
{
    // Along one axis: after the pointer (right or below) or before it, flipped where it would
    // leave the area, and kept whole inside it.
    const auto along = [](double at, double extent, int low, int high, bool after) {
        double place = after ? at + kOffset : at - kOffset - extent;
        if (after && place + extent > high)
            place = at - kOffset - extent; // flipped to the other side of the pointer
        else if (!after && place < low)
            place = at + kOffset;
        return std::clamp(place, double(low), std::max(double(low), high - extent));
    };
    const auto inside = [](double place, double extent, int low, int high) {
        return std::clamp(place, double(low), std::max(double(low), high - extent));
    };
    const int left = area.left();
    const int right = area.right() + 1;
    const int top = area.top();
    const int bottom = area.bottom() + 1;
    QPointF chosen(along(pointer.x(), size.width(), left, right, true),
                   along(pointer.y(), size.height(), top, bottom, true));
    if (!covered.isEmpty()) {
        // Kept a few pixels off the covered rectangle: the snapping to whole device pixels below
        // may move the place by up to a pixel or two towards it.
        const QRectF avoid = QRectF(covered).adjusted(-kCoverGap, -kCoverGap, kCoverGap, kCoverGap);
        const auto clear = [&](QPointF place) {
            const QRectF shown(place, size);
            return !shown.intersects(avoid) && !shown.contains(pointer);
        };
        const double besideLeft = inside(avoid.left() - size.width(), size.width(), left, right);
        const double besideRight = inside(avoid.right(), size.width(), left, right);
        const double besideTop = inside(avoid.top() - size.height(), size.height(), top, bottom);
        const double besideBottom = inside(avoid.bottom(), size.height(), top, bottom);
        const double alongX = along(pointer.x(), size.width(), left, right, true);
        const double alongY = along(pointer.y(), size.height(), top, bottom, true);
        const QPointF candidates[] = {
            chosen,
            {along(pointer.x(), size.width(), left, right, false), alongY},
            {alongX, along(pointer.y(), size.height(), top, bottom, false)},
            {along(pointer.x(), size.width(), left, right, false),
             along(pointer.y(), size.height(), top, bottom, false)},
            {besideLeft, alongY},
            {besideRight, alongY},
            {alongX, besideTop},
            {alongX, besideBottom},
            {besideLeft, besideTop},
            {besideRight, besideTop},
            {besideLeft, besideBottom},
            {besideRight, besideBottom},
        };
        const auto found = std::find_if(std::begin(candidates), std::end(candidates), clear);
        if (found != std::end(candidates))
            chosen = *found;
    }
    // Whole device pixels, so that every enlarged pixel lands on the screen unscaled: at 1.5 a
    // device-independent position is whole in device pixels when it is even.
    const auto whole = [ratio](double logical) {
        int step = 1;
        while (step < 8 && std::abs(step * ratio - std::round(step * ratio)) > 1e-6)
            ++step;
        return static_cast<int>(std::floor(logical / step)) * step;
    };
    return QPoint(whole(chosen.x()), whole(chosen.y()));
}

Magnifier::Magnifier(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Not marked opaque although it paints every pixel: an opaque child that moves is first
    // copied to its new place in the window's buffer (on the X server too), a copy that a
    // magnifier redrawn at every move only pays for.
    hide();
}

void Magnifier::showPicture(QImage picture, QPoint place)
{
    m_picture = std::move(picture);
    ++m_picturesShown;
    const QSizeF size = m_picture.deviceIndependentSize();
    m_place =
        QRect(place, QSize(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))));
    if (m_shownByWindowSystem) {
        // Whole device pixels from the overlay's corner (magnifierPlace sees to that).
        const QPoint device = (QPointF(place) * m_picture.devicePixelRatio()).toPoint();
        if (m_pane.show(window()->windowHandle(), m_picture, device))
            return;
        m_shownByWindowSystem = false;
    }
    setGeometry(m_place);
    update();
    show();
}

void Magnifier::hidePicture()
{
    m_pane.hide();
    hide();
}

void Magnifier::setShownByWindowSystem(bool shown)
{
    if (m_shownByWindowSystem == shown)
        return;
    hidePicture();
    m_shownByWindowSystem = shown;
}

void Magnifier::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The picture's size in device-independent pixels need not be whole; the rest is grid.
    painter.fillRect(rect(), kGridColour);
    painter.drawImage(QPointF(0, 0), m_picture);
}

} // namespace tintwell
