/*
 * Checks a 256 by 256 shade square held as one byte buffer, with room for a bitmap header first
 * and the pixels after it. The pixel tests read the buffer directly through pixelAt. The file test
 * first has the bitmap written, then checks the header in that same buffer and decodes the written
 * bytes with Qt's own reader. The last test covers the bounds check of the append step.
 */
#include "palette/modbmp.h"
#include "palette/shadesquare.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTest>

#include <cstdint>
#include <set>

using namespace tintwell;

namespace {

// The screen pixel (x, y) of the square as stored in the file: rows bottom-up, blue-green-red.
QRgb pixelAt(const std::vector<std::uint8_t>& buffer, int x, int y)
{
    // A row takes 256 * 3 = 768 bytes, already a multiple of four, so there is no padding to skip.
    // Pixel (0, 255) comes right after the header and (0, 0) lies 255 * 768 = 195840 bytes further
    // on.
    const std::size_t at = modBMP::kHeaderSize + (255 - y) * 768 + x * 3;
    return qRgb(buffer[at + 2], buffer[at + 1], buffer[at]);
}

std::uint32_t field(const std::vector<std::uint8_t>& buffer, int offset, int size)
{
    // The lowest byte is stored first, so the loop starts at the last one. The bytes 66 and 77
    // give 77 * 256 + 66 = 19778, the letters BM.
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value * 256 + buffer[offset + i];
    return value;
}

} // namespace

class TestShadeSquare : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void corners_areWhiteTheColourAndBlack_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("colour");
        QTest::addColumn<int>("topRight");
        QTest::newRow("orange") << 1 << rgb(255, 128, 0) << rgb(255, 128, 0);
        QTest::newRow("odd channels") << 1 << rgb(7, 200, 99) << rgb(7, 200, 99);
        // With a coarse step the corner need not keep the colour asked for, which is why the
        // expected corner has a column of its own.
        QTest::newRow("quantised at 51") << 51 << rgb(254, 205, 50) << rgb(255, 204, 0);
    }
    void corners_areWhiteTheColourAndBlack()
    {
        QFETCH(int, step);
        QFETCH(int, colour);
        QFETCH(int, topRight);
        const auto buffer = shadeSquareBuffer(colour, step);
        QCOMPARE(pixelAt(buffer, 0, 0), qRgb(255, 255, 255));
        QCOMPARE(pixelAt(buffer, 0, 255), qRgb(255, 255, 255));
        QCOMPARE(pixelAt(buffer, 255, 255), qRgb(0, 0, 0));
        QCOMPARE(pixelAt(buffer, 255, 0), qRgb(topRight & 0xFF, (topRight >> 8) & 0xFF, topRight >> 16));
    }

    void innerPixels_followTheMix()
    {
        const int colour = rgb(200, 100, 50);
        const auto buffer = shadeSquareBuffer(colour, 1);
        for (const QPoint p : {QPoint(128, 64), QPoint(1, 254), QPoint(77, 13), QPoint(254, 1)}) {
            const int x = p.x(), y = p.y();
            // The first term fades from white as x grows; the second brings in the channel with x
            // and takes it away with y, and 65025 is 255 * 255. For c = 200 at (128, 64) this is
            // 127 + 75.2, rounded to 202.
            const auto mix = [&](int c) {
                return static_cast<int>(std::lround((255.0 - x) + c * x * (255.0 - y) / 65025.0));
            };
            QCOMPARE(pixelAt(buffer, x, y), qRgb(mix(200), mix(100), mix(50)));
        }
    }

    void black_givesTheSameGreyRampInEveryRow()
    {
        // With all channels 0 the colour term vanishes and 255 - x remains, whatever the row.
        const auto buffer = shadeSquareBuffer(0, 1);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                QCOMPARE(pixelAt(buffer, x, y), qRgb(255 - x, 255 - x, 255 - x));
    }

    void depth51_givesOnlyWebSafeLevels()
    {
        const auto buffer = shadeSquareBuffer(rgb(123, 45, 210), 51);
        const std::set<int> levels{0, 51, 102, 153, 204, 255};
        // Starts after the header, whose bytes are not colour levels. Rows have no padding, so
        // every byte collected is a channel value.
        std::set<int> seen(buffer.begin() + modBMP::kHeaderSize, buffer.end());
        for (const int value : seen)
            QVERIFY2(levels.count(value), qPrintable(QString::number(value)));
    }

    void bitmapFile_hasEveryHeaderFieldAndReadsBackWithTheSamePixels()
    {
        // Not const, because the header fields are checked in this buffer after the write.
        auto buffer = shadeSquareBuffer(rgb(255, 64, 32), 1);
        QBuffer file;
        file.open(QIODevice::WriteOnly);
        QVERIFY(modBMP::WriteBitmapFile(256, 256, buffer, file));
        const QByteArray bytes = file.data();
        // 54 header bytes and 256 * 768 = 196608 pixel bytes.
        QCOMPARE(bytes.size(), 196662);

        // Offset, size and value of each field. The two reserved 16-bit fields at offset 6 are
        // read as one of four bytes. The positive height at offset 22 means rows stored bottom-up,
        // as pixelAt assumes, and 3780 pixels per metre is about 96 per inch.
        const struct
        {
            int offset, size;
            std::uint32_t value;
        } header[] = {
            {0, 2, 19778},   {2, 4, 196662}, {6, 4, 0},     {10, 4, 54}, {14, 4, 40},
            {18, 4, 256},    {22, 4, 256},   {26, 2, 1},    {28, 2, 24}, {30, 4, 0},
            {34, 4, 196608}, {38, 4, 3780},  {42, 4, 3780}, {46, 4, 0},  {50, 4, 0},
        };
        for (const auto& f : header)
            QCOMPARE(field(buffer, f.offset, f.size), f.value);
        QCOMPARE(bytes.left(2), QByteArray("BM"));

        QBuffer input;
        input.setData(bytes);
        QImageReader reader(&input, "bmp");
        QImage image;
        QVERIFY(reader.read(&image));
        QCOMPARE(image.size(), QSize(256, 256));
        // Steps of 15 and 17 both divide 255, so the sample includes the last row and column.
        for (int y = 0; y < 256; y += 15)
            for (int x = 0; x < 256; x += 17)
                QCOMPARE(image.pixel(x, y) | 0xFF000000u, pixelAt(buffer, x, y));
    }

    void appendBytes_refusesToRunPastTheEnd()
    {
        std::vector<std::uint8_t> buffer(4, 0);
        // Three bytes from position 2 would end at 5, past the four available, so the call must
        // fail and leave the position alone. Two bytes end exactly at 4, which is still allowed.
        int position = 2;
        const std::uint8_t three[] = {1, 2, 3};
        QVERIFY(!modBMP::AppendBytes(buffer, three, position));
        QCOMPARE(position, 2);
        QVERIFY(modBMP::AppendBytes(buffer, std::span(three, 2), position));
        QCOMPARE(position, 4);
        QCOMPARE(buffer, (std::vector<std::uint8_t>{0, 0, 1, 2}));
    }
};

QTEST_MAIN(TestShadeSquare)
#include "test_shadesquare.moc"
