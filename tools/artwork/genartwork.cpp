// Draws Tintwell's artwork into a resources folder: the frame bitmap and the three close glyphs of
// the skin, the hand pointer over the close glyph, and the application icon at 16 and 32 pixels
// (the program's own) and at 48 to 256 pixels (for the desktop). Everything is computed here, so
// running the program again gives the same files.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// The frame bitmap.
constexpr int kDotsPerMetre = 3780; // 96 dpi: 15 twips to a pixel

constexpr int kFrameWidth = 255;
constexpr int kFrameHeight = 159;
constexpr int kTitleFirstRow = 1;
constexpr int kTitleLastRow = 24;
constexpr int kSeparatorRow = 25;
constexpr int kInteriorFirstRow = 29;
constexpr int kBottomFirstRow = kFrameHeight - 5; // four blue rows, then the outline
constexpr int kTabLeft = 209;
constexpr int kTabRight = 246; // inclusive
constexpr int kTabBottom = 19; // inclusive
constexpr double kTabRadius = 4.5;

// The close glyph and where it lands on the tab when the frame is painted: its top row is the
// tab's row 7 (100 twips down, rounded to whole pixels).
constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 9;
constexpr int kGlyphTabRow = 7;

constexpr QRgb kOutline = qRgb(0x6E, 0x86, 0xA9);   // grey-blue
constexpr QRgb kHighlight = qRgb(0xF7, 0xFA, 0xFE); // the light column inside the outline
constexpr QRgb kBorderDark = qRgb(0x3F, 0x78, 0xC6);
constexpr QRgb kBorderMid = qRgb(0x5A, 0x8E, 0xD4);
constexpr QRgb kBorderSoft = qRgb(0x4B, 0x83, 0xCD);
constexpr QRgb kBorderLight = qRgb(0x86, 0xAF, 0xE3);
constexpr QRgb kSeparator = qRgb(0x3F, 0x78, 0xC6);
constexpr QRgb kUnderSeparator1 = qRgb(0xBC, 0xD4, 0xF2);
constexpr QRgb kUnderSeparator2 = qRgb(0xD6, 0xE6, 0xF9);
constexpr QRgb kRow28 = qRgb(0x5A, 0x8E, 0xD4);
// One step off the client area's colour (235, 246, 255): no seam shows where the two meet, and the
// two stay apart for anyone checking which one a pixel shows.
constexpr QRgb kInterior = qRgb(0xEC, 0xF6, 0xFF);
constexpr QRgb kTabEdge = qRgb(0x2B, 0x5C, 0xA6);

QRgb mix(QRgb a, QRgb b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    const auto channel = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return qRgb(channel(qRed(a), qRed(b)), channel(qGreen(a), qGreen(b)), channel(qBlue(a), qBlue(b)));
}

// The title band: near white at the top, easing into light blue at its lower edge.
QRgb titleColour(int row)
{
    const double t = double(row - kTitleFirstRow) / (kTitleLastRow - kTitleFirstRow);
    return mix(qRgb(0xFD, 0xFE, 0xFF), qRgb(0xC6, 0xDA, 0xF3), std::pow(t, 1.35));
}

// The tab's body, shaded from top to bottom: a lighter upper half over a deeper lower one.
QRgb tabColour(int row)
{
    constexpr int kMid = 9;
    if (row <= kMid) {
        const double t = double(row - 1) / (kMid - 1);
        return mix(qRgb(0x93, 0xBE, 0xF2), qRgb(0x66, 0x9C, 0xE2), t);
    }
    const double t = double(row - (kMid + 1)) / (kTabBottom - 1 - (kMid + 1));
    return mix(qRgb(0x4C, 0x86, 0xD4), qRgb(0x34, 0x6F, 0xC2), t);
}

// The tab: its top row on the frame's top edge, rounded lower corners.
bool insideTab(double x, double y, double inset)
{
    const double left = kTabLeft + inset;
    const double right = kTabRight + 1 - inset;
    const double top = inset;
    const double bottom = kTabBottom + 1 - inset;
    if (x < left || x >= right || y < top || y >= bottom)
        return false;
    const double radius = kTabRadius - inset;
    const double cornerY = bottom - radius;
    if (y <= cornerY)
        return true;
    const double cornerX = x < left + radius ? left + radius : (x > right - radius ? right - radius : x);
    return std::hypot(x - cornerX, y - cornerY) <= radius;
}

double tabCoverage(int px, int py, double inset)
{
    constexpr int kSamples = 8;
    int inside = 0;
    for (int j = 0; j < kSamples; ++j) {
        for (int i = 0; i < kSamples; ++i) {
            if (insideTab(px + (i + 0.5) / kSamples, py + (j + 0.5) / kSamples, inset))
                ++inside;
        }
    }
    return double(inside) / (kSamples * kSamples);
}

QImage frameArtwork()
{
    QImage art(kFrameWidth, kFrameHeight, QImage::Format_RGB32);
    art.setDotsPerMeterX(kDotsPerMetre);
    art.setDotsPerMeterY(kDotsPerMetre);
    const int right = kFrameWidth - 1;
    const int bottom = kFrameHeight - 1;
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            QRgb c = kInterior;
            if (y >= kTitleFirstRow && y <= kTitleLastRow)
                c = titleColour(y);
            else if (y == kSeparatorRow)
                c = kSeparator;
            else if (y == kSeparatorRow + 1)
                c = kUnderSeparator1;
            else if (y == kSeparatorRow + 2)
                c = kUnderSeparator2;
            else if (y == kInteriorFirstRow - 1)
                c = kRow28;
            // The borders round the client area: from the separator down, two blue columns at
            // either side (the inner one lighter) and four blue rows at the bottom, darkening
            // towards the edge.
            if (y >= kSeparatorRow && y < bottom) {
                if (x == 2 || x == right - 2)
                    c = kBorderDark;
                else if (x == 3 || x == right - 3)
                    c = kBorderLight;
            }
            if (y >= kBottomFirstRow && y < bottom && x >= 2 && x <= right - 2) {
                static constexpr std::array<QRgb, 4> kBottomRows{kBorderLight, kBorderMid, kBorderSoft, kBorderDark};
                const QRgb rowColour = kBottomRows[y - kBottomFirstRow];
                // The side columns keep their colour where they meet the bottom rows, so the
                // border turns the corner without a seam.
                if (!((x == 3 || x == right - 3) && y == kBottomFirstRow))
                    c = (x == 2 || x == right - 2) ? kBorderDark : rowColour;
            }
            if (x == 1 || x == right - 1)
                c = kHighlight;
            if (x == 0 || x == right || y == 0 || y == bottom)
                c = kOutline;
            art.setPixel(x, y, c);
        }
    }
    // The top-right corner piece is painted 20 twips narrower than it is taken from the artwork:
    // that drops one column in the title band and the last column, and shows the artwork's
    // columns 251 to 253 one pixel further left than the right border below it, which is
    // painted one to one. So in the rows of that piece the right border is drawn one column
    // further out and the title band reaches up to the outline: on the window the edges then
    // run straight.
    for (int y = 1; y < kInteriorFirstRow; ++y) {
        // Row 28 lies under the client area there, as it does further left.
        const QRgb inner = y <= kTitleLastRow           ? titleColour(y)
                           : y == kInteriorFirstRow - 1 ? kInterior
                                                        : art.pixel(right - 5, y);
        art.setPixel(right - 1, y, y <= kTitleLastRow ? inner : kBorderDark);
        art.setPixel(right - 2, y, y <= kTitleLastRow ? inner : kBorderLight);
        art.setPixel(right - 3, y, inner);
    }

    // The outline follows the window's rounded corners, which leave out the corner pixel and its
    // two neighbours on the edges: the pixel diagonally inside each corner completes the outline.
    // (At the top right the window shows the right border's column there instead.)
    for (const auto& [x, y] : {std::pair(1, 1), std::pair(1, bottom - 1), std::pair(right - 1, bottom - 1)})
        art.setPixel(x, y, kOutline);

    // The tab, antialiased against whatever lies under it.
    for (int y = 0; y <= kTabBottom; ++y) {
        for (int x = kTabLeft; x <= kTabRight; ++x) {
            const double outer = tabCoverage(x, y, 0.0);
            if (outer <= 0.0)
                continue;
            const double inner = y == 0 ? 0.0 : tabCoverage(x, y, 1.0);
            const QRgb under = art.pixel(x, y);
            const QRgb edged = mix(under, kTabEdge, outer);
            art.setPixel(x, y, inner > 0.0 ? mix(edged, tabColour(y), inner / outer) : edged);
        }
    }
    return art;
}

// The X: seven by seven pixels with strokes two pixels thick, in the glyph's top seven rows and
// right seven columns, which centres it on the tab as the frame places it.
QImage closeGlyph(QRgb ink)
{
    static constexpr std::array<const char*, 7> kX{
        "##...##", ".##.##.", "..###..", "...#...", "..###..", ".##.##.", "##...##",
    };
    QImage glyph(kGlyphWidth, kGlyphHeight, QImage::Format_RGB32);
    glyph.setDotsPerMeterX(kDotsPerMetre);
    glyph.setDotsPerMeterY(kDotsPerMetre);
    for (int y = 0; y < kGlyphHeight; ++y) {
        for (int x = 0; x < kGlyphWidth; ++x)
            glyph.setPixel(x, y, tabColour(kGlyphTabRow + y));
    }
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 7; ++x) {
            if (kX[y][x] == '#')
                glyph.setPixel(x + 1, y, ink);
        }
    }
    return glyph;
}

// A pointing hand, black outline and white fill, its fingertip at (5, 0).
QImage handCursor()
{
    static constexpr std::array<const char*, 19> kHand{
        ".....##..........", "....#oo#.........", "....#oo#.........", "....#oo#.........", "....#oo#.........",
        "....#oo###.......", "....#oo#oo###....", "....#oo#oo#oo###.", ".##.#oo#oo#oo#oo#", "#oo##ooooooooooo#",
        "#ooo#ooooooooooo#", ".#oooooooooooooo#", "..#ooooooooooooo#", "..#oooooooooooo#.", "...#ooooooooooo#.",
        "...#oooooooooo#..", "....#ooooooooo#..", "....#ooooooooo#..", "....###########..",
    };
    QImage hand(32, 32, QImage::Format_ARGB32);
    hand.fill(Qt::transparent);
    for (int y = 0; y < static_cast<int>(kHand.size()); ++y) {
        for (int x = 0; kHand[y][x] != '\0'; ++x) {
            if (kHand[y][x] == '#')
                hand.setPixel(x, y, qRgba(0, 0, 0, 255));
            else if (kHand[y][x] == 'o')
                hand.setPixel(x, y, qRgba(255, 255, 255, 255));
        }
    }
    return hand;
}

// The icon: an eyedropper over four colour swatches, a colour drawn up into its glass. Drawn
// eight times larger and scaled down, so that edges are smooth at every size.
QImage applicationIcon(int size)
{
    constexpr int kOversample = 8;
    const bool small = size <= 16;
    QImage big(size * kOversample, size * kOversample, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::transparent);
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kOversample, kOversample);

    // The swatches, on whole pixels of the final icon so that their edges stay crisp.
    const QColor red(0xF2, 0x5F, 0x5C);
    const QColor amber(0xFF, 0xB8, 0x30);
    const QColor green(0x3C, 0xB3, 0x71);
    const QColor blue(0x3F, 0x88, 0xF2);
    // From 32 pixels up the layout grows with the size, kept on whole pixels; at 16 it has its
    // own, so that each swatch keeps a clear gap.
    const double unit = size / 32.0;
    const double left = small ? 1 : std::round(2 * unit);
    const double gap = small ? 2 : std::round(2 * unit);
    const double cell = small ? 6 : std::floor((size - 2 * left - gap) / 2);
    const double top = left;
    const std::array<std::pair<QRectF, QColor>, 4> swatches{{
        {QRectF(left, top, cell, cell), red},
        {QRectF(left + cell + gap, top, cell, cell), amber},
        {QRectF(left, top + cell + gap, cell, cell), green},
        {QRectF(left + cell + gap, top + cell + gap, cell, cell), blue},
    }};
    const double radius = small ? 1.2 : 2.5 * unit;
    for (const auto& [rect, colour] : swatches) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour.darker(small ? 115 : 135));
        p.drawRoundedRect(rect, radius, radius);
        const double edge = small ? 0.5 : std::max(1.0, std::round(unit));
        QLinearGradient shade(rect.topLeft(), rect.bottomLeft());
        shade.setColorAt(0.0, colour.lighter(115));
        shade.setColorAt(1.0, colour);
        p.setBrush(shade);
        p.drawRoundedRect(rect.adjusted(edge, edge, -edge, -edge), radius - edge * 0.6, radius - edge * 0.6);
    }

    // The eyedropper, laid out on a 32-pixel grid along its axis (u, from the bulb towards the
    // tip) and across it (v).
    const QColor ink(0x25, 0x31, 0x43);
    const QColor bulb(0x3A, 0x4A, 0x60);
    const QColor collar(0x70, 0x80, 0x96);
    const QColor glass(0xF5, 0xF9, 0xFD);
    const QColor liquid(0x7B, 0x4F, 0xE0);
    p.save();
    p.scale(unit, unit);
    p.translate(27.4, 4.6);
    p.rotate(135.0);
    QPainterPath bulbPath;
    bulbPath.addRoundedRect(QRectF(-3.6, -3.2, 8.0, 6.4), 3.2, 3.2);
    QPainterPath collarPath;
    collarPath.addRoundedRect(QRectF(4.0, -4.0, 2.4, 8.0), 1.0, 1.0);
    QPainterPath tubePath;
    tubePath.addRect(QRectF(6.4, -2.1, 14.6, 4.2));
    QPainterPath tipPath;
    tipPath.moveTo(21.0, -2.1);
    tipPath.lineTo(26.6, -0.6);
    tipPath.quadTo(27.4, 0.0, 26.6, 0.6);
    tipPath.lineTo(21.0, 2.1);
    tipPath.closeSubpath();
    const QPainterPath body = tubePath.united(tipPath);
    const QPainterPath whole = bulbPath.united(collarPath).united(body);

    // A white halo keeps the dropper apart from the colours under it.
    const double line = small ? 2.0 : 1.2;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 240), line + (small ? 2.4 : 2.2), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(whole);

    p.setPen(Qt::NoPen);
    p.setBrush(glass);
    p.drawPath(body);
    QPainterPath level;
    level.addRect(QRectF(14.0, -2.1, 14.0, 4.2));
    p.setBrush(liquid);
    p.drawPath(level.intersected(body));
    if (!small) {
        p.setPen(QPen(QColor(255, 255, 255, 210), 0.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(7.6, -1.0), QPointF(12.0, -1.0));
    }
    p.setPen(QPen(ink, line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);
    QLinearGradient rubber(QPointF(0, -3.2), QPointF(0, 3.2));
    rubber.setColorAt(0.0, bulb.lighter(160));
    rubber.setColorAt(0.45, bulb);
    rubber.setColorAt(1.0, bulb.darker(125));
    p.setBrush(rubber);
    p.drawPath(bulbPath);
    p.setBrush(collar);
    p.drawPath(collarPath);
    p.restore();
    p.end();

    return big.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

int colourCount(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    }
    return static_cast<int>(colours.size());
}

bool save(const QImage& image, const QString& path, const char* format)
{
    if (!image.save(path, format)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("wrote %s (%dx%d)\n", qPrintable(path), image.width(), image.height());
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral("skin")) || !out.mkpath(QStringLiteral("icons"))) {
        std::fprintf(stderr, "cannot create the folders under %s\n", argv[1]);
        return 1;
    }

    // The frame bitmap is kept as a 256-colour bitmap: it must need no more than 256 colours, so
    // that the palette holds every one of them exactly.
    const QImage frame = frameArtwork();
    if (colourCount(frame) > 256) {
        std::fprintf(stderr, "the frame uses %d colours, more than 256\n", colourCount(frame));
        return 1;
    }
    const QImage indexed = frame.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    if (indexed.convertToFormat(QImage::Format_RGB32) != frame) {
        std::fprintf(stderr, "the palette does not hold the frame's colours exactly\n");
        return 1;
    }

    bool ok = save(indexed, out.filePath(QStringLiteral("skin/101.bmp")), "BMP");
    ok = save(closeGlyph(qRgb(0x10, 0x3A, 0x86)), out.filePath(QStringLiteral("skin/102.bmp")), "BMP") && ok;
    ok = save(closeGlyph(qRgb(0xFF, 0xFF, 0xFF)), out.filePath(QStringLiteral("skin/103.bmp")), "BMP") && ok;
    ok = save(closeGlyph(qRgb(0x0B, 0x14, 0x30)), out.filePath(QStringLiteral("skin/104.bmp")), "BMP") && ok;
    ok = save(handCursor(), out.filePath(QStringLiteral("skin/cursor101.png")), "PNG") && ok;
    ok = save(applicationIcon(16), out.filePath(QStringLiteral("icons/tintwell-16.png")), "PNG") && ok;
    for (int size : {32, 48, 64, 128, 256})
        ok = save(applicationIcon(size), out.filePath(QStringLiteral("icons/tintwell-%1.png").arg(size)), "PNG") && ok;
    return ok ? 0 : 1;
}
