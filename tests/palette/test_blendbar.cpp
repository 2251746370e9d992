/*
 * Draws blend bars on a surface and reads the pixels back, comparing them with blendColumnColor or
 * with a blend worked out in the test. From top to bottom the field holds the plain bar in rows 0
 * to 20, the ticks in rows 21 to 25, the ruler in row 26 and the numbers below it. Colours keep
 * red in the low byte, so 0x0000FF is red. Each test draws on a field of its own.
 */
#include "palette/blendbar.h"
#include "surface/picturesurface.h"

#include <QTest>

#include <set>

using namespace tintwell;

namespace {

// The large colour field: 256 x 39 inner pixels.
std::unique_ptr<PictureSurface> makeField()
{
    auto field = std::make_unique<PictureSurface>();
    field->resize(260, 43);
    field->setForeColor(0);
    return field;
}

constexpr int kRuler = 26;
// Ticks stand in columns 25, 51, 77 and so on up to 233, nine in all; the next would be 259, past
// the right edge.
bool isTickColumn(int x) { return x >= 25 && (x - 25) % 26 == 0; }

} // namespace

class TestBlendBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void columns_blendPixelExactly_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("white to black") << 0xFFFFFF << 0;
        QTest::newRow("red to blue") << 0x0000FF << 0xFF0000;
        QTest::newRow("odd channels") << rgb(3, 250, 77) << rgb(201, 9, 128);
    }
    void columns_blendPixelExactly()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        auto field = makeField();
        drawBlendBar(*field, first, second, 1);
        for (int i = 0; i < 256; ++i) {
            int expected = 0;
            for (int shift : {16, 8, 0}) {
                const int c1 = (first >> shift) & 0xFF, c2 = (second >> shift) & 0xFF;
                // Each channel is blended by itself and rounded to the nearest value. In column
                // 100, red to blue gives red 155 and blue 100, so 0x64009B.
                const int c = static_cast<int>(std::lround(((255.0 - i) * c1 + i * c2) / 255.0));
                expected |= c << shift;
            }
            QCOMPARE(blendColumnColor(i, first, second, 1), expected);
            QCOMPARE(field->Point(i, 0), expected);
            QCOMPARE(field->Point(i, 20), expected);
        }
        QCOMPARE(field->Point(0, 0), first);
        QCOMPARE(field->Point(255, 0), second);
    }

    void rulerAndTicks_invertTheBarUnderThem()
    {
        auto field = makeField();
        drawBlendBar(*field, 0x00FF00, 0x0000FF, 1);
        for (int x = 0; x < 256; ++x) {
            const int bar = blendColumnColor(x, 0x00FF00, 0x0000FF, 1);
            // Subtracting from white inverts each channel without a borrow. In column 25 the bar
            // is 0x00E619 and its inverse 0xFF19E6.
            QCOMPARE(field->Point(x, kRuler), 0xFFFFFF - bar);
            for (int y = 21; y < kRuler; ++y)
                QCOMPARE(field->Point(x, y), isTickColumn(x) ? 0xFFFFFF - bar : bar);
            QCOMPARE(field->Point(x, 20), bar);
        }
    }

    // The weights 255 - i and i add up to 255, so blending a colour with itself must give it back
    // without rounding drift.
    void equalColours_giveAUniformBar()
    {
        auto field = makeField();
        drawBlendBar(*field, 0x336699, 0x336699, 1);
        for (int x = 0; x < 256; ++x)
            for (int y = 0; y < 21; ++y)
                QCOMPARE(field->Point(x, y), 0x336699);
    }

    void depth51_fallsIntoWebSafeBands()
    {
        auto field = makeField();
        drawBlendBar(*field, 0xFFFFFF, 0x000000, 51);
        std::set<int> bands;
        for (int x = 0; x < 256; ++x) {
            const int colour = field->Point(x, 0);
            // 256 leaves 1 when divided by 51, so a colour whose channels are all multiples of 51
            // is itself a multiple of 51.
            QCOMPARE(colour % 51 == 0 || colour == 0, true);
            QCOMPARE(colour & 0xFF, (colour >> 8) & 0xFF);
            QCOMPARE((colour & 0xFF) % 51, 0);
            bands.insert(colour);
        }
        // The six greys have the channel values 0, 51, 102, 153, 204 and 255.
        QCOMPARE(bands.size(), std::size_t(6));
    }

    void numbers_oneToNineAreDrawnAndZeroIsNot()
    {
        // On a white bar the black numbers are the only dark pixels below the ruler.
        auto field = makeField();
        drawBlendBar(*field, 0xFFFFFF, 0xFFFFFF, 1);
        const auto darkIn = [&](int from, int to) {
            int dark = 0;
            for (int y = kRuler + 1; y < 39; ++y)
                for (int x = std::max(0, from); x < std::min(256, to); ++x)
                    dark += (field->Point(x, y) & 0xFF) < 128 ? 1 : 0;
            return dark;
        };
        for (int k = 1; k <= 9; ++k) {
            // The tick of number k is in column 26k - 1, so the range starts five pixels before
            // it. For k = 1 it covers columns 20 to 39 and for k = 2 columns 46 to 65, so no two
            // ranges overlap.
            const int left = 26 * k - 6;
            QVERIFY2(darkIn(left, left + 20) > 0, qPrintable(QString::number(k)));
        }
        QCOMPARE(darkIn(0, 13), 0); // where "0" would stand
    }
};

QTEST_MAIN(TestBlendBar)
#include "test_blendbar.moc"
