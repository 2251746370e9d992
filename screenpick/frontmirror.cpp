#include "screenpick/frontmirror.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <vector>

namespace tintwell {

namespace {

// A pixel of a window that the compositor shows blended with what lies behind it: where the
// window is translucent (its rounded corners, a line its style leaves unpainted) the screen
// cannot show the window's own colour.
bool seeThrough(QRgb pixel) { return qAlpha(pixel) != 255; }

// A window's picture as 32-bit pixels with the unused byte set, as the screen's pictures come,
// and for each row the columns where it is see-through; rows without any are compared whole.
struct Look
{
    QImage pixels;
    std::vector<std::vector<int>> holes;
};

Look lookOf(const QImage& picture)
{
    Look look;
    look.pixels = picture.convertToFormat(QImage::Format_RGB32);
    look.holes.resize(std::size_t(picture.height()));
    if (!picture.hasAlphaChannel())
        return look;
    // A premultiplied pixel keeps its alpha as it is: the window's own pictures are read as they come.
    const QImage alpha = picture.format() == QImage::Format_ARGB32_Premultiplied
                             ? picture
                             : picture.convertToFormat(QImage::Format_ARGB32);
    const int width = alpha.width();
    for (int y = 0; y < alpha.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(alpha.constScanLine(y));
        // Most rows are opaque throughout, which one pass over their alpha tells.
        QRgb all = 0xFFFFFFFFu;
        for (int x = 0; x < width; ++x)
            all &= row[x];
        if (!seeThrough(all))
            continue;
        for (int x = 0; x < width; ++x) {
            if (seeThrough(row[x]))
                look.holes[std::size_t(y)].push_back(x);
        }
    }
    return look;
}

// The row of look with the most changes from one pixel to the next: the one least likely to
// match anywhere but at the window's own place. A row that is see-through throughout is no use.
int busiestRow(const Look& look)
{
    const int width = look.pixels.width();
    int best = 0;
    int bestChanges = -1;
    for (int y = 0; y < look.pixels.height(); ++y) {
        if (int(look.holes[std::size_t(y)].size()) == width)
            continue;
        const auto* row = reinterpret_cast<const QRgb*>(look.pixels.constScanLine(y));
        int changes = 0;
        for (int x = 1; x < width; ++x)
            changes += row[x] != row[x - 1];
        if (changes > bestChanges) {
            best = y;
            bestChanges = changes;
        }
    }
    return best;
}

// A row of look shows at place, all but its see-through pixels.
bool rowsMatch(const QImage& screen, const Look& look, QPoint place, int lookRow)
{
    const auto* shown = reinterpret_cast<const QRgb*>(screen.constScanLine(place.y() + lookRow)) + place.x();
    const auto* own = reinterpret_cast<const QRgb*>(look.pixels.constScanLine(lookRow));
    const std::vector<int>& holes = look.holes[std::size_t(lookRow)];
    // The runs between the holes, each compared whole.
    int from = 0;
    for (std::size_t i = 0; i <= holes.size(); ++i) {
        const int to = i < holes.size() ? holes[i] : look.pixels.width();
        if (to > from && std::memcmp(shown + from, own + from, std::size_t(to - from) * 4) != 0)
            return false;
        from = to + 1;
    }
    return true;
}

// At least three quarters of look's rows show at place.
bool mostRowsMatch(const QImage& screen, const Look& look, QPoint place)
{
    int matching = 0;
    for (int y = 0; y < look.pixels.height(); ++y)
        matching += rowsMatch(screen, look, place, y);
    return matching * 4 >= look.pixels.height() * 3;
}

} // namespace

std::optional<QPoint> findPicture(const QImage& screenPicture, const QImage& lookPicture)
{
    if (screenPicture.isNull() || lookPicture.isNull() || lookPicture.width() > screenPicture.width()
        || lookPicture.height() > screenPicture.height())
        return std::nullopt;
    const QImage screen = screenPicture.convertToFormat(QImage::Format_RGB32);
    const Look look = lookOf(lookPicture);
    const int probe = busiestRow(look);
    // The probe row's first pixel that is not see-through is looked for first.
    const std::vector<int>& probeHoles = look.holes[std::size_t(probe)];
    int first = 0;
    while (first < look.pixels.width() && std::binary_search(probeHoles.begin(), probeHoles.end(), first))
        ++first;
    if (first == look.pixels.width())
        return std::nullopt;
    const QRgb firstPixel = reinterpret_cast<const QRgb*>(look.pixels.constScanLine(probe))[first];
    // The probe row is looked for on every row of the screen where it could lie; each place where
    // it shows whole is checked for the rest of the window.
    for (int y = probe; y <= screen.height() - look.pixels.height() + probe; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x = 0; x <= screen.width() - look.pixels.width(); ++x) {
            if (row[x + first] != firstPixel)
                continue;
            const QPoint place(x, y - probe);
            if (rowsMatch(screen, look, place, probe) && mostRowsMatch(screen, look, place))
                return place;
        }
    }
    return std::nullopt;
}

// A window that fills its background counts as opaque, and its grab() is not cleared first: the
// pixels outside its mask, which it never paints, hold whatever the memory held. Its buffer on
// the screen is cleared to transparent before each paint, which the picture is here too.
QImage windowLook(QWidget& window)
{
    const qreal ratio = window.devicePixelRatioF();
    QImage look((QSizeF(window.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    look.setDevicePixelRatio(ratio);
    look.fill(Qt::transparent);
    window.render(&look);
    return look;
}

FrontMirror::FrontMirror(QWidget* overlay) : QWidget(overlay)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
}

void FrontMirror::showPicture(const QImage& picture, QPoint place, QSize size)
{
    m_picture = picture;
    setGeometry(QRect(place, size.isValid() ? size : picture.deviceIndependentSize().toSize()));
    show();
    update();
}

void FrontMirror::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (size() == m_picture.deviceIndependentSize().toSize()) {
        painter.drawImage(QPoint(0, 0), m_picture);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect()), m_picture);
}

} // namespace tintwell
