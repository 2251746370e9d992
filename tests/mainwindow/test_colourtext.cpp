// The colour a text dropped on the window stands for: the three forms of the colour boxes, whole,
// and nothing for any other text.

#include "mainwindow/colourtext.h"

#include <QTest>

using namespace tintwell;
using namespace Qt::StringLiterals;

// A single data-driven test: a row pairs a dropped text with the colour it must give, and a new
// form or a new refusal is one more row.
class TestColourText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void colourFromText_readsTheBoxFormsWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<ColorValue>("colour"); // -1: no colour
        QTest::newRow("#RRGGBB") << u"#3572A5"_s << rgb(0x35, 0x72, 0xA5);
        QTest::newRow("#rrggbb") << u"#e34c26"_s << rgb(0xE3, 0x4C, 0x26);
        QTest::newRow("RRGGBB with a letter") << u"ff8000"_s << rgb(0xFF, 0x80, 0x00);
        QTest::newRow("blanks and a line end around") << u"  #0AC878\n"_s << rgb(0x0A, 0xC8, 0x78);
        // These six digits would also pass as hex. Without a "#" or a letter they count as a
        // decimal number, while "ff8000" above is hex because of its letters.
        QTest::newRow("six digits are decimal") << u"123456"_s << ColorValue(123456);
        // Decimal carries red in the lowest byte: 53 + 114 * 256 + 165 * 65536 = 10842677, the
        // same colour as #3572A5.
        QTest::newRow("decimal") << u"10842677"_s << rgb(0x35, 0x72, 0xA5);
        QTest::newRow("decimal white") << u"16777215"_s << kWhite;
        QTest::newRow("decimal zero") << u"0"_s << kBlack;
        QTest::newRow("r,g,b") << u"53,114,165"_s << rgb(53, 114, 165);
        QTest::newRow("r, g, b") << u"10, 200, 120"_s << rgb(10, 200, 120);
        QTest::newRow("r,g,b at the ends") << u"255,255,255"_s << kWhite;
        QTest::newRow("a CSS name") << u"SteelBlue"_s << rgb(70, 130, 180);
        QTest::newRow("CSS rgb() with alpha") << u"rgb(72 64 134 / 50%)"_s << rgb(72, 64, 134);
        // One more than 16777215, which is white and the largest 24-bit value.
        QTest::newRow("decimal beyond white") << u"16777216"_s << kNoColor;
        QTest::newRow("a channel beyond 255") << u"300,0,0"_s << kNoColor;
        QTest::newRow("two channels") << u"1,2"_s << kNoColor;
        QTest::newRow("four channels") << u"1,2,3,4"_s << kNoColor;
        QTest::newRow("a negative channel") << u"-1,2,3"_s << kNoColor;
        QTest::newRow("five hex digits") << u"#12345"_s << kNoColor;
        QTest::newRow("seven hex digits") << u"#1234567"_s << kNoColor;
        QTest::newRow("not hex") << u"#12345G"_s << kNoColor;
        QTest::newRow("a word") << u"orange juice"_s << kNoColor;
        QTest::newRow("a colour inside a sentence") << u"use #3572A5 here"_s << kNoColor;
        QTest::newRow("empty") << QString() << kNoColor;
        // Two hundred digits overflow the built-in integer types, so the reader must refuse the
        // text and not wrap it into some colour.
        QTest::newRow("a long number") << u"1"_s.repeated(200) << kNoColor;
    }
    void colourFromText_readsTheBoxFormsWhole()
    {
        QFETCH(QString, text);
        QFETCH(ColorValue, colour);
        // An empty result becomes kNoColor here, so one column can hold both the colours and the
        // refusals.
        QCOMPARE(colourFromText(text).value_or(kNoColor), colour);
    }
};

QTEST_MAIN(TestColourText)
#include "test_colourtext.moc"
