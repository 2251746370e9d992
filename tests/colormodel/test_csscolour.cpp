// The reader of colour texts and the CSS Color 4 writers: readings and coordinates row by row
// against tables that csscolour_reference.py computes on its own when the tests run, the named
// colours against Qt's own table of them, and a table of texts at the reader's edges.

#include "colormodel/csscolour.h"
#include "colormodel/cssforms.h"
#include "colormodel/cssnames.h"
#include "colormodel/pickformat.h"

#include <QColor>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <cmath>

using namespace tintwell;

// Lets std::optional<int> serve as a data column in the edge case table. The macro has to stay
// outside any namespace.
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

// The numbers in a written form, in order ("lab(52.26 -3.1 4)" gives 52.26, -3.1, 4).
QList<double> numbersIn(const QString& written)
{
    // Takes a sign and needs a digit before the point, so units and brackets are skipped, while a
    // number in exponent form would come out as two.
    static const QRegularExpression number(QStringLiteral("-?[0-9]+(\\.[0-9]+)?"));
    QList<double> result;
    for (const QRegularExpressionMatch& match : number.globalMatch(written))
        result << match.captured().toDouble();
    return result;
}

int decimalsOf(const QString& number)
{
    // Counts the characters after the point: "52.26" has its point at 2 and size 5, giving 2; "4"
    // has no point and gives 0.
    const qsizetype point = number.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : static_cast<int>(number.size() - point - 1);
}

// The written number is the reference rounded to the form's decimals: within half a unit of the
// last place the form allows (and a hair for the reference's own rounding).
bool writtenNear(double written, double expected, int decimals)
{
    // With two decimals the margin is 0.005 plus 0.0000001; with none it is 0.5.
    return std::abs(written - expected) <= 0.5 * std::pow(10.0, -decimals) + 1e-7;
}

// Distance around the circle, so that a hue rounded across the 0/360 seam still counts as near:
// for 359.9 and 0.1, d is 359.8 and the result 0.2.
double hueDistance(double a, double b)
{
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360 - d);
}

} // namespace

// The tests run the reader and the writers in opposite directions: texts with expected colours go
// in through readCssColour, and colours with expected coordinates go out through cssFormText,
// copyFormText and pickFormatText. Two data functions read tables from files whose paths the build
// supplies as macros, so those tables must exist before the tests run.
class TestCssColour : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readings_matchTheReference_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("colour");
        QTest::addColumn<bool>("alphaDropped");
        QTest::addColumn<bool>("gamutMapped");
        QFile table(QStringLiteral(TINTWELL_CSSCOLOUR_READINGS));
        // A failed check here leaves the data function at once, so a missing table is reported as
        // a failure instead of passing with no rows.
        QVERIFY2(table.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(table.fileName()));
        int rows = 0;
        int mapped = 0;
        while (!table.atEnd()) {
            const QStringList fields = QString::fromUtf8(table.readLine().trimmed()).split(QLatin1Char('|'));
            // One line is text|colour|alpha dropped|gamut mapped, with 1 marking a set flag. The
            // count is checked before the fields are indexed; a text holding a bar itself would
            // break the split.
            QCOMPARE(fields.size(), 4);
            QTest::newRow(qPrintable(fields[0])) << fields[0] << fields[1].toInt() << (fields[2] == QLatin1String("1"))
                                                 << (fields[3] == QLatin1String("1"));
            mapped += fields[3] == QLatin1String("1") ? 1 : 0;
            ++rows;
        }
        // Lower bounds, not exact counts: they catch a table that is empty or cut short, and one
        // with too few gamut-mapped rows to exercise that path, while letting the table grow.
        QVERIFY(rows > 4000);
        QVERIFY(mapped > 500);
    }
    void readings_matchTheReference()
    {
        QFETCH(QString, written);
        QFETCH(int, colour);
        QFETCH(bool, alphaDropped);
        QFETCH(bool, gamutMapped);
        const QByteArray utf8 = written.toUtf8();
        const std::optional<CssColourReading> reading = readCssColour(utf8.toStdString());
        // Has to come before the comparisons, which dereference the optional.
        QVERIFY(reading);
        QCOMPARE(reading->colour, colour);
        QCOMPARE(reading->alphaDropped, alphaDropped);
        QCOMPARE(reading->gamutMapped, gamutMapped);
    }

    void writtenForms_matchTheReference_data()
    {
        QTest::addColumn<int>("colour");
        QTest::addColumn<QList<double>>("lab");
        QTest::addColumn<QList<double>>("oklab");
        QTest::addColumn<QList<double>>("hwb");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("exact");
        QFile table(QStringLiteral(TINTWELL_CSSCOLOUR_COORDINATES));
        QVERIFY2(table.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(table.fileName()));
        int rows = 0;
        // Splits a field such as "52.26 -3.1 4" at single spaces into its numbers. It does not
        // check that there are three; the comparison in the test does that.
        const auto triple = [](const QString& field) {
            QList<double> values;
            for (const QString& part : field.split(QLatin1Char(' ')))
                values << part.toDouble();
            return values;
        };
        while (!table.atEnd()) {
            const QStringList fields = QString::fromUtf8(table.readLine().trimmed()).split(QLatin1Char('|'));
            // The fields are colour|lab|oklab|hwb|name|exact. The lch and oklch forms have no
            // fields because the test derives them from the rectangular ones.
            QCOMPARE(fields.size(), 6);
            QTest::newRow(qPrintable(fields[0])) << fields[0].toInt() << triple(fields[1]) << triple(fields[2])
                                                 << triple(fields[3]) << fields[4] << (fields[5] == QLatin1String("1"));
            ++rows;
        }
        QVERIFY(rows > 5000);
    }
    void writtenForms_matchTheReference()
    {
        QFETCH(int, colour);
        QFETCH(QList<double>, lab);
        QFETCH(QList<double>, oklab);
        QFETCH(QList<double>, hwb);
        QFETCH(QString, name);
        QFETCH(bool, exact);

        // Compares one written form with three expected numbers, in order. hueAt lists the
        // positions that are angles and are compared around the circle. The checking macros return
        // from the lambda alone, so after a mismatch the row is marked as failed but the remaining
        // forms are still checked.
        const auto check = [](const QString& written, const QString& function, const QList<double>& expected,
                              const QList<int>& hueAt) {
            // The bracket is part of the prefix and the match is at the start, so "oklab(" cannot
            // pass as "lab(".
            QVERIFY2(written.startsWith(function + QLatin1Char('(')) && written.endsWith(QLatin1Char(')')),
                     qPrintable(written));
            static const QRegularExpression number(QStringLiteral("-?[0-9]+(\\.[0-9]+)?"));
            int i = 0;
            for (const QRegularExpressionMatch& match : number.globalMatch(written)) {
                // Stops before indexing past the expected values when the text holds too many
                // numbers; the comparison with 3 after the loop catches too few.
                QVERIFY2(i < expected.size(), qPrintable(written));
                const double value = match.captured().toDouble();
                // The margin follows the digits actually written, so the forms may use different
                // precisions without the test having to know them.
                const int decimals = decimalsOf(match.captured());
                if (hueAt.contains(i)) {
                    QVERIFY2(hueDistance(value, expected[i]) <= 0.5 * std::pow(10.0, -decimals) + 1e-7,
                             qPrintable(written + QStringLiteral(" hue ") + QString::number(expected[i], 'f', 9)));
                } else {
                    QVERIFY2(writtenNear(value, expected[i], decimals),
                             qPrintable(written + QStringLiteral(" #") + QString::number(i) + QStringLiteral(" ")
                                        + QString::number(expected[i], 'f', 9)));
                }
                ++i;
            }
            QCOMPARE(i, 3);
        };
        // Turns lightness, a, b into lightness, chroma, hue. atan2 gives -180 to 180 degrees and
        // negative angles are moved up by 360: {50, 0, -10} becomes {50, 10, 270}.
        const auto polar = [](const QList<double>& rect) {
            double hue = std::atan2(rect[2], rect[1]) * 180 / M_PI;
            return QList<double>{rect[0], std::hypot(rect[1], rect[2]), hue < 0 ? hue + 360 : hue};
        };
        check(text(cssFormText(colour, CssForm::Lab)), QStringLiteral("lab"), lab, {});
        check(text(cssFormText(colour, CssForm::Oklab)), QStringLiteral("oklab"), oklab, {});
        const QList<double> lch = polar(lab);
        const QList<double> oklch = polar(oklab);
        // Where the chroma written is 0 the hue is written 0.
        const auto greyHue = [](const QString& written, QList<double> expected) {
            // Position 1 is the chroma. Near grey, a and b are so small that their angle is
            // arbitrary, hence the expected hue is replaced once the chroma has been rounded to 0
            // in the text. The list is taken by value, so the caller's copy keeps its computed
            // hue.
            if (numbersIn(written).value(1) == 0)
                expected[2] = 0;
            return expected;
        };
        const QString lchText = text(cssFormText(colour, CssForm::Lch));
        // The hue is the third number here and in oklch, but the first in hwb below.
        check(lchText, QStringLiteral("lch"), greyHue(lchText, lch), {2});
        const QString oklchText = text(cssFormText(colour, CssForm::Oklch));
        check(oklchText, QStringLiteral("oklch"), greyHue(oklchText, oklch), {2});
        const QString hwbText = text(cssFormText(colour, CssForm::Hwb));
        // The number pattern passes over units, so the percent signs of whiteness and blackness
        // are checked separately.
        QVERIFY2(hwbText.count(QLatin1Char('%')) == 2, qPrintable(hwbText));
        check(hwbText, QStringLiteral("hwb"), hwb, {0});

        // An inexact name is marked differently by the two writers: "≈ " with a space in the
        // copied form, "~" without one in the picked form. The reference table says which names
        // are exact.
        QCOMPARE(text(copyFormText(colour, CopyForm::CssName)), exact ? name : QStringLiteral("≈ ") + name);
        QCOMPARE(text(pickFormatText(colour, PickFormat::Name)), exact ? name : QStringLiteral("~") + name);
    }

    void namedColours_areCssColour4sList()
    {
        QCOMPARE(kCssNamedColours.size(), 148u);
        for (std::size_t i = 0; i < kCssNamedColours.size(); ++i) {
            const CssNamedColour& entry = kCssNamedColours[i];
            const QString name = QString::fromLatin1(entry.name.data(), static_cast<qsizetype>(entry.name.size()));
            // Strict order also rules out repeated names.
            if (i > 0)
                QVERIFY2(kCssNamedColours[i - 1].name < entry.name, qPrintable(name));
            QCOMPARE(name, name.toLower());
            // Qt's keyword table is SVG's, which CSS took over; it lacks only rebeccapurple.
            const QColor qt = QColor::fromString(name);
            // Rebeccapurple is given by its channels, since Qt's answer is not used for it.
            const ColorValue expected =
                name == QLatin1String("rebeccapurple") ? rgb(0x66, 0x33, 0x99) : rgb(qt.red(), qt.green(), qt.blue());
            // An unknown name gives an invalid QColor whose channels read 0, so validity is
            // checked as well, or such a name could pass as black.
            QVERIFY2(name == QLatin1String("rebeccapurple") || qt.isValid(), qPrintable(name));
            QCOMPARE(entry.value, expected);
            // Read back in any case, also through the reader of whole texts.
            QCOMPARE(cssNamedColour(name.toUpper().toStdString()), std::optional<ColorValue>(expected));
            // The space in front and the tab behind must be ignored by the reader.
            const std::optional<CssColourReading> read = readCssColour(" " + name.toStdString() + "\t");
            QVERIFY(read);
            QCOMPARE(read->colour, expected);
        }
        // Both spellings of every grey.
        for (const char* grey :
             {"darkgray", "darkgrey", "darkslategray", "darkslategrey", "dimgray", "dimgrey", "gray", "grey",
              "lightgray", "lightgrey", "lightslategray", "lightslategrey", "slategray", "slategrey"})
            QVERIFY2(cssNamedColour(grey), grey);
    }

    void colourName_isTheFirstExactNameOrTheNearest_data()
    {
        QTest::addColumn<int>("colour");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("exact");
        // Where two names share a value, the one earlier in the table is expected. The table is in
        // ascending order, so that is the alphabetically first: aqua, fuchsia, gray.
        QTest::newRow("aqua before cyan") << rgb(0, 255, 255) << QStringLiteral("aqua") << true;
        QTest::newRow("fuchsia before magenta") << rgb(255, 0, 255) << QStringLiteral("fuchsia") << true;
        QTest::newRow("gray before grey") << rgb(128, 128, 128) << QStringLiteral("gray") << true;
        QTest::newRow("rebeccapurple") << rgb(102, 51, 153) << QStringLiteral("rebeccapurple") << true;
        // One step of red away from steelblue (70, 130, 180), which is enough to make the name
        // inexact.
        QTest::newRow("beside steelblue") << rgb(71, 130, 180) << QStringLiteral("steelblue") << false;
        QTest::newRow("near black") << rgb(1, 1, 1) << QStringLiteral("black") << false;
        QTest::newRow("near white") << rgb(254, 254, 254) << QStringLiteral("white") << false;
        // The value is 255 + 16777216 = 16777471; with the top byte masked off it is plain red,
        // and the match still counts as exact.
        QTest::newRow("bits 24..31 ignored") << (rgb(255, 0, 0) | 0x0100'0000) << QStringLiteral("red") << true;
    }
    void colourName_isTheFirstExactNameOrTheNearest()
    {
        QFETCH(int, colour);
        QFETCH(QString, name);
        QFETCH(bool, exact);
        const CssColourName found = cssColourName(colour);
        QCOMPARE(QString::fromLatin1(found.name.data(), static_cast<qsizetype>(found.name.size())), name);
        QCOMPARE(found.exact, exact);
    }

    void readerEdgeCases_data()
    {
        QTest::addColumn<QString>("written");
        // An empty colour has two meanings, told apart by gamutMapped: with false the text must be
        // refused, with true it must be read but its value is not compared here.
        QTest::addColumn<std::optional<int>>("colour");
        QTest::addColumn<bool>("alphaDropped");
        QTest::addColumn<bool>("gamutMapped");
        const auto none = std::optional<int>();
        const auto colour = [](int r, int g, int b) { return std::optional<int>(rgb(r, g, b)); };
        // Hex forms.
        QTest::newRow("#abc widened") << QStringLiteral("#abc") << colour(0xaa, 0xbb, 0xcc) << false << false;
        // Short digits are doubled, so the alpha d becomes dd, or 221. That is below 255 and sets
        // the flag; f becomes ff, fully opaque, and does not.
        QTest::newRow("#abcd alpha dropped") << QStringLiteral("#ABCD") << colour(0xaa, 0xbb, 0xcc) << true << false;
        QTest::newRow("#abcf opaque") << QStringLiteral("#abcf") << colour(0xaa, 0xbb, 0xcc) << false << false;
        QTest::newRow("#rrggbb") << QStringLiteral("#FF8000") << colour(255, 128, 0) << false << false;
        QTest::newRow("#rrggbbaa") << QStringLiteral("#ff800080") << colour(255, 128, 0) << true << false;
        QTest::newRow("#rrggbbff") << QStringLiteral("#ff8000ff") << colour(255, 128, 0) << false << false;
        QTest::newRow("spaces around") << QStringLiteral(" \t#ff8000\n ") << colour(255, 128, 0) << false << false;
        // The digit counts accepted in these rows are 3, 4, 6 and 8.
        QTest::newRow("five digits") << QStringLiteral("#12345") << none << false << false;
        QTest::newRow("not hex") << QStringLiteral("#GG8000") << none << false << false;
        QTest::newRow("# alone") << QStringLiteral("#") << none << false << false;
        QTest::newRow("space inside") << QStringLiteral("#ff 8000") << none << false << false;
        QTest::newRow("empty") << QString() << none << false << false;
        QTest::newRow("spaces only") << QStringLiteral("   ") << none << false << false;
        // The program's own forms.
        QTest::newRow("decimal") << QStringLiteral("33023") << colour(255, 128, 0) << false << false;
        // The decimal form has red in the lowest byte: 33023 is 255 + 128 * 256, which is red 255,
        // green 128. The range ends at 16777215, or 0xFFFFFF, and the next value is refused, not
        // wrapped.
        QTest::newRow("decimal white") << QStringLiteral("16777215") << colour(255, 255, 255) << false << false;
        QTest::newRow("decimal beyond white") << QStringLiteral("16777216") << none << false << false;
        QTest::newRow("decimal negative") << QStringLiteral("-5") << none << false << false;
        QTest::newRow("channels") << QStringLiteral("255,128,0") << colour(255, 128, 0) << false << false;
        QTest::newRow("channels spaced") << QStringLiteral("255, 128 , 0") << colour(255, 128, 0) << false << false;
        QTest::newRow("channel above 255") << QStringLiteral("256,0,0") << none << false << false;
        QTest::newRow("two channels") << QStringLiteral("255,255") << none << false << false;
        QTest::newRow("four channels") << QStringLiteral("0,0,0,1") << none << false << false;
        QTest::newRow("channel fraction") << QStringLiteral("1.5,0,0") << none << false << false;
        // Here red comes first, unlike the decimal form: E3, 4C, 26 are 227, 76, 38. Six digits
        // are needed; the three-digit widening of # forms does not apply.
        QTest::newRow("hex literal") << QStringLiteral("0xE34C26") << colour(227, 76, 38) << false << false;
        QTest::newRow("hex literal short") << QStringLiteral("0xE34") << none << false << false;
        QTest::newRow("QColor call") << QStringLiteral("QColor(227, 76, 38)") << colour(227, 76, 38) << false << false;
        // The QColor form takes whole numbers separated by commas, without the freedoms of the CSS
        // functions.
        QTest::newRow("QColor fraction") << QStringLiteral("QColor(227.5, 76, 38)") << none << false << false;
        QTest::newRow("QColor spaces") << QStringLiteral("QColor(227 76 38)") << none << false << false;
        // rgb() and rgba().
        QTest::newRow("rgb legacy") << QStringLiteral("rgb(255, 128, 0)") << colour(255, 128, 0) << false << false;
        QTest::newRow("rgb modern") << QStringLiteral("rgb(255 128 0)") << colour(255, 128, 0) << false << false;
        QTest::newRow("RGB upper case") << QStringLiteral("RGB(255 128 0)") << colour(255, 128, 0) << false << false;
        QTest::newRow("rgba legacy alpha")
            << QStringLiteral("rgba(255,128,0,.5)") << colour(255, 128, 0) << true << false;
        QTest::newRow("rgb slash alpha") << QStringLiteral("rgb(255 128 0/50%)") << colour(255, 128, 0) << true
                                         << false;
        QTest::newRow("rgb alpha 1") << QStringLiteral("rgb(255 128 0 / 1)") << colour(255, 128, 0) << false << false;
        // An alpha above 1 counts as opaque, so nothing is reported as dropped.
        QTest::newRow("rgb alpha above 1")
            << QStringLiteral("rgb(255 128 0 / 2)") << colour(255, 128, 0) << false << false;
        // In the alpha place none counts as 0, fully transparent, so the flag is set.
        QTest::newRow("rgb alpha none") << QStringLiteral("rgb(255 128 0 / none)") << colour(255, 128, 0) << true
                                        << false;
        // 50% is 127.5, which rounds up to 128.
        QTest::newRow("rgb percentages") << QStringLiteral("rgb(100%, 50%, 0%)") << colour(255, 128, 0) << false
                                         << false;
        // With commas, percentages and numbers may not be mixed; the same mixture with spaces is
        // accepted in the next row.
        QTest::newRow("rgb legacy mixed types") << QStringLiteral("rgb(100%, 128, 0)") << none << false << false;
        QTest::newRow("rgb modern mixed types")
            << QStringLiteral("rgb(100% 128 0)") << colour(255, 128, 0) << false << false;
        QTest::newRow("rgb none") << QStringLiteral("rgb(none 128 0)") << colour(0, 128, 0) << false << false;
        // The keyword none belongs to the space-separated syntax, where it reads as 0; with commas
        // the whole text is refused.
        QTest::newRow("rgb legacy none") << QStringLiteral("rgb(none, 128, 0)") << none << false << false;
        // Channels out of range are cut to 0 .. 255 (300 to 255, -20 to 0), and this does not
        // count as gamut mapping.
        QTest::newRow("rgb clamped") << QStringLiteral("rgb(300 -20 0)") << colour(255, 0, 0) << false << false;
        // The separators may not be mixed: one comma commits the whole list to commas, and the
        // slash before alpha goes with spaces.
        QTest::newRow("rgb commas and spaces") << QStringLiteral("rgb(255, 128 0)") << none << false << false;
        QTest::newRow("rgb comma then slash") << QStringLiteral("rgb(255, 128, 0 / 0.5)") << none << false << false;
        QTest::newRow("rgb two values") << QStringLiteral("rgb(255 128)") << none << false << false;
        QTest::newRow("rgb four values") << QStringLiteral("rgb(255 128 0 1)") << none << false << false;
        QTest::newRow("rgb trailing comma") << QStringLiteral("rgb(255, 128, 0,)") << none << false << false;
        QTest::newRow("rgb no closing") << QStringLiteral("rgb(255 128 0") << none << false << false;
        // The bracket must follow the function name directly.
        QTest::newRow("rgb space before paren") << QStringLiteral("rgb (255 128 0)") << none << false << false;
        QTest::newRow("rgb text after") << QStringLiteral("rgb(255 128 0) x") << none << false << false;
        QTest::newRow("rgb unit") << QStringLiteral("rgb(255px 128 0)") << none << false << false;
        QTest::newRow("rgb exponent") << QStringLiteral("rgb(2.55e2 1.28E+2 0)") << colour(255, 128, 0) << false
                                      << false;
        QTest::newRow("rgb two slashes") << QStringLiteral("rgb(1 2 3 / / 1)") << none << false << false;
        // hsl(), hsla(), hwb().
        QTest::newRow("hsl legacy") << QStringLiteral("hsl(120, 100%, 25%)") << colour(0, 128, 0) << false << false;
        // Saturation and lightness need their percent sign in the comma form; the space form below
        // also takes bare numbers.
        QTest::newRow("hsl legacy numbers") << QStringLiteral("hsl(120, 100, 25)") << none << false << false;
        QTest::newRow("hsl modern numbers") << QStringLiteral("hsl(120 100 25)") << colour(0, 128, 0) << false << false;
        // Half a circle in each unit: 0.5 turn, 200 grad, pi rad and 180 degrees lead to the same
        // cyan, as does -180.
        QTest::newRow("hsl turn") << QStringLiteral("hsl(0.5turn 100% 50%)") << colour(0, 255, 255) << false << false;
        QTest::newRow("hsl grad") << QStringLiteral("hsl(200grad 100% 50%)") << colour(0, 255, 255) << false << false;
        QTest::newRow("hsl rad") << QStringLiteral("hsl(3.14159265rad 100% 50%)") << colour(0, 255, 255) << false
                                 << false;
        QTest::newRow("hsl DEG") << QStringLiteral("hsl(180DEG 100% 50%)") << colour(0, 255, 255) << false << false;
        QTest::newRow("hsl negative hue")
            << QStringLiteral("hsl(-180 100% 50%)") << colour(0, 255, 255) << false << false;
        QTest::newRow("hsl hue percentage") << QStringLiteral("hsl(50% 100% 50%)") << none << false << false;
        // A hue of none reads as 0 degrees, which is red.
        QTest::newRow("hsl none hue") << QStringLiteral("hsl(none 100% 50%)") << colour(255, 0, 0) << false << false;
        QTest::newRow("hsla modern alpha")
            << QStringLiteral("hsla(0 100% 50% / 0.1)") << colour(255, 0, 0) << true << false;
        QTest::newRow("hsl saturation clamped")
            << QStringLiteral("hsl(0 150% 50%)") << colour(255, 0, 0) << false << false;
        QTest::newRow("hwb") << QStringLiteral("hwb(0 0% 0%)") << colour(255, 0, 0) << false << false;
        // Whiteness and blackness add up to 120%, more than the whole, so they are scaled down and
        // the hue drops out: 60 / 120 is 0.5, giving a grey of 128.
        QTest::newRow("hwb grey") << QStringLiteral("hwb(90 60% 60%)") << colour(128, 128, 128) << false << false;
        QTest::newRow("hwb commas") << QStringLiteral("hwb(0, 0%, 0%)") << none << false << false;
        // Lab and friends.
        QTest::newRow("lab white") << QStringLiteral("lab(100 0 0)") << colour(255, 255, 255) << false << false;
        // Lightness is cut to 100 first, so the result is white without the gamut flag.
        QTest::newRow("lab lightness above")
            << QStringLiteral("lab(150 0 0)") << colour(255, 255, 255) << false << false;
        QTest::newRow("lab commas") << QStringLiteral("lab(50, 0, 0)") << none << false << false;
        QTest::newRow("oklab black") << QStringLiteral("oklab(0 0 0)") << colour(0, 0, 0) << false << false;
        QTest::newRow("oklab percent") << QStringLiteral("oklab(100% 0% 0%)") << colour(255, 255, 255) << false
                                       << false;
        QTest::newRow("oklab none") << QStringLiteral("oklab(none none none)") << colour(0, 0, 0) << false << false;
        // Too much chroma for sRGB: the row expects a reading with the flag set and leaves the
        // value open.
        QTest::newRow("oklch far out") << QStringLiteral("oklch(0.7 0.4 150)") << std::optional<int>() << false << true;
        // With a chroma of 0 the hue has no effect, so this row checks that the unit is accepted;
        // lightness 50 gives the grey 119.
        QTest::newRow("lch hue in turns")
            << QStringLiteral("lch(50 0 0.25turn)") << colour(119, 119, 119) << false << false;
        // color().
        QTest::newRow("color srgb") << QStringLiteral("color(srgb 1 0.5 0)") << colour(255, 128, 0) << false << false;
        QTest::newRow("color srgb percent")
            << QStringLiteral("color(SRGB 100% 50% 0%)") << colour(255, 128, 0) << false << false;
        // The channels are linear light here: 0.2158605 becomes about 0.502 after the sRGB curve,
        // and 0.502 * 255 rounds to 128.
        QTest::newRow("color srgb-linear")
            << QStringLiteral("color(srgb-linear 1 0.2158605 0)") << colour(255, 128, 0) << false << false;
        QTest::newRow("color p3 red outside")
            << QStringLiteral("color(display-p3 1 0 0)") << std::optional<int>() << false << true;
        // An excess this small is not reported: 1.001 * 255 is 255.255, which rounds to 255 like
        // the edge itself.
        QTest::newRow("color srgb just outside")
            << QStringLiteral("color(srgb 1.001 0.5 0)") << colour(255, 128, 0) << false << false;
        QTest::newRow("color unknown space") << QStringLiteral("color(rec2020 1 0 0)") << none << false << false;
        QTest::newRow("color no space") << QStringLiteral("color(1 0 0)") << none << false << false;
        QTest::newRow("color alpha") << QStringLiteral("color(srgb 0 0 0 / 0.5)") << colour(0, 0, 0) << true << false;
        // Names and keywords.
        QTest::newRow("name any case") << QStringLiteral("SteelBlue") << colour(70, 130, 180) << false << false;
        // Reads as black with its alpha dropped, so the flag is what tells it from the name black.
        QTest::newRow("transparent") << QStringLiteral("transparent") << colour(0, 0, 0) << true << false;
        QTest::newRow("unknown name") << QStringLiteral("steelbleu") << none << false << false;
        // Refused because the keyword has no value of its own; it depends on the element it is
        // used on.
        QTest::newRow("currentcolor") << QStringLiteral("currentcolor") << none << false << false;
        QTest::newRow("two names") << QStringLiteral("red blue") << none << false << false;
        QTest::newRow("unknown function") << QStringLiteral("device-cmyk(0 0 0 1)") << none << false << false;
        QTest::newRow("calc") << QStringLiteral("rgb(calc(1) 0 0)") << none << false << false;
        // The mark that the picked form puts before an inexact name is not accepted on the way
        // back in.
        QTest::newRow("nearest mark") << QStringLiteral("~steelblue") << none << false << false;
    }
    void readerEdgeCases()
    {
        QFETCH(QString, written);
        QFETCH(std::optional<int>, colour);
        QFETCH(bool, alphaDropped);
        QFETCH(bool, gamutMapped);
        const std::optional<CssColourReading> reading = readCssColour(written.toStdString());
        // Rows that expect a refusal end here, so the code below can rely on a reading being due.
        if (!colour && !gamutMapped) {
            // The message dereferences the reading only when there is one, and then shows in hex
            // the colour that was wrongly read.
            QVERIFY2(!reading, reading ? qPrintable(QString::number(reading->colour, 16)) : "");
            return;
        }
        QVERIFY(reading);
        // A colour far outside sRGB is checked for its flag only; the reference table checks its
        // mapped value.
        if (colour)
            QCOMPARE(reading->colour, *colour);
        QCOMPARE(reading->alphaDropped, alphaDropped);
        QCOMPARE(reading->gamutMapped, gamutMapped);
    }
};

QTEST_APPLESS_MAIN(TestCssColour)
#include "test_csscolour.moc"
