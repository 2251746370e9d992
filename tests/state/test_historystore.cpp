// The history of picked colours in the store: newest first, each colour once, at most fifty; two
// stores writing at once lose nothing; a damaged, hostile or missing history reads as what it
// safely can, and neither it nor a pick ever costs the slots or another line of the file.

#include "historywriterprocess.h"

#include "state/slotstore.h"
#include "state/slotvalue.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

using namespace tintwell;
using namespace Qt::StringLiterals;

namespace {

// Has to name the file that a SlotStore made with "Tintwell" uses, since the tests write and read
// it behind the store's back.
QString storePath() { return SlotStore::configHome() + u"/Tintwell/Tintwell.ini"_s; }

// False as well when fewer bytes were taken than given. The file closes on return, so a store made
// afterwards sees the whole text.
bool writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

QByteArray readFile(const QString& path)
{
    // A file that cannot be opened gives a text no test expects, so it is not mistaken for an
    // empty one.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Slot i holds the colour 100 + i.
QByteArray elevenSlots()
{
    // Color0=100, Color1=101 and so on, one line per slot. The text ends with a line break and no
    // blank line, so a test can append a section directly.
    QByteArray text = "[Slots]\n";
    for (int i = 0; i < kSlotCount; ++i)
        text += "Color" + QByteArray::number(i) + '=' + QByteArray::number(100 + i) + '\n';
    return text;
}

// The same colours as elevenSlots() writes, as a loaded store should hold them. Change the two
// together.
SlotStore::Slots elevenSlotColours()
{
    SlotStore::Slots slots{};
    for (int i = 0; i < kSlotCount; ++i)
        slots[i] = 100 + i;
    return slots;
}

// What a fresh instance reads from the file.
SlotStore::History historyInFile()
{
    SlotStore reader(u"Tintwell"_s);
    // A store that cannot be read gives the single entry -2, which no test expects. An empty
    // history would hide the failure in tests that expect an empty one.
    return reader.storedHistory().value_or(SlotStore::History{-2});
}

} // namespace

class TestHistoryStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and each data row, so none sees the file of the one before. It deletes
    // the store's whole folder under configHome(), then makes it anew for writeFile().
    void init()
    {
        QDir(QFileInfo(storePath()).path()).removeRecursively();
        QVERIFY(QDir().mkpath(QFileInfo(storePath()).path()));
    }

    void picks_newestFirstAndATakenAgainColourMovesToTheFront_data()
    {
        QTest::addColumn<QList<ColorValue>>("picks");
        QTest::addColumn<QList<ColorValue>>("history");
        QTest::newRow("one") << QList<ColorValue>{255} << QList<ColorValue>{255};
        QTest::newRow("three, newest first") << QList<ColorValue>{1, 2, 3} << QList<ColorValue>{3, 2, 1};
        // After 1, 2, 3 the history is 3, 2, 1; picking 1 again takes it from the end and puts it
        // in front, and the others keep their order.
        QTest::newRow("the oldest again") << QList<ColorValue>{1, 2, 3, 1} << QList<ColorValue>{1, 3, 2};
        QTest::newRow("the newest again") << QList<ColorValue>{1, 2, 2} << QList<ColorValue>{2, 1};
        QTest::newRow("black and white") << QList<ColorValue>{kBlack, kWhite, kBlack}
                                         << QList<ColorValue>{kBlack, kWhite};
        // The test expects Stored for the two values left out as well: leaving out what is no
        // colour does not count as a failure.
        QTest::newRow("no colour and out of range left out")
            << QList<ColorValue>{7, kNoColor, kWhite + 1, 8} << QList<ColorValue>{8, 7};
    }
    void picks_newestFirstAndATakenAgainColourMovesToTheFront()
    {
        QFETCH(QList<ColorValue>, picks);
        QFETCH(QList<ColorValue>, history);
        SlotStore store(u"Tintwell"_s);
        // A missing file is no error: load() succeeds and the history is empty.
        QVERIFY(store.load());
        QVERIFY(store.history().isEmpty());
        for (const ColorValue colour : picks)
            QCOMPARE(store.addToHistory(colour), SlotStore::Outcome::Stored);
        // Checked twice, in the store that picked and through a fresh one, so that memory and file
        // cannot drift apart.
        QCOMPARE(store.history(), history);
        QCOMPARE(historyInFile(), history);
    }

    void sixtyPicks_keepTheNewestFifty()
    {
        SlotStore store(u"Tintwell"_s);
        QVERIFY(store.load());
        for (ColorValue colour = 1; colour <= 60; ++colour)
            QCOMPARE(store.addToHistory(colour * 1000), SlotStore::Outcome::Stored);
        SlotStore::History expected;
        // Colours 60 down to 11 are exactly fifty; the picks of 1 to 10 have dropped out.
        for (ColorValue colour = 60; colour > 10; --colour)
            expected.append(colour * 1000);
        QCOMPARE(store.history(), expected);
        QCOMPARE(historyInFile(), expected);
        // A colour that had dropped out comes back at the front; the oldest one left goes.
        QCOMPARE(store.addToHistory(5000), SlotStore::Outcome::Stored);
        // 5000 was not among the fifty, so its return pushes out the oldest, 11000, and the length
        // stays at the limit.
        QCOMPARE(store.history().size(), kHistoryLength);
        QCOMPARE(store.history().constFirst(), 5000);
        QVERIFY(!store.history().contains(11000));
        QCOMPARE(historyInFile(), store.history());
    }

    void twoStores_eachTakesOverTheOthersPicksAndNothingIsLost()
    {
        QVERIFY(writeFile(storePath(), elevenSlots()));
        SlotStore first(u"Tintwell"_s);
        SlotStore second(u"Tintwell"_s);
        QVERIFY(first.load());
        QVERIFY(second.load());
        // Set up before the first pick so that its signal is counted too.
        QSignalSpy firstSees(&first, &SlotStore::historyChanged);
        QCOMPARE(first.addToHistory(0x0000FF), SlotStore::Outcome::Stored);
        // The second read the store before the first wrote: it takes that pick over and keeps it.
        QCOMPARE(second.addToHistory(0x00FF00), SlotStore::Outcome::Stored);
        QCOMPARE(second.history(), (SlotStore::History{0x00FF00, 0x0000FF}));
        QCOMPARE(historyInFile(), (SlotStore::History{0x00FF00, 0x0000FF}));
        // The first follows the file.
        QTRY_COMPARE(first.history(), (SlotStore::History{0x00FF00, 0x0000FF}));
        // One signal for its own pick and one for the pick taken over from the file. More are
        // allowed, as the file may be noticed more than once.
        QVERIFY(firstSees.size() >= 2);
        // A slot stored meanwhile keeps the history, and the history keeps the slots.
        QCOMPARE(first.store(4, 0x123456), SlotStore::Outcome::Stored);
        // Here 0x0000FF moves from the back to the front of what the file holds, and the slot the
        // first store has just written must survive this write.
        QCOMPARE(second.addToHistory(0x0000FF), SlotStore::Outcome::Stored);
        QCOMPARE(historyInFile(), (SlotStore::History{0x0000FF, 0x00FF00}));
        SlotStore reader(u"Tintwell"_s);
        QVERIFY(reader.load());
        SlotStore::Slots slots = elevenSlotColours();
        slots[4] = 0x123456;
        QCOMPARE(reader.slots(), slots);
    }

    void twoProcessesPickingAtOnce_loseNothing()
    {
        // Twice 25 is exactly the fifty the history holds. With more, picks would drop out by the
        // limit and could not be told from picks lost between the processes.
        constexpr int kEach = 25;
        QVERIFY(writeFile(storePath(), elevenSlots()));
        HistoryWriter first;
        HistoryWriter second;
        QVERIFY(first.start());
        QVERIFY(second.start());
        // Both stand ready before either writes, so that their picks fall together.
        QVERIFY(first.send(QByteArray("pick 1000 ") + QByteArray::number(kEach)));
        QVERIFY(second.send(QByteArray("pick 2000 ") + QByteArray::number(kEach)));
        // The answer comes once all 25 picks are written, so after both answers the file is
        // complete.
        QCOMPARE(first.answer(), QByteArray("stored"));
        QCOMPARE(second.answer(), QByteArray("stored"));
        QVERIFY(first.endsCleanly());
        QVERIFY(second.endsCleanly());

        const SlotStore::History history = historyInFile();
        // How the two series interleave is not fixed, so the total is checked first and then each
        // series by itself. The ranges 1000 to 1024 and 2000 to 2024 do not overlap, which lets a
        // colour tell which process picked it.
        QCOMPARE(history.size(), 2 * kEach);
        // Each process's picks, newest first, in the order it made them.
        for (const ColorValue base : {1000, 2000}) {
            SlotStore::History own;
            for (const ColorValue colour : history)
                if (colour >= base && colour < base + kEach)
                    own.append(colour);
            SlotStore::History expected;
            for (int i = kEach - 1; i >= 0; --i)
                expected.append(base + i);
            QCOMPARE(own, expected);
        }
        SlotStore reader(u"Tintwell"_s);
        QVERIFY(reader.load());
        QCOMPARE(reader.slots(), elevenSlotColours());
    }

    // "section" is placed between the slots and another section of the file; "history" is what
    // must still be read from it.
    void damagedHistory_readsWhatItSafelyCanAndAPickKeepsTheSlots_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QList<ColorValue>>("history");
        QTest::newRow("in order") << QByteArray("[History]\nColor0=3\nColor1=2\nColor2=1\n")
                                  << QList<ColorValue>{3, 2, 1};
        // Sorted as text, Color10 comes before Color2. The number in the key decides the place,
        // and the gap from 3 to 9 is skipped.
        QTest::newRow("keys out of order, as a settings writer sorts them")
            << QByteArray("[History]\nColor10=10\nColor0=0\nColor2=2\nColor1=1\n") << QList<ColorValue>{0, 1, 2, 10};
        // 16777216 is one past white and 99999999999 does not fit 32 bits. A plus sign is
        // accepted, so +5 reads as 5 and, with 6, is all that remains.
        QTest::newRow("not numbers, out of range, signed, nested")
            << QByteArray("[History]\nColor0=abc\nColor1=-1\nColor2=16777216\nColor3=99999999999\nColor4=+5\n"
                          "Color5=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\0)\nColor6=6\nColor7=\n")
            << QList<ColorValue>{5, 6};
        QTest::newRow("repeats keep the newest place")
            << QByteArray("[History]\nColor0=9\nColor1=8\nColor2=9\nColor3=7\n") << QList<ColorValue>{9, 8, 7};
        // The places run from 0 to 49, so Color50 is one too far. Color01 and the others are not
        // the plain form of a number and do not count as places.
        QTest::newRow("keys beyond fifty, with zeros, signs or blanks left out")
            << QByteArray("[History]\nColor50=50\nColor01=1\nColor-1=2\nColor 3=3\nColor49=49\nColor=4\n")
            << QList<ColorValue>{49};
        QTest::newRow("the last line of a key wins")
            << QByteArray("[History]\nColor0=1\n[History]\nColor0=2\n") << QList<ColorValue>{2};
        QTest::newRow("quoted and commented")
            << QByteArray("[History]\nColor0=\"77\"\nColor1=88 ; a comment\n") << QList<ColorValue>{77, 88};
        // About 900,000 characters in a single value. It is dropped like any other value that is
        // no number, and the line after it still counts.
        QTest::newRow("a value nested a hundred thousand deep")
            << QByteArray("[History]\nColor0=" + QByteArray("@Variant(").repeated(100000) + "\nColor1=5\n")
            << QList<ColorValue>{5};
        // The length 4 is given because the text starts with a zero byte, which would otherwise
        // end it at once.
        QTest::newRow("binary noise") << QByteArray("[History]\nColor0=") + QByteArray("\0\xff\xfe\n", 4)
                                             + QByteArray("\x01\x02=3\nColor1=4\n")
                                      << QList<ColorValue>{4};
        QTest::newRow("no section") << QByteArray() << QList<ColorValue>{};
        // The missing bracket does not lose the section: the line below it is still read as
        // history.
        QTest::newRow("an unclosed header") << QByteArray("[History\nColor0=5\n") << QList<ColorValue>{5};
    }
    void damagedHistory_readsWhatItSafelyCanAndAPickKeepsTheSlots()
    {
        QFETCH(QByteArray, section);
        QFETCH(QList<ColorValue>, history);
        const QByteArray other = "[Other]\nNotes=kept as it is\n";
        const QByteArray contents = elevenSlots() + section + other;
        QVERIFY(writeFile(storePath(), contents));

        SlotStore store(u"Tintwell"_s);
        QVERIFY(store.load());
        QCOMPARE(store.history(), history);
        QCOMPARE(store.slots(), elevenSlotColours());

        // No row contains 0xABCDEF, so this pick adds a new colour at the front in each of them.
        QCOMPARE(store.addToHistory(0xABCDEF), SlotStore::Outcome::Stored);
        SlotStore::History after = historyWithPicked(history, 0xABCDEF);
        QCOMPARE(store.history(), after);
        QCOMPARE(historyInFile(), after);
        const QByteArray written = readFile(storePath());
        // The slots' lines must stand byte for byte where they were. The message shows just 400
        // bytes, since one row's file is close to a megabyte.
        QVERIFY2(written.startsWith(elevenSlots()), written.left(400).constData());
        QVERIFY2(written.contains(other), written.right(400).constData());
        SlotStore reader(u"Tintwell"_s);
        QVERIFY(reader.load());
        QCOMPARE(reader.slots(), elevenSlotColours());
    }

    void olderStoreWithoutHistory_readsEmptyAndAPickAddsASectionAtTheEnd()
    {
        const QByteArray contents = elevenSlots() + "\n[Other]\nNotes=1\n";
        QVERIFY(writeFile(storePath(), contents));
        SlotStore store(u"Tintwell"_s);
        QVERIFY(store.load());
        QVERIFY(store.history().isEmpty());
        // An optional that holds an empty history: the file was read and has none. An unreadable
        // store gives no value at all.
        QCOMPARE(store.storedHistory(), std::optional<SlotStore::History>(SlotStore::History{}));
        QCOMPARE(store.addToHistory(255), SlotStore::Outcome::Stored);
        // Compared as a whole: the old text is untouched, and the new section follows it after one
        // blank line.
        QCOMPARE(readFile(storePath()), contents + "\n[History]\nColor0=255\n");
        // A slot stored later keeps the history line for line.
        QCOMPARE(store.store(0, 1), SlotStore::Outcome::Stored);
        QVERIFY(readFile(storePath()).endsWith("\n[History]\nColor0=255\n"));
        QCOMPARE(historyInFile(), SlotStore::History{255});
    }

    void unreadableStore_pickShowsButIsWrittenOnlyOnceItCanBe()
    {
        // A folder where the file should be: it exists, and cannot be read as one.
        QVERIFY(QDir().mkpath(storePath()));
        SlotStore store(u"Tintwell"_s);
        QVERIFY(!store.load());
        QVERIFY(!store.storedHistory());
        // NotRead means the pick is held in memory but not written. The store has to keep it,
        // because the pick that succeeds below must bring it along.
        QCOMPARE(store.addToHistory(1), SlotStore::Outcome::NotRead);
        QCOMPARE(store.addToHistory(2), SlotStore::Outcome::NotRead);
        QCOMPARE(store.history(), (SlotStore::History{2, 1}));
        QVERIFY(QDir(storePath()).exists());

        // rmdir() removes an empty folder only, so this also shows that nothing was written into
        // it.
        QVERIFY(QDir().rmdir(storePath()));
        QVERIFY(writeFile(storePath(), elevenSlots() + "[History]\nColor0=9\n"));
        QCOMPARE(store.addToHistory(3), SlotStore::Outcome::Stored);
        // The picks made while the store could not be read go in front, newest first, and the 9
        // found in the file follows them.
        QCOMPARE(store.history(), (SlotStore::History{3, 2, 1, 9}));
        QCOMPARE(historyInFile(), (SlotStore::History{3, 2, 1, 9}));
    }
};

// Provides the application object that the store's file watching, QTRY_COMPARE and the child
// processes rely on for their events.
QTEST_MAIN(TestHistoryStore)
#include "test_historystore.moc"
