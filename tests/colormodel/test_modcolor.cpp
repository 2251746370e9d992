/*
 * Checks the modColor functions that quantise, split, invert, read and write colours, by feeding
 * rows of input and comparing the results or expecting an OverflowError. A colour is a 32-bit
 * integer with red in the lowest byte, then green, then blue, and the text readers give each
 * further piece or part 256 times the weight of the one before. Most functions have one test for
 * results and another for input that must fail, each fed by its own _data method. The tests share
 * only constants and small helpers, so they need no particular order; the last ones join writers
 * and readers.
 */
#include "colormodel/modcolor.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QTest>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

using namespace tintwell;

namespace {

// Borrows the array's bytes without copying, so the array must outlive the view. Passing the size
// keeps NUL bytes inside the text, where a plain char pointer would stop at the first one.
std::string_view view(const QByteArray& bytes)
{
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// QCOMPARE on doubles is fuzzy; the shortest round-trip text compares them exactly.
QByteArray exact(double value) { return QByteArray::number(value, 'g', 17); }

constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();

// Ten megabytes of one repeated piece, for inputs far longer than anything typed.
QByteArray tenMegabytesOf(const QByteArray& piece)
{
    constexpr qsizetype kSize = 10 * 1024 * 1024;
    QByteArray text;
    // Only whole pieces are appended, so the text may run past kSize by up to one piece less a
    // byte; reserving that room avoids reallocation. The piece must not be empty, or the loop
    // would never end.
    text.reserve(kSize + piece.size());
    while (text.size() < kSize)
        text += piece;
    return text;
}

} // namespace

// Qt Test finds the private slots through the meta-object and pairs each test with the slot of the
// same name plus _data. Renaming one of a pair without the other leaves the test without its rows.
class TestModColor : public QObject
{
    Q_OBJECT

private Q_SLOTS:

    void quantizeChannel_edgeCases_data();
    void quantizeChannel_edgeCases();
    void quantizeChannel_sweepGivesDocumentedLevels_data();
    void quantizeChannel_sweepGivesDocumentedLevels();
    void quantizeColor_quantisesEachChannelAndDropsHighBits_data();
    void quantizeColor_quantisesEachChannelAndDropsHighBits();

    void splitBytes_givesBytesLeastSignificantFirst_data();
    void splitBytes_givesBytesLeastSignificantFirst();
    void splitBytes_overflowLeavesHigherPositionsWritten_data();
    void splitBytes_overflowLeavesHigherPositionsWritten();

    void invertColor_givesComplement_data();
    void invertColor_givesComplement();
    void invertColor_failsOutsideColourRange_data();
    void invertColor_failsOutsideColourRange();

    void hexToLong_readsDigitsOrGivesZero_data();
    void hexToLong_readsDigitsOrGivesZero();
    void hexToLong_failsPastInt32_data();
    void hexToLong_failsPastInt32();

    void hexTextToColor_readsPieces_data();
    void hexTextToColor_readsPieces();
    void hexTextToColor_failsPastInt32_data();
    void hexTextToColor_failsPastInt32();

    void leadingNumber_readsNumberAtStart_data();
    void leadingNumber_readsNumberAtStart();

    void roundHalfEven_roundsHalvesToEven_data();
    void roundHalfEven_roundsHalvesToEven();
    void roundHalfEven_failsOutsideInt32_data();
    void roundHalfEven_failsOutsideInt32();

    void rgbTextToColor_sumsWeightedParts_data();
    void rgbTextToColor_sumsWeightedParts();
    void rgbTextToColor_failsOutsideInt32_data();
    void rgbTextToColor_failsOutsideInt32();

    void decimalTextToColor_readsRoundedLeadingNumber_data();
    void decimalTextToColor_readsRoundedLeadingNumber();
    void decimalTextToColor_failsOutsideInt32_data();
    void decimalTextToColor_failsOutsideInt32();

    void writtenForms_data();
    void writtenForms();
    void writtenForms_readBackToSameColour();
    void hexEntry_abcShowsAsFullForm();
};

// Rows sit on both sides of each change of level. At step 8, 247 still falls to 240 while 248
// stays; at step 51, 203 falls to 153 and 204 stays. 255 stays 255 even at step 8, of which it is
// no multiple.
void TestModColor::quantizeChannel_edgeCases_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");

    QTest::newRow("8: 7") << 8 << 7 << 0;
    QTest::newRow("8: 247") << 8 << 247 << 240;
    QTest::newRow("8: 248") << 8 << 248 << 248;
    QTest::newRow("8: 254") << 8 << 254 << 248;
    QTest::newRow("8: 255") << 8 << 255 << 255;
    QTest::newRow("51: 50") << 51 << 50 << 0;
    QTest::newRow("51: 203") << 51 << 203 << 153;
    QTest::newRow("51: 204") << 51 << 204 << 204;
    QTest::newRow("51: 253") << 51 << 253 << 204;
    QTest::newRow("51: 254") << 51 << 254 << 255;
    QTest::newRow("51: 255") << 51 << 255 << 255;
    QTest::newRow("1: 0") << 1 << 0 << 0;
    QTest::newRow("1: 254") << 1 << 254 << 254;
    QTest::newRow("1: 255") << 1 << 255 << 255;
}

void TestModColor::quantizeChannel_edgeCases()
{
    QFETCH(int, step);
    QFETCH(int, value);
    QFETCH(int, expected);
    QCOMPARE(modColor::QuantizeChannel(value, step), expected);
}

// Lists the levels each step may give, in ascending order, which the sweep's search relies on.
void TestModColor::quantizeChannel_sweepGivesDocumentedLevels_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QList<int>>("levels");

    QList<int> all;
    for (int value = 0; value <= 255; ++value)
        all << value;
    QList<int> eights;
    for (int value = 0; value <= 248; value += 8)
        eights << value;
    // The multiples of 8 end at 248, which makes 32 levels; 255 is added by hand as the 33rd.
    eights << 255;

    QTest::newRow("step 1: every value") << 1 << all;
    QTest::newRow("step 8: 33 levels") << 8 << eights;
    QTest::newRow("step 51: web-safe levels") << 51 << QList<int>{0, 51, 102, 153, 204, 255};
}

// Runs all 256 channel values through one step and checks the exact level, then the properties
// callers can build on: quantising again changes nothing, and a higher value never gives a lower
// level.
void TestModColor::quantizeChannel_sweepGivesDocumentedLevels()
{
    QFETCH(int, step);
    QFETCH(QList<int>, levels);

    QSet<int> seen;
    int previous = 0;
    for (int value = 0; value <= 255; ++value) {
        const int level = modColor::QuantizeChannel(value, step);
        // The level is the highest documented level not above the value, except that the top
        // of the range (254 at step 51, 255 at every step) goes up to 255.
        int expected = 0;
        // The last candidate not above the value wins, which is the highest only because the list
        // ascends. For value 203 at step 51 the loop passes 0, 51, 102 and 153 and stops changing
        // there.
        for (const int candidate : levels) {
            if (candidate <= value)
                expected = candidate;
        }
        // The search alone would give 204 here. 255 needs no such case, as it is itself in every
        // list.
        if (step == 51 && value == 254)
            expected = 255;
        QCOMPARE(level, expected);
        QVERIFY(levels.contains(level));
        // A colour already quantised must survive a second pass at the same step.
        QCOMPARE(modColor::QuantizeChannel(level, step), level);
        QVERIFY(level >= previous);
        previous = level;
        seen.insert(level);
    }
    // Every level seen is in the list, so equal counts mean that every listed level is also
    // reached.
    QCOMPARE(seen.size(), levels.size());
    QCOMPARE(modColor::QuantizeChannel(255, step), 255);
}

// Each channel is quantised on its own: at step 51, 254 goes to 255, 205 to 204 and 50 to 0. Bits
// above the low 24 must not reach the result, not even at step 1, where the channels stay as they
// are.
void TestModColor::quantizeColor_quantisesEachChannelAndDropsHighBits_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<ColorValue>("colour");
    QTest::addColumn<ColorValue>("expected");

    QTest::newRow("51: 254,205,50") << 51 << rgb(254, 205, 50) << rgb(255, 204, 0);
    QTest::newRow("51: high byte set") << 51 << (rgb(254, 205, 50) | 0x7F000000) << rgb(255, 204, 0);
    QTest::newRow("8: 7,247,255") << 8 << rgb(7, 247, 255) << rgb(0, 240, 255);
    QTest::newRow("1: unchanged") << 1 << rgb(10, 11, 255) << rgb(10, 11, 255);
    QTest::newRow("1: high byte dropped") << 1 << (rgb(10, 11, 255) | 0x7F000000) << rgb(10, 11, 255);
    // All bits of -1 are set, so its low 24 bits are white. The lowest int32 has only the sign bit
    // set, so the next row gives black.
    QTest::newRow("1: -1 keeps only the low 24 bits") << 1 << -1 << kWhite;
    QTest::newRow("51: int32 min") << 51 << kInt32Min << 0;
}

void TestModColor::quantizeColor_quantisesEachChannelAndDropsHighBits()
{
    QFETCH(int, step);
    QFETCH(ColorValue, colour);
    QFETCH(ColorValue, expected);
    QCOMPARE(modColor::QuantizeColor(colour, step), expected);
}

// 19778 is 0x4D42 and so gives 0x42 first, then 0x4D. The byte arrays are built with an explicit
// length, because several hold NUL bytes that would otherwise end the text early.
void TestModColor::splitBytes_givesBytesLeastSignificantFirst_data()
{
    QTest::addColumn<std::int32_t>("value");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("19778 in 2") << 19778 << QByteArray("\x42\x4D", 2);
    QTest::newRow("54 in 4") << 54 << QByteArray("\x36\0\0\0", 4);
    QTest::newRow("0 in 1") << 0 << QByteArray(1, '\0');
    QTest::newRow("255 in 1") << 255 << QByteArray("\xFF", 1);
    QTest::newRow("colour in 3") << rgb(10, 11, 255) << QByteArray("\x0A\x0B\xFF", 3);
    QTest::newRow("white in 3") << kWhite << QByteArray("\xFF\xFF\xFF", 3);
    QTest::newRow("int32 max in 4") << kInt32Max << QByteArray("\xFF\xFF\xFF\x7F", 4);
    QTest::newRow("65535 in 2") << 65535 << QByteArray("\xFF\xFF", 2);
}

// Checks both overloads on the same value: one fills the caller's span, the other returns a new
// vector of the asked size.
void TestModColor::splitBytes_givesBytesLeastSignificantFirst()
{
    QFETCH(std::int32_t, value);
    QFETCH(QByteArray, expected);

    // No expected byte is 0xAA, so a position still holding it was not written.
    std::array<std::uint8_t, 4> bytes{0xAA, 0xAA, 0xAA, 0xAA};
    modColor::SplitBytes(value, std::span<std::uint8_t>(bytes.data(), static_cast<std::size_t>(expected.size())));
    const std::vector<std::uint8_t> fresh = modColor::SplitBytes(value, static_cast<int>(expected.size()));
    QCOMPARE(fresh.size(), static_cast<std::size_t>(expected.size()));
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QCOMPARE(bytes[static_cast<std::size_t>(i)], static_cast<std::uint8_t>(expected[i]));
        QCOMPARE(fresh[static_cast<std::size_t>(i)], static_cast<std::uint8_t>(expected[i]));
    }
    // Positions past the span are not the function's to write.
    for (std::size_t i = static_cast<std::size_t>(expected.size()); i < bytes.size(); ++i)
        QCOMPARE(bytes[i], std::uint8_t{0xAA});
}

// The rows fix the order of writing: from the highest position down, each byte being the value
// divided by that position's weight and cut toward zero. For -1 in 3, -1 / 65536 and -1 / 256 both
// give 0 and are stored; -1 / 1 is no byte and fails. For 65536 in 2, the first quotient is
// already 256, so nothing is stored.
void TestModColor::splitBytes_overflowLeavesHigherPositionsWritten_data()
{
    QTest::addColumn<std::int32_t>("value");
    QTest::addColumn<QByteArray>("after");

    // The array starts as 0xAA everywhere; "after" is what it holds once the split has failed.
    QTest::newRow("256 in 1: nothing written") << 256 << QByteArray("\xAA", 1);
    QTest::newRow("65536 in 2: nothing written") << 65536 << QByteArray("\xAA\xAA", 2);
    QTest::newRow("16777216 in 3: nothing written") << 16777216 << QByteArray("\xAA\xAA\xAA", 3);
    QTest::newRow("-1 in 3: positions 3 and 2 written") << -1 << QByteArray("\xAA\0\0", 3);
    QTest::newRow("-256 in 3: position 3 written") << -256 << QByteArray("\xAA\xAA\0", 3);
    QTest::newRow("-1 in 4: positions 4 to 2 written") << -1 << QByteArray("\xAA\0\0\0", 4);
    QTest::newRow("int32 min in 4: nothing written") << kInt32Min << QByteArray("\xAA\xAA\xAA\xAA", 4);
    QTest::newRow("-1 in 1: nothing written") << -1 << QByteArray("\xAA", 1);
}

// A failed split does not restore the span, so a caller that catches the error may hold a
// half-written one. The vector overload throws as well, leaving the caller no partial result.
void TestModColor::splitBytes_overflowLeavesHigherPositionsWritten()
{
    QFETCH(std::int32_t, value);
    QFETCH(QByteArray, after);

    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(after.size()), 0xAA);
    QVERIFY_THROWS_EXCEPTION(OverflowError, modColor::SplitBytes(value, std::span<std::uint8_t>(bytes)));
    for (qsizetype i = 0; i < after.size(); ++i)
        QCOMPARE(bytes[static_cast<std::size_t>(i)], static_cast<std::uint8_t>(after[i]));
    QVERIFY_THROWS_EXCEPTION(OverflowError, modColor::SplitBytes(value, static_cast<int>(after.size())));
}

// The complement is white minus the colour: 16777215 - 33023 is 16744192. In channels, 10, 11, 255
// becomes 245, 244, 0.
void TestModColor::invertColor_givesComplement_data()
{
    QTest::addColumn<ColorValue>("colour");
    QTest::addColumn<ColorValue>("expected");

    QTest::newRow("black") << 0 << kWhite;
    QTest::newRow("white") << kWhite << 0;
    QTest::newRow("orange") << 33023 << 16744192;
    QTest::newRow("10,11,255") << rgb(10, 11, 255) << rgb(245, 244, 0);
}

void TestModColor::invertColor_givesComplement()
{
    QFETCH(ColorValue, colour);
    QFETCH(ColorValue, expected);
    QCOMPARE(modColor::InvertColor(colour), expected);
    // Inverting twice must give the first colour back.
    QCOMPARE(modColor::InvertColor(expected), colour);
}

// The first two rows are the nearest values outside 0 to 16777215. Unlike QuantizeColor, which
// drops high bits, InvertColor refuses them.
void TestModColor::invertColor_failsOutsideColourRange_data()
{
    QTest::addColumn<ColorValue>("colour");
    QTest::newRow("16777216") << 16777216;
    QTest::newRow("-1") << -1;
    QTest::newRow("int32 max") << kInt32Max;
    QTest::newRow("int32 min") << kInt32Min;
}

void TestModColor::invertColor_failsOutsideColourRange()
{
    QFETCH(ColorValue, colour);
    QVERIFY_THROWS_EXCEPTION(OverflowError, modColor::InvertColor(colour));
}

// Text that is not purely hex digits gives 0 rather than an error, and so does empty text; signs,
// spaces and '#' count as non-digits. A caller cannot tell such a 0 from a real one.
void TestModColor::hexToLong_readsDigitsOrGivesZero_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<std::int32_t>("expected");

    QTest::newRow("ff") << QByteArray("ff") << 255;
    QTest::newRow("FF") << QByteArray("FF") << 255;
    QTest::newRow("1G") << QByteArray("1G") << 0;
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("aBc") << QByteArray("aBc") << 2748;
    QTest::newRow("7FFFFFFF") << QByteArray("7FFFFFFF") << kInt32Max;
    QTest::newRow("leading zeros") << QByteArray("0000000000000001") << 1;
    // 255 characters is the longest text read: 253 zeros and "1F" give 31. One more zero makes 256
    // characters, and the result is 0 whatever the digits are.
    QTest::newRow("255 characters still read") << (QByteArray(253, '0') + "1F") << 31;
    QTest::newRow("256 zeros") << QByteArray(256, '0') << 0;
    QTest::newRow("256 characters ending 1F") << (QByteArray(254, '0') + "1F") << 0;
    QTest::newRow("256 Fs") << QByteArray(256, 'F') << 0;
    // The value passes int32 well before the G, yet the result is 0. The digits must therefore all
    // be checked before an overflow is reported.
    QTest::newRow("non-digit beats overflow") << QByteArray("FFFFFFFFFG") << 0;
    QTest::newRow("sign") << QByteArray("-1") << 0;
    QTest::newRow("space") << QByteArray(" 1") << 0;
    QTest::newRow("hash") << QByteArray("#1") << 0;
    QTest::newRow("non-ASCII byte") << QByteArray("1\xC3\xA9") << 0;
}

void TestModColor::hexToLong_readsDigitsOrGivesZero()
{
    QFETCH(QByteArray, text);
    QFETCH(std::int32_t, expected);
    QCOMPARE(modColor::HexToLong(view(text)), expected);
}

// Eight digits from 80000000 up must fail rather than wrap to a negative number. 255 Fs fail here,
// while 256 Fs give 0 in the test above because of the length limit.
void TestModColor::hexToLong_failsPastInt32_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("80000000") << QByteArray("80000000");
    QTest::newRow("FFFFFFFF") << QByteArray("FFFFFFFF");
    QTest::newRow("100000000") << QByteArray("100000000");
    QTest::newRow("255 Fs") << QByteArray(255, 'F');
}

void TestModColor::hexToLong_failsPastInt32()
{
    QFETCH(QByteArray, text);
    QVERIFY_THROWS_EXCEPTION(OverflowError, modColor::HexToLong(view(text)));
}

// After one leading '#', the text is read two characters at a time, with weights 1, 256, 65536 and
// so on. "#ABC" is AB and C: 171 + 12 * 256 = 3243. "#12345" is 12, 34 and 5: 18 + 52 * 256 + 5 *
// 65536 = 341010. A piece that is not hex counts 0, so "#GG8000" keeps only 0x80 * 256 = 32768.
void TestModColor::hexTextToColor_readsPieces_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<ColorValue>("expected");

    QTest::newRow("#FF8000") << QByteArray("#FF8000") << 33023;
    QTest::newRow("ff8000") << QByteArray("ff8000") << 33023;
    QTest::newRow("#ABC") << QByteArray("#ABC") << 3243;
    QTest::newRow("#abc") << QByteArray("#abc") << 3243;
    QTest::newRow("#12345") << QByteArray("#12345") << 341010;
    QTest::newRow("#GG8000") << QByteArray("#GG8000") << 32768;
    QTest::newRow("#") << QByteArray("#") << 0;
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("#FFFFFF") << QByteArray("#FFFFFF") << kWhite;
    QTest::newRow("#FFFFFF7F") << QByteArray("#FFFFFF7F") << kInt32Max;
    // The second '#' stays in the text, so the pieces are "#F", which counts 0, and "F", which is
    // 15 with weight 256.
    QTest::newRow("only the first # removed") << QByteArray("##FF") << 15 * 256;
    QTest::newRow("# in a later piece") << QByteArray("FF#F") << 255;
    QTest::newRow("zero pieces beyond the fourth") << QByteArray("#FFFFFF7F0000") << kInt32Max;
    // The weight 256^128 is 2^1024, more than a double can hold. Zero pieces must add nothing even
    // there, although zero times infinity would be NaN.
    QTest::newRow("zero pieces beyond 256^127") << (QByteArray("#01") + QByteArray(400, '0')) << 1;
    QTest::newRow("ten megabytes of zeros") << tenMegabytesOf("0") << 0;
}

void TestModColor::hexTextToColor_readsPieces()
{
    QFETCH(QByteArray, text);
    QFETCH(ColorValue, expected);
    QCOMPARE(modColor::HexTextToColor(view(text)), expected);
}

// The fourth piece may be at most 7F, since 0x80 * 256^3 is already 2^31. From the fifth piece on,
// with weight 2^32, any piece other than zero overflows.
void TestModColor::hexTextToColor_failsPastInt32_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("#FFFFFF80") << QByteArray("#FFFFFF80");
    QTest::newRow("fifth piece") << QByteArray("#0000000001");
    QTest::newRow("piece beyond 256^127") << (QByteArray("#") + QByteArray(300, '0') + "1");
    QTest::newRow("ten megabytes of Fs") << tenMegabytesOf("F");
}

void TestModColor::hexTextToColor_failsPastInt32()
{
    QFETCH(QByteArray, text);
    QVERIFY_THROWS_EXCEPTION(OverflowError, modColor::HexTextToColor(view(text)));
}

// The number is an optional sign, digits and at most one point, and ends at the first other
// character. Tabs are skipped wherever they stand, even after the sign, but a space is not. With
// no digits the result is 0, so a caller gets no sign that nothing was read.
void TestModColor::leadingNumber_readsNumberAtStart_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("expected");

    QTest::newRow("integer") << QByteArray("255") << 255.0;
    QTest::newRow("2.5") << QByteArray("2.5") << 2.5;
    QTest::newRow("-5") << QByteArray("-5") << -5.0;
    QTest::newRow("+7") << QByteArray("+7") << 7.0;
    QTest::newRow("tabs anywhere") << QByteArray("\t1\t2") << 12.0;
    QTest::newRow("tab between sign and digits") << QByteArray("-\t3") << -3.0;
    QTest::newRow("tab inside fraction") << QByteArray("1.\t5") << 1.5;
    QTest::newRow("exponent not read") << QByteArray("1e5") << 1.0;
    QTest::newRow("radix prefix not read") << QByteArray("0x10") << 0.0;
    QTest::newRow("two signs") << QByteArray("--1") << 0.0;
    QTest::newRow("sign after digit") << QByteArray("1-1") << 1.0;
    QTest::newRow("point alone") << QByteArray(".") << 0.0;
    QTest::newRow("minus alone") << QByteArray("-") << 0.0;
    QTest::newRow("empty") << QByteArray() << 0.0;
    QTest::newRow("letters") << QByteArray("abc") << 0.0;
    QTest::newRow("leading point") << QByteArray(".5") << 0.5;
    QTest::newRow("negative leading point") << QByteArray("-.25") << -0.25;
    QTest::newRow("trailing point") << QByteArray("5.") << 5.0;
    QTest::newRow("second point ends the number") << QByteArray("1.2.3") << 1.2;
    QTest::newRow("trailing letters") << QByteArray("12abc") << 12.0;
    QTest::newRow("space is not skipped") << QByteArray(" 5") << 0.0;
    QTest::newRow("comma ends the number") << QByteArray("3,4") << 3.0;
    QTest::newRow("leading zeros") << QByteArray("007") << 7.0;
    // The literal is split because a hex escape takes every hex digit after it: "\xFF12" would be
    // one escape, not three characters. The rows below split theirs for the same reason, the last
    // one after an octal escape.
    QTest::newRow("non-UTF-8 byte first") << QByteArray("\xFF"
                                                        "12")
                                          << 0.0;
    QTest::newRow("non-UTF-8 byte after") << QByteArray("12\xFF"
                                                        "3")
                                          << 12.0;
    QTest::newRow("NUL byte after") << QByteArray("4\0"
                                                  "5",
                                                  3)
                                    << 4.0;

    // Numbers past the range of a double, or below its precision.
    const double infinity = std::numeric_limits<double>::infinity();
    // 400 nines lie beyond the largest double, about 1.8e308, and must come out as infinity rather
    // than as an error; rejecting them is left to roundHalfEven. A 1 after 400 decimal zeros lies
    // below the smallest double and becomes 0.
    QTest::newRow("400 nines") << QByteArray(400, '9') << infinity;
    QTest::newRow("minus 400 nines") << ("-" + QByteArray(400, '9')) << -infinity;
    QTest::newRow("1e300 fits") << ("1" + QByteArray(300, '0')) << 1e300;
    QTest::newRow("below the smallest double") << ("0." + QByteArray(400, '0') + "1") << 0.0;
    QTest::newRow("99999999999") << QByteArray("99999999999") << 99999999999.0;

    // Ten-megabyte texts.
    QByteArray everyByte;
    // The run starts at byte 1, which is neither a tab nor part of a number. Alone it therefore
    // reads as 0, and after "42" it ends the number at once.
    for (int byte = 1; byte <= 255; ++byte)
        everyByte += static_cast<char>(byte);
    QTest::newRow("10 MB of digits") << tenMegabytesOf("1") << infinity;
    QTest::newRow("10 MB of tabs") << tenMegabytesOf("\t") << 0.0;
    QTest::newRow("10 MB of tab digit pairs") << ("-" + tenMegabytesOf("\t7")) << -infinity;
    QTest::newRow("10 MB long fraction") << ("2." + tenMegabytesOf("0") + "1") << 2.0;
    QTest::newRow("10 MB of every byte value") << tenMegabytesOf(everyByte) << 0.0;
    QTest::newRow("number then 10 MB of every byte value") << ("42" + tenMegabytesOf(everyByte)) << 42.0;
}

// Compares texts of 17 significant digits, enough to tell any two different finite doubles apart;
// infinities compare as text too.
void TestModColor::leadingNumber_readsNumberAtStart()
{
    QFETCH(QByteArray, text);
    QFETCH(double, expected);
    QCOMPARE(exact(modColor::leadingNumber(view(text))), exact(expected));
}

void TestModColor::roundHalfEven_roundsHalvesToEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<std::int32_t>("expected");

    QTest::newRow("0.5") << 0.5 << 0;
    QTest::newRow("1.5") << 1.5 << 2;
    QTest::newRow("2.5") << 2.5 << 2;
    QTest::newRow("3.5") << 3.5 << 4;
    QTest::newRow("-0.5") << -0.5 << 0;
    QTest::newRow("-2.5") << -2.5 << -2;
    QTest::newRow("-3.5") << -3.5 << -4;
    QTest::newRow("2.4999") << 2.4999 << 2;
    QTest::newRow("2.5001") << 2.5001 << 3;
    QTest::newRow("-2.5001") << -2.5001 << -3;
    QTest::newRow("int32 max") << 2147483647.0 << kInt32Max;
    QTest::newRow("just under int32 max + 0.5") << 2147483647.4 << kInt32Max;
    QTest::newRow("int32 min") << -2147483648.0 << kInt32Min;
    QTest::newRow("int32 min - 0.5 goes to even") << -2147483648.5 << kInt32Min;
}

void TestModColor::roundHalfEven_roundsHalvesToEven()
{
    QFETCH(double, value);
    QFETCH(std::int32_t, expected);
    QCOMPARE(modColor::roundHalfEven(value), expected);
}

// The range applies to the rounded value. 2147483647.5 goes to the even neighbour 2147483648 and
// fails, while 2147483647.4 passes in the test above.
void TestModColor::roundHalfEven_failsOutsideInt32_data()
{
    QTest::addColumn<double>("value");
    QTest::newRow("int32 max + 0.5 goes to even, out of range") << 2147483647.5;
    QTest::newRow("2^31") << 2147483648.0;
    QTest::newRow("int32 min - 0.6") << -2147483648.6;
    QTest::newRow("int32 min - 1") << -2147483649.0;
    QTest::newRow("1e300") << 1e300;
    QTest::newRow("inf") << std::numeric_limits<double>::infinity();
    QTest::newRow("-inf") << -std::numeric_limits<double>::infinity();
    // NaN needs its own care: every ordered comparison with it is false, so a check for "too small
    // or too large" alone would let it through.
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
}

void TestModColor::roundHalfEven_failsOutsideInt32()
{
    QFETCH(double, value);
    QVERIFY_THROWS_EXCEPTION(OverflowError, modColor::roundHalfEven(value));
}

// Parts between commas are read as leading numbers and summed with weights 1, 256, 65536 and so
// on, without a limit of 255 per part. "255,128,0" is 255 + 128 * 256 = 33023, and "0,0,256"
// carries over into 16777216. Missing or unreadable parts count 0 but keep their place, so ",,1"
// is 65536.
void TestModColor::rgbTextToColor_sumsWeightedParts_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<ColorValue>("expected");

    QTest::newRow("255,128,0") << QByteArray("255,128,0") << 33023;
    QTest::newRow("255,255") << QByteArray("255,255") << 65535;
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("256,0,0") << QByteArray("256,0,0") << 256;
    QTest::newRow("300,0,0") << QByteArray("300,0,0") << 300;
    QTest::newRow("0,0,256") << QByteArray("0,0,256") << 16777216;
    QTest::newRow("0,0,0,1") << QByteArray("0,0,0,1") << 16777216;
    QTest::newRow("1.5,0,0") << QByteArray("1.5,0,0") << 2;
    QTest::newRow("0.5,0,0") << QByteArray("0.5,0,0") << 0;
    QTest::newRow("2.5") << QByteArray("2.5") << 2;
    QTest::newRow("3.5") << QByteArray("3.5") << 4;
    // Traced: 0.5 rounds to 0, then 0 + 0.5 * 256 gives 128.
    QTest::newRow("rounded after each part") << QByteArray("0.5,0.5") << 128;
    QTest::newRow("0,0,0,127") << QByteArray("0,0,0,127") << 2130706432;
    QTest::newRow("255,255,255,127") << QByteArray("255,255,255,127") << kInt32Max;
    // Negative parts are accepted, so the sum can be below 0 and callers cannot count on a colour
    // in range.
    QTest::newRow("-1,0,0") << QByteArray("-1,0,0") << -1;
    QTest::newRow("0,0,0,-128") << QByteArray("0,0,0,-128") << kInt32Min;
    QTest::newRow("empty parts count 0") << QByteArray(",,1") << 65536;
    QTest::newRow("trailing commas") << QByteArray("1,,") << 1;
    QTest::newRow("comma alone") << QByteArray(",") << 0;
    QTest::newRow("tabs skipped") << QByteArray("255,\t128,\t0") << 33023;
    QTest::newRow("exponent not read") << QByteArray("1e5,0,0") << 1;
    QTest::newRow("letters read as 0") << QByteArray("a,1") << 256;
    QTest::newRow("zero parts beyond 256^127") << (QByteArray("1") + QByteArray(",0").repeated(200)) << 1;
    QTest::newRow("ten megabytes of zero parts") << tenMegabytesOf("0,") << 0;
}

void TestModColor::rgbTextToColor_sumsWeightedParts()
{
    QFETCH(QByteArray, text);
    QFETCH(ColorValue, expected);
    QCOMPARE(modColor::RgbTextToColor(view(text)), expected);
}

// 127 is the largest fourth part and -128 the smallest, as 128 * 256^3 is 2^31. A later part fails
// unless it is zero.
void TestModColor::rgbTextToColor_failsOutsideInt32_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("0,0,0,128") << QByteArray("0,0,0,128");
    QTest::newRow("0,0,0,-129") << QByteArray("0,0,0,-129");
    QTest::newRow("fifth part") << QByteArray("0,0,0,0,1");
    QTest::newRow("99999999999") << QByteArray("99999999999");
    QTest::newRow("huge first part") << QByteArray(400, '9');
    QTest::newRow("non-zero part beyond 256^127") << (QByteArray(",0").repeated(200) + ",1");
    // Even 0.0000001 overflows at this weight, so only a part of exactly zero may be passed over
    // there.
    QTest::newRow("tiny part beyond 256^127") << (QByteArray(",0").repeated(200) + ",0.0000001");
    // The first four parts sum to 16843009; the fifth adds 2^32 and fails, so the result does not
    // depend on reading to the end.
    QTest::newRow("ten megabytes of 1,") << tenMegabytesOf("1,");
}

void TestModColor::rgbTextToColor_failsOutsideInt32()
{
    QFETCH(QByteArray, text);
    QVERIFY_THROWS_EXCEPTION(OverflowError, modColor::RgbTextToColor(view(text)));
}

// The leading number is rounded half to even and returned as it is, with no limit to 24 bits:
// 16777216 and -5 come back unchanged. Callers that need a real colour must reduce the result
// themselves, as QuantizeColor does.
void TestModColor::decimalTextToColor_readsRoundedLeadingNumber_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<ColorValue>("expected");

    QTest::newRow("16777215") << QByteArray("16777215") << kWhite;
    QTest::newRow("16777216") << QByteArray("16777216") << 16777216;
    QTest::newRow("-5") << QByteArray("-5") << -5;
    QTest::newRow("2.5") << QByteArray("2.5") << 2;
    QTest::newRow("3.5") << QByteArray("3.5") << 4;
    QTest::newRow("tabs") << QByteArray("\t1\t2") << 12;
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("2147483647") << QByteArray("2147483647") << kInt32Max;
    QTest::newRow("-2147483648") << QByteArray("-2147483648") << kInt32Min;
}

void TestModColor::decimalTextToColor_readsRoundedLeadingNumber()
{
    QFETCH(QByteArray, text);
    QFETCH(ColorValue, expected);
    QCOMPARE(modColor::decimalTextToColor(view(text)), expected);
}

// The failures come from rounding into int32: 2147483647.5 rounds up to 2^31 and is out of range.
// Ten megabytes of nines read as infinity and fail the same way.
void TestModColor::decimalTextToColor_failsOutsideInt32_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("99999999999") << QByteArray("99999999999");
    QTest::newRow("2147483648") << QByteArray("2147483648");
    QTest::newRow("2147483647.5") << QByteArray("2147483647.5");
    QTest::newRow("-2147483649") << QByteArray("-2147483649");
    QTest::newRow("ten megabytes of digits") << tenMegabytesOf("9");
}

void TestModColor::decimalTextToColor_failsOutsideInt32()
{
    QFETCH(QByteArray, text);
    QVERIFY_THROWS_EXCEPTION(OverflowError, modColor::decimalTextToColor(view(text)));
}

// Hex and channel text put red first, although red is the lowest byte of the number. For 10, 11,
// 255 the decimal is 10 + 11 * 256 + 255 * 65536 = 16714506, and the hex is "#0A0BFF". Each
// channel takes two uppercase digits, so red 10 alone is "#0A0000".
void TestModColor::writtenForms_data()
{
    QTest::addColumn<ColorValue>("colour");
    QTest::addColumn<QByteArray>("decimal");
    QTest::addColumn<QByteArray>("hex");
    QTest::addColumn<QByteArray>("channel");

    QTest::newRow("black") << 0 << QByteArray("0") << QByteArray("#000000") << QByteArray("0,0,0");
    QTest::newRow("white") << kWhite << QByteArray("16777215") << QByteArray("#FFFFFF") << QByteArray("255,255,255");
    QTest::newRow("10,11,255") << rgb(10, 11, 255) << QByteArray("16714506") << QByteArray("#0A0BFF")
                               << QByteArray("10,11,255");
    QTest::newRow("red 10") << 10 << QByteArray("10") << QByteArray("#0A0000") << QByteArray("10,0,0");
    QTest::newRow("orange") << 33023 << QByteArray("33023") << QByteArray("#FF8000") << QByteArray("255,128,0");
}

void TestModColor::writtenForms()
{
    QFETCH(ColorValue, colour);
    QFETCH(QByteArray, decimal);
    QFETCH(QByteArray, hex);
    QFETCH(QByteArray, channel);
    QCOMPARE(QByteArray::fromStdString(modColor::decimalText(colour)), decimal);
    QCOMPARE(QByteArray::fromStdString(modColor::hexText(colour)), hex);
    QCOMPARE(QByteArray::fromStdString(modColor::channelText(colour)), channel);
}

// Joins each writer to the reader of its form, so that a change to one side alone shows up here.
void TestModColor::writtenForms_readBackToSameColour()
{
    // Every channel value at least once, in every channel, and their mixtures at a coarser grid.
    QList<ColorValue> colours;
    for (int value = 0; value <= 255; ++value) {
        colours << rgb(value, 0, 0) << rgb(0, value, 0) << rgb(0, 0, value) << rgb(value, 255 - value, value);
    }
    // Steps of 17 hit both ends, 0 and 255, in 16 values per channel, which adds 4096 mixtures.
    for (int red = 0; red <= 255; red += 17) {
        for (int green = 0; green <= 255; green += 17) {
            for (int blue = 0; blue <= 255; blue += 17)
                colours << rgb(red, green, blue);
        }
    }
    for (const ColorValue colour : std::as_const(colours)) {
        QCOMPARE(modColor::decimalTextToColor(modColor::decimalText(colour)), colour);
        QCOMPARE(modColor::HexTextToColor(modColor::hexText(colour)), colour);
        QCOMPARE(modColor::RgbTextToColor(modColor::channelText(colour)), colour);
    }
}

void TestModColor::hexEntry_abcShowsAsFullForm()
{
    // "#abc" applied at step 1 is red 171, green 12, blue 0 and is written back as "#AB0C00".
    const ColorValue colour = modColor::QuantizeColor(modColor::HexTextToColor("#abc"), 1);
    // The reader pairs digits from the left, AB then C, giving 171 + 12 * 256 = 3243. In CSS the
    // same three digits would each be doubled, to #AABBCC.
    QCOMPARE(colour, rgb(171, 12, 0));
    QCOMPARE(QByteArray::fromStdString(modColor::hexText(colour)), QByteArray("#AB0C00"));
}

// Runs the tests without creating an application object, which nothing here needs. The moc file is
// included below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestModColor)

#include "test_modcolor.moc"
