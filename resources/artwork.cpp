#include "resources/artwork.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>

#include <cmath>

namespace tintwell {

namespace {
constexpr int kSize = 32;
constexpr int kCentre = 16;
constexpr int kRadius = 8;
constexpr int kLineFrom = 5;
constexpr int kLineTo = 27;
} // namespace

QImage crosshairImage()
{
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const QRgb black = qRgb(0, 0, 0);
    const QRgb yellow = qRgb(255, 255, 0);
    // The circle: every pixel whose centre lies within half a pixel of the radius.
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const double distance = std::hypot(x - kCentre, y - kCentre);
            if (std::abs(distance - kRadius) < 0.5)
                image.setPixel(x, y, black);
        }
    }
    for (int t = kLineFrom; t <= kLineTo; ++t) {
        image.setPixel(t, kCentre, yellow);
        image.setPixel(kCentre, t, yellow);
    }
    for (const auto& [dx, dy] : {std::pair(-1, 0), std::pair(1, 0), std::pair(0, -1), std::pair(0, 1)})
        image.setPixel(kCentre + dx, kCentre + dy, black);
    image.setPixel(kCentre, kCentre, qRgba(0, 0, 0, 0));
    return image;
}

QImage compiledPicture(const QString& path)
{
    // Told the format, and told not to guess it, the reader goes straight to the handler Qt holds
    // for it: a reader left to guess asks every image format plugin whether it reads the format
    // too, and loads each one to ask, a few milliseconds before the window can show.
    QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QCursor crosshairCursor()
{
    static const QCursor cursor(QPixmap::fromImage(crosshairImage()), kCentre, kCentre);
    return cursor;
}

} // namespace tintwell
