/*
 * Checks two constant colour tables, the named web colours that feed a list and the 224-entry
 * standard palette, against literal values and Qt's keyword colours. The helper loadedList runs
 * the loader with a callback that gathers its items, and lookUp searches that list by colour, so
 * the tests see items at the positions in which the loader hands them out. Colours are integers
 * with red in the lowest byte, so 0x0066CC is red 204, green 102, blue 0. The palette test
 * declared first has to run before anything calls the loader; the tests otherwise share no state,
 * since a fresh list is built on every call.
 */
#include "colormodel/colortables.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QTest>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace tintwell;

namespace {

struct ListItem
{
    std::string text;
    // Holds -1 for the leading item, a value outside the 0 .. kWhite range of the real colours.
    ColorValue data;
};

std::vector<ListItem> loadedList()
{
    std::vector<ListItem> items;
    // The callback copies the text into a string of its own, so the returned list does not depend
    // on how long the loader's view stays valid.
    modColor::LoadColorTables([&items](std::string_view text, ColorValue data) {
        items.push_back({std::string(text), data});
    });
    return items;
}

// The lookup the display refresh makes: the first of items 1 .. count - 1 holding the colour,
// or item 0 when none does.
int lookUp(const std::vector<ListItem>& items, ColorValue colour)
{
    // Starts at 1 because item 0 is the fallback, not a candidate. A search for -1 therefore also
    // ends at 0, by way of the fallback and not by matching item 0's own -1.
    for (std::size_t index = 1; index < items.size(); ++index) {
        if (items[index].data == colour)
            return static_cast<int>(index);
    }
    return 0;
}

// Six channel values pass: 0, 51, 102, 153, 204 and 255. Three such channels give 6 * 6 * 6 = 216
// colours, the count the last palette test relies on.
bool isWebSafeChannel(int channel) { return channel % 51 == 0; }

} // namespace

class TestColorTables : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the slots in the order of declaration, so this one must stay ahead of the tests
    // that call the loader.
    void standardPalette_isWholeBeforeAnyListIsLoaded();

    void loadColorTables_givesLeadingItemAndWebColours();
    void webNames_lowerCaseAndStrictlyAscending();
    void webNames_leaveOutStandardTwins_data();
    void webNames_leaveOutStandardTwins();
    void webColours_matchStandardKeywordsExceptDarkSeaGreen();
    void webColours_listDifferences_data();
    void webColours_listDifferences();
    void webColours_inRangeAndDistinctButTwoPairs();
    void webLookup_findsFirstMatch_data();
    void webLookup_findsFirstMatch();

    void standardPalette_knownEntries_data();
    void standardPalette_knownEntries();
    void standardPalette_holdsEachWebSafeColourOnceAndEightExtraWhites();
};

void TestColorTables::standardPalette_isWholeBeforeAnyListIsLoaded()
{
    // Runs first: the palette is constant data, not a copy filled when a list is loaded.
    QCOMPARE(kStandardColors.front(), kWhite);
    QCOMPARE(kStandardColors[1], 0x0066CC);
    QCOMPARE(kStandardColors.back(), kWhite);
    // Exactly one entry may be black (0), so entries left at zero in an unfilled table would push
    // the count above one.
    QCOMPARE(std::count(kStandardColors.begin(), kStandardColors.end(), kBlack), 1);
}

void TestColorTables::loadColorTables_givesLeadingItemAndWebColours()
{
    const std::vector<ListItem> items = loadedList();
    // 140 web colours plus the leading item.
    QCOMPARE(items.size(), std::size_t{141});
    QCOMPARE(QString::fromStdString(items[0].text), QStringLiteral("[not in the list]"));
    QCOMPARE(items[0].data, -1);
    QCOMPARE(QString::fromStdString(items[1].text), QStringLiteral("aliceblue"));
    QCOMPARE(items[1].data, rgb(240, 248, 255));
    QCOMPARE(QString::fromStdString(items[140].text), QStringLiteral("yellowgreen"));
    QCOMPARE(items[140].data, 3329434);
    // List positions are one ahead of table positions because of the leading item: item 1 is
    // kWebColors[0], item 140 is kWebColors[139].
    for (int index = 1; index <= kWebColorCount; ++index) {
        QCOMPARE(items[static_cast<std::size_t>(index)].text, std::string(kWebColors[index - 1].name));
        QCOMPARE(items[static_cast<std::size_t>(index)].data, kWebColors[index - 1].value);
    }
}

void TestColorTables::webNames_lowerCaseAndStrictlyAscending()
{
    for (std::size_t index = 0; index < kWebColors.size(); ++index) {
        const std::string_view name = kWebColors[index].name;
        QVERIFY(!name.empty());
        for (const char c : name)
            QVERIFY2(c >= 'a' && c <= 'z', name.data());
        // Strictly less, so a repeated name fails as well as one out of order.
        if (index > 0)
            QVERIFY2(kWebColors[index - 1].name < name, name.data());
    }
}

void TestColorTables::webNames_leaveOutStandardTwins_data()
{
    QTest::addColumn<QString>("name");
    // Keywords the table must not hold. Two of them appear there under another spelling
    // (cornflower, fuchia), and the other seven are second spellings of greys. From the 147 SVG
    // keywords, 147 - 9 + 2 gives the table's 140.
    const char* const leftOut[] = {"cornflowerblue", "fuchsia",   "darkgrey",       "darkslategrey", "dimgrey",
                                   "grey",           "lightgray", "lightslategrey", "slategrey"};
    for (const char* name : leftOut)
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestColorTables::webNames_leaveOutStandardTwins()
{
    QFETCH(QString, name);
    for (const WebColor& colour : kWebColors)
        QVERIFY(QString::fromLatin1(colour.name.data(), static_cast<qsizetype>(colour.name.size())) != name);
}

void TestColorTables::webColours_matchStandardKeywordsExceptDarkSeaGreen()
{
    // QColor knows the SVG 1.1 keyword colours, the same set as the CSS extended keywords.
    for (const WebColor& colour : kWebColors) {
        QString keyword = QString::fromLatin1(colour.name.data(), static_cast<qsizetype>(colour.name.size()));
        // Two names are not keywords as the table spells them, so they are translated before
        // QColor is asked; untranslated, they would give an invalid colour.
        if (keyword == u"cornflower")
            keyword = QStringLiteral("cornflowerblue");
        else if (keyword == u"fuchia")
            keyword = QStringLiteral("fuchsia");
        const QColor standard(keyword);
        QVERIFY2(standard.isValid(), qPrintable(keyword));
        ColorValue expected = rgb(standard.red(), standard.green(), standard.blue());
        // The one value that differs from the keyword's. The standard value is asserted first, so
        // the replacement of blue 143 by 139 rests on a checked starting point.
        if (keyword == u"darkseagreen") {
            QCOMPARE(expected, rgb(143, 188, 143));
            expected = rgb(143, 188, 139);
        }
        QCOMPARE(colour.value, expected);
    }
}

void TestColorTables::webColours_listDifferences_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    // The rows stream plain int values into this column, which works because ColorValue is int; Qt
    // Test stops on a column whose type differs from the value streamed.
    QTest::addColumn<ColorValue>("data");

    QTest::newRow("cornflower") << 18 << QStringLiteral("cornflower") << 15570276;
    // 9157775 is 0x8BBC8F: red 143, green 188, blue 139.
    QTest::newRow("darkseagreen") << 34 << QStringLiteral("darkseagreen") << 9157775;
    QTest::newRow("fuchia") << 46 << QStringLiteral("fuchia") << 16711935;
}

void TestColorTables::webColours_listDifferences()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(ColorValue, data);
    const std::vector<ListItem> items = loadedList();
    QCOMPARE(QString::fromStdString(items[static_cast<std::size_t>(index)].text), text);
    QCOMPARE(items[static_cast<std::size_t>(index)].data, data);
}

void TestColorTables::webColours_inRangeAndDistinctButTwoPairs()
{
    QHash<ColorValue, QList<int>> indicesByColour;
    const std::vector<ListItem> items = loadedList();
    for (std::size_t index = 1; index < items.size(); ++index) {
        QVERIFY(items[index].data >= 0 && items[index].data <= kWhite);
        // Indices are appended in ascending order, so the lists compared below can be written in
        // list order.
        indicesByColour[items[index].data] << static_cast<int>(index);
    }
    // Two colours carry two names each, so 140 names leave 138 distinct keys.
    QCOMPARE(indicesByColour.size(), kWebColorCount - 2);
    for (auto it = indicesByColour.cbegin(); it != indicesByColour.cend(); ++it) {
        if (it.key() == 16776960)
            QCOMPARE(it.value(), (QList<int>{3, 21}));
        else if (it.key() == 16711935)
            QCOMPARE(it.value(), (QList<int>{46, 80}));
        else
            QCOMPARE(it.value().size(), 1);
    }
}

void TestColorTables::webLookup_findsFirstMatch_data()
{
    QTest::addColumn<ColorValue>("colour");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");

    QTest::newRow("aqua before cyan") << 16776960 << 3 << QStringLiteral("aqua");
    QTest::newRow("fuchia before magenta") << 16711935 << 46 << QStringLiteral("fuchia");
    // One step of blue decides this row and the next darkseagreen row: 143 finds nothing and falls
    // back to item 0, 139 finds item 34.
    QTest::newRow("standard darkseagreen has no name")
        << rgb(143, 188, 143) << 0 << QStringLiteral("[not in the list]");
    QTest::newRow("darkseagreen") << rgb(143, 188, 139) << 34 << QStringLiteral("darkseagreen");
    QTest::newRow("gray") << 8421504 << 51 << QStringLiteral("gray");
    QTest::newRow("lightgrey") << rgb(211, 211, 211) << 69 << QStringLiteral("lightgrey");
    QTest::newRow("black") << 0 << 8 << QStringLiteral("black");
    QTest::newRow("white") << kWhite << 137 << QStringLiteral("white");
    QTest::newRow("no colour is never found") << -1 << 0 << QStringLiteral("[not in the list]");
    QTest::newRow("unnamed colour") << rgb(1, 2, 3) << 0 << QStringLiteral("[not in the list]");
}

void TestColorTables::webLookup_findsFirstMatch()
{
    QFETCH(ColorValue, colour);
    QFETCH(int, index);
    QFETCH(QString, text);
    const std::vector<ListItem> items = loadedList();
    QCOMPARE(lookUp(items, colour), index);
    QCOMPARE(QString::fromStdString(items[static_cast<std::size_t>(index)].text), text);
}

void TestColorTables::standardPalette_knownEntries_data()
{
    // Entries count from 1 and run down the grid's columns, 14 to a column: entry n stands in
    // column (n - 1) / 14 and row (n - 1) % 14, both from 0. Entry 217 is column 15, row 6.
    QTest::addColumn<int>("entry");
    QTest::addColumn<ColorValue>("colour");

    QTest::newRow("1 white") << 1 << kWhite;
    QTest::newRow("2 red 204 green 102") << 2 << 26316;
    QTest::newRow("112 black") << 112 << 0;
    QTest::newRow("224 white") << 224 << kWhite;
    QTest::newRow("217 red") << 217 << rgb(0, 0, 255);

    // The top and bottom cell of every grid column, written as 0xBBGGRR like the table.
    const std::pair<int, ColorValue> columnEnds[] = {
        {1, 0xFFFFFF},   {15, 0xCCFFFF},  {29, 0x99FFFF},  {43, 0x66FFFF},  {57, 0x33FFFF},  {71, 0x00FFFF},
        {85, 0x00CCCC},  {99, 0x66CCFF},  {113, 0x00CCFF}, {127, 0x33CCFF}, {141, 0x0099CC}, {155, 0x3399CC},
        {169, 0x006699}, {183, 0x0099FF}, {197, 0x3399FF}, {211, 0x6699CC}, {14, 0x339999},  {28, 0x009999},
        {42, 0x006666},  {56, 0xCCCCCC},  {70, 0x999999},  {84, 0x666666},  {98, 0x333333}};
    // The bottom cells not in this array are covered elsewhere: entry 112 by its own row above,
    // and the eight whites by the whole-palette test.
    for (const auto& [entry, colour] : columnEnds)
        QTest::addRow("column end %d", entry) << entry << colour;
}

void TestColorTables::standardPalette_knownEntries()
{
    QFETCH(int, entry);
    QFETCH(ColorValue, colour);
    QCOMPARE(kStandardColors[static_cast<std::size_t>(entry - 1)], colour);
}

void TestColorTables::standardPalette_holdsEachWebSafeColourOnceAndEightExtraWhites()
{
    // The list is loaded for its effect alone, so that the checks below also show the palette
    // unchanged after a load.
    loadedList();
    const QSet<int> extraWhites{126, 140, 154, 168, 182, 196, 210, 224};
    QSet<ColorValue> seen;
    for (int entry = 1; entry <= kStandardPaletteCount; ++entry) {
        const ColorValue colour = kStandardColors[static_cast<std::size_t>(entry - 1)];
        QVERIFY(isWebSafeChannel(colour & 0xFF));
        QVERIFY(isWebSafeChannel((colour >> 8) & 0xFF));
        QVERIFY(isWebSafeChannel((colour >> 16) & 0xFF));
        // Rejects values above 24 bits and negative ones too, since shifting -1 right leaves -1.
        QCOMPARE(colour >> 24, 0);
        if (extraWhites.contains(entry)) {
            QCOMPARE(colour, kWhite);
            // The extra whites close the eight right-hand grid columns, in the bottom row.
            QCOMPARE((entry - 1) % 14, 13);
            QVERIFY((entry - 1) / 14 >= 8);
            // Skipping the extra whites keeps them out of the repeat check; white is counted once,
            // through entry 1.
            continue;
        }
        QVERIFY2(!seen.contains(colour), qPrintable(QStringLiteral("entry %1 repeats a colour").arg(entry)));
        seen.insert(colour);
    }
    // There are just 216 web-safe colours, so 216 distinct ones among entries already proved
    // web-safe means that none is absent.
    QCOMPARE(seen.size(), 216);
}

// No application object is created; the tests use QColor and strings, which need none.
QTEST_APPLESS_MAIN(TestColorTables)

#include "test_colortables.moc"
