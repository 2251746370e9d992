// What the command-line pick prints for each --format, and which names --format takes. The
// expected lines are written out by hand (HSL from Python's colorsys, rounded as CSS rounds).

#include "colormodel/pickformat.h"

#include <QTest>

#include <algorithm>
#include <vector>

using namespace tintwell;

// Checks the pick formats in both directions: names are turned into a format by pickFormatNamed,
// and pickFormatText then writes a colour in that format. Qt Test pairs a test slot with the slot
// of the same name ending in _data and runs it once per row. The listed names are also checked for
// distinct formats, and near misses must give no format.
Q_DECLARE_METATYPE(tintwell::PickFormat)

class TestPickFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachFormat_printsTheColourInItsForm_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("colour");
        QTest::addColumn<QString>("line");
        // The packed int holds red in the lowest byte, so blue is 53 + 114 * 256 + 165 * 65536 =
        // 10842677, the number its decimal row expects, and not 0x3572A5.
        const int blue = rgb(53, 114, 165);    // #3572A5
        const int nearBlack = rgb(10, 11, 12); // #0A0B0C: every digit pair padded
        const int orange = rgb(255, 128, 0);   // #FF8000
        // Worked example for blue in hsl: the largest channel is 165 and the smallest 53, so
        // lightness is 218 / 510 = 43%, saturation 112 / 218 = 51% and hue 60 * (4 - 61 / 112) =
        // 207. In the name rows a leading ~ marks a colour that only comes near the named one: 70,
        // 130, 180 is steelblue itself, blue is not.
        const struct
        {
            const char* name;
            int colour;
            const char* line;
        } rows[] = {
            {"hex", blue, "#3572a5"},
            {"hex", nearBlack, "#0a0b0c"},
            {"hex", kBlack, "#000000"},
            {"HEX", blue, "#3572A5"},
            {"HEX", nearBlack, "#0A0B0C"},
            {"HEX", kWhite, "#FFFFFF"},
            {"rgb", blue, "rgb(53, 114, 165)"},
            {"rgb", nearBlack, "rgb(10, 11, 12)"},
            {"rgb", kWhite, "rgb(255, 255, 255)"},
            {"hsl", blue, "hsl(207, 51%, 43%)"},
            {"hsl", nearBlack, "hsl(210, 9%, 4%)"},
            {"hsl", orange, "hsl(30, 100%, 50%)"},
            {"hsl", kWhite, "hsl(0, 0%, 100%)"},
            {"decimal", blue, "10842677"},
            {"decimal", nearBlack, "789258"},
            {"decimal", kBlack, "0"},
            {"decimal", kWhite, "16777215"},
            {"channels", blue, "53,114,165"},
            {"channels", nearBlack, "10,11,12"},
            {"channels", kWhite, "255,255,255"},
            {"hwb", blue, "hwb(207.3 20.8% 35.3%)"},
            {"hwb", orange, "hwb(30.1 0% 0%)"},
            {"hwb", kWhite, "hwb(0 100% 0%)"},
            {"lab", blue, "lab(45.82 -7.38 -33.83)"},
            {"lab", orange, "lab(67.82 45.49 74.84)"},
            {"lab", kWhite, "lab(100 0 0)"},
            {"lch", blue, "lch(45.82 34.62 257.7)"},
            {"lch", orange, "lch(67.82 87.58 58.71)"},
            {"lch", kBlack, "lch(0 0 0)"},
            {"oklab", blue, "oklab(0.5354 -0.04074 -0.0937)"},
            {"oklab", orange, "oklab(0.7319 0.11186 0.14836)"},
            {"oklab", kWhite, "oklab(1 0 0)"},
            {"oklch", blue, "oklch(0.5354 0.10218 246.5)"},
            {"oklch", orange, "oklch(0.7319 0.1858 52.98)"},
            {"oklch", kWhite, "oklch(1 0 0)"},
            {"name", blue, "~steelblue"},
            {"name", rgb(70, 130, 180), "steelblue"},
            {"name", orange, "~darkorange"},
            {"name", rgb(0, 255, 255), "aqua"},
        };
        // The expected line goes in as an argument, not as part of the format string, because the
        // hsl and hwb lines contain percent signs.
        for (const auto& row : rows)
            QTest::addRow("%s %s", row.name, row.line)
                << QString::fromLatin1(row.name) << row.colour << QString::fromLatin1(row.line);
    }
    void eachFormat_printsTheColourInItsForm()
    {
        QFETCH(QString, name);
        QFETCH(int, colour);
        QFETCH(QString, line);
        const std::optional<PickFormat> format = pickFormatNamed(name.toStdString());
        // Leaves the test on an unknown name, before the empty optional would be dereferenced
        // below.
        QVERIFY(format);
        QCOMPARE(QString::fromStdString(pickFormatText(colour, *format)), line);
        // Bits above the 24 of a colour change nothing.
        QCOMPARE(QString::fromStdString(pickFormatText(colour | 0x7F00'0000, *format)), line);
    }

    void theDefault_isUpperCaseHex()
    {
        QCOMPARE(QString::fromStdString(pickFormatText(rgb(53, 114, 165), kDefaultPickFormat)),
                 QStringLiteral("#3572A5"));
    }

    // A name newly added to the list is covered here at once, but its printed form is checked only
    // when rows are added to the table above.
    void everyListedName_namesItsOwnFormat()
    {
        std::vector<PickFormat> seen;
        for (const std::string_view name : kPickFormatNames) {
            const std::optional<PickFormat> format = pickFormatNamed(name);
            QVERIFY2(format, name.data());
            // Searched before the push, or each format would find itself.
            QVERIFY2(std::find(seen.begin(), seen.end(), *format) == seen.end(), name.data());
            seen.push_back(*format);
        }
    }

    void otherNames_nameNoFormat_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        // Both hex and HEX are names with different output, so matching has to respect case.
        QTest::newRow("mixed case") << QStringLiteral("Hex");
        QTest::newRow("upper-case rgb") << QStringLiteral("RGB");
        QTest::newRow("leading space") << QStringLiteral(" hex");
        QTest::newRow("trailing space") << QStringLiteral("hsl ");
        QTest::newRow("a form of the copy menu") << QStringLiteral("0x");
        // This row and the next rule out matching by prefix, in either direction: chan begins
        // channels, and decimals begins with decimal.
        QTest::newRow("a prefix") << QStringLiteral("chan");
        QTest::newRow("longer") << QStringLiteral("decimals");
        QTest::newRow("rgba") << QStringLiteral("rgba");
    }
    void otherNames_nameNoFormat()
    {
        QFETCH(QString, name);
        QVERIFY(!pickFormatNamed(name.toStdString()));
    }
};

QTEST_APPLESS_MAIN(TestPickFormat)
#include "test_pickformat.moc"
