// The copy forms and the contrast figures, row by row against a table that
// cssforms_reference.py computes on its own (exact fractions checked by Python's colorsys, and
// WCAG 2's luminance) when the tests run.

#include "colormodel/cssforms.h"

#include <QFile>
#include <QTest>

#include <cmath>

using namespace tintwell;

namespace {

QString text(const std::string& value) { return QString::fromStdString(value); }

// Spells a level as the reference table does. The switch has no default, so a compiler can warn
// when a new level is left out; a value outside the enum gives an empty string, which matches no
// expected level.
QString levelName(ContrastLevel level)
{
    switch (level) {
    case ContrastLevel::AAA: return QStringLiteral("AAA");
    case ContrastLevel::AA: return QStringLiteral("AA");
    case ContrastLevel::AALargeText: return QStringLiteral("AA-large");
    case ContrastLevel::None: return QStringLiteral("none");
    }
    return {};
}

} // namespace

class TestCssForms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Builds one row per table line. The ten fields are the colour as a decimal number, five
    // written forms, the contrast against white and against black, and the two level names.
    void formsAndContrast_matchTheReference_data()
    {
        QTest::addColumn<int>("colour");
        QTest::addColumn<QStringList>("forms");
        QTest::addColumn<double>("againstWhite");
        QTest::addColumn<double>("againstBlack");
        QTest::addColumn<QString>("levelWhite");
        QTest::addColumn<QString>("levelBlack");
        QFile table(QStringLiteral(TINTWELL_CSSFORMS_REFERENCE));
        QVERIFY2(table.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(table.fileName()));
        int rows = 0;
        while (!table.atEnd()) {
            // Trimming takes off the line end, which would otherwise stay in the last level name.
            // Splitting at '|' alone leaves commas and brackets inside the written forms intact.
            const QStringList fields = QString::fromLatin1(table.readLine().trimmed()).split(QLatin1Char('|'));
            QCOMPARE(fields.size(), 10);
            QTest::newRow(qPrintable(fields[1])) << fields[0].toInt() << fields.mid(1, 5) << fields[6].toDouble()
                                                 << fields[7].toDouble() << fields[8] << fields[9];
            ++rows;
        }
        // A table that is empty or cut short would otherwise pass with few or no rows.
        QVERIFY(rows > 5000);
    }
    void formsAndContrast_matchTheReference()
    {
        QFETCH(int, colour);
        QFETCH(QStringList, forms);
        QFETCH(double, againstWhite);
        QFETCH(double, againstBlack);
        QFETCH(QString, levelWhite);
        QFETCH(QString, levelBlack);
        // The first five forms of the menu; the CSS Color 4 forms after them are checked with the
        // reader in test_csscolour.
        QStringList written;
        // The order must be that of table fields 1 to 5, since the two lists are compared position
        // by position.
        for (const CopyForm form :
             {CopyForm::CssHex, CopyForm::CssRgb, CopyForm::CssHsl, CopyForm::HexLiteral, CopyForm::QColorCall})
            written << text(copyFormText(colour, form));
        QCOMPARE(written, forms);
        const double white = contrastRatio(colour, kWhite);
        const double black = contrastRatio(colour, kBlack);
        // The reference figures come from a separate computation and arrive as decimal text, so a
        // difference below 1e-9 is accepted. The levels are still compared exactly.
        QVERIFY2(std::abs(white - againstWhite) < 1e-9, qPrintable(QString::number(white, 'g', 17)));
        QVERIFY2(std::abs(black - againstBlack) < 1e-9, qPrintable(QString::number(black, 'g', 17)));
        QCOMPARE(contrastRatio(kWhite, colour), white); // either order
        QCOMPARE(levelName(contrastLevelOf(white)), levelWhite);
        QCOMPARE(levelName(contrastLevelOf(black)), levelBlack);
    }

    void highBits_areIgnored_data()
    {
        QTest::addColumn<int>("colour");
        // The low byte is red: 0xE3 is 227, 0x4C is 76 and 0x26 is 38.
        QTest::newRow("orange") << 0x0026'4CE3;
        QTest::newRow("white") << kWhite;
        QTest::newRow("black") << 0;
    }
    void highBits_areIgnored()
    {
        QFETCH(int, colour);
        // 0x7F00'0000 sets the high bits but leaves the sign bit clear, so the colour stays a
        // positive int. The luminance check sets just the lowest bit above the colour.
        for (const CopyForm form : kCopyForms)
            QCOMPARE(text(copyFormText(colour | 0x7F00'0000, form)), text(copyFormText(colour, form)));
        QCOMPARE(relativeLuminance(colour | 0x0100'0000), relativeLuminance(colour));
    }

    // The shown figure is cut to two decimals, not rounded: 2.9999 shows as 2.99. Rounded, it
    // would show 3 beside the level "none", although 3 is where AA-large starts.
    void levels_haveExactThresholds_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QString>("level");
        QTest::addColumn<double>("shown");
        QTest::newRow("1") << 1.0 << QStringLiteral("none") << 1.0;
        QTest::newRow("just below 3") << 2.9999 << QStringLiteral("none") << 2.99;
        QTest::newRow("3") << 3.0 << QStringLiteral("AA-large") << 3.0;
        QTest::newRow("just below 4.5") << 4.4999 << QStringLiteral("AA-large") << 4.49;
        QTest::newRow("4.5") << 4.5 << QStringLiteral("AA") << 4.5;
        QTest::newRow("just below 7") << 6.999 << QStringLiteral("AA") << 6.99;
        QTest::newRow("7") << 7.0 << QStringLiteral("AAA") << 7.0;
        QTest::newRow("21") << 21.0 << QStringLiteral("AAA") << 21.0;
    }
    void levels_haveExactThresholds()
    {
        QFETCH(double, ratio);
        QFETCH(QString, level);
        QFETCH(double, shown);
        // The level is taken from the full ratio, not from the shown one.
        QCOMPARE(levelName(contrastLevelOf(ratio)), level);
        QCOMPARE(contrastRatioShown(ratio), shown);
    }
};

QTEST_APPLESS_MAIN(TestCssForms)
#include "test_cssforms.moc"
