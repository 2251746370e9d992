#include "screenpick/frontmirror.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

namespace tintwell {

namespace {

// The row of look with the most changes from one pixel to the next: the one least likely to
// match anywhere but at the window's own place.
int busiestRow(const QImage& look)
{
    int best = 0;
    int bestChanges = -1;
    for (int y = 0; y < look.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(look.constScanLine(y));
        int changes = 0;
        for (int x = 1; x < look.width(); ++x)
            changes += row[x] != row[x - 1];
        if (changes > bestChanges) {
            best = y;
            bestChanges = changes;
        }
    }
    return best;
}

bool rowsMatch(const QImage& screen, const QImage& look, QPoint place, int lookRow)
{
    return std::memcmp(screen.constScanLine(place.y() + lookRow) + std::size_t(place.x()) * 4,
                       look.constScanLine(lookRow), std::size_t(look.width()) * 4)
           == 0;
}

// At least three quarters of look's rows show at place.
bool mostRowsMatch(const QImage& screen, const QImage& look, QPoint place)
{
    int matching = 0;
    for (int y = 0; y < look.height(); ++y)
        matching += rowsMatch(screen, look, place, y);
    return matching * 4 >= look.height() * 3;
}

} // namespace

std::optional<QPoint> findPicture(const QImage& screenPicture, const QImage& lookPicture)
{
    if (screenPicture.isNull() || lookPicture.isNull() || lookPicture.width() > screenPicture.width()
        || lookPicture.height() > screenPicture.height())
        return std::nullopt;
    // Compared as 32-bit pixels with the unused byte set, as the screen's pictures come.
    const QImage screen = screenPicture.convertToFormat(QImage::Format_RGB32);
    const QImage look = lookPicture.convertToFormat(QImage::Format_RGB32);
    const int probe = busiestRow(look);
    const auto* probeRow = reinterpret_cast<const QRgb*>(look.constScanLine(probe));
    // The probe row is looked for on every row of the screen where it could lie; each place where
    // it shows whole is checked for the rest of the window.
    for (int y = probe; y <= screen.height() - look.height() + probe; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x = 0; x <= screen.width() - look.width(); ++x) {
            if (row[x] != probeRow[0])
                continue;
            const QPoint place(x, y - probe);
            if (rowsMatch(screen, look, place, probe) && mostRowsMatch(screen, look, place))
                return place;
        }
    }
    return std::nullopt;
}

FrontMirror::FrontMirror(QWidget* overlay) : QWidget(overlay)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
}

void FrontMirror::showPicture(const QImage& picture, QPoint place)
{
    m_picture = picture;
    setGeometry(QRect(place, picture.deviceIndependentSize().toSize()));
    show();
    update();
}

void FrontMirror::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_picture);
}

} // namespace tintwell
