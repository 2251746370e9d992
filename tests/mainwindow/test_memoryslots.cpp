// The eleven memory slots and their store, through the real widgets and a real settings file.

#include "slotinstanceprocess.h"
#include "windowprobe.h"

#include "mainwindow/noticebar.h"
#include "mainwindow/texts.h"
#include "palette/blendbar.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

using namespace tintwell;
using namespace tintwell::probe;

namespace {

// The path has to be the one the window itself uses, so that a test can prepare the file before a
// window is built and inspect it afterwards.
QString storePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Tintwell/Tintwell.ini");
}

// Call this before building the window whose start it should affect, since the slots are read at
// construction. The file is closed when the function returns. A failed QVERIFY here leaves this
// helper, not the test that called it.
void writeStore(const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(storePath()).path());
    QFile file(storePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

// A fresh QSettings reads the Slots section and returns its values as text, so tests compare the
// exact digits written. Keys look like "Color3", and keys of other sections are left out.
QMap<QString, QString> storedSlots()
{
    QSettings store(storePath(), QSettings::IniFormat);
    store.beginGroup(QStringLiteral("Slots"));
    QMap<QString, QString> slots;
    for (const QString& key : store.childKeys())
        slots[key] = store.value(key).toString();
    return slots;
}

void pressSlot(frmColorPicker& window, int index, Qt::MouseButton button, Qt::KeyboardModifiers keys = {})
{
    QTest::mouseClick(WindowProbe::lbSlot(window)[index], button, keys, QPoint(5, 5));
}

// A request to the second process to store a colour in a slot, such as "store 5 65280" for green
// in slot 5. It answers "stored".
QByteArray storeLine(int index, ColorValue colour)
{
    return "store " + QByteArray::number(index) + ' ' + QByteArray::number(colour);
}

// A request to the second process to wait until its slot shows a colour, such as "wait 2 255" for
// red in slot 2. It answers "shows".
QByteArray waitLine(int index, ColorValue colour)
{
    return "wait " + QByteArray::number(index) + ' ' + QByteArray::number(colour);
}

} // namespace

// Tests prepare the store, build a window that reads it, press slots, then check both the widgets
// and the file. A restart is played by building another window over the same file. Colours are
// stored as decimal numbers with red in the lowest byte.
class TestMemorySlots : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The store is a real file that outlives a test function, so it is cleared before each one.
    // The path may hold a folder or a file, hence two removals.
    void init()
    {
        QDir(storePath()).removeRecursively(); // left by a test that made it a folder
        QFile::remove(storePath());
    }

    void firstRun_allSlotsWhiteBlankWithTheirTip()
    {
        frmColorPicker window;
        for (ColorLabel* slot : WindowProbe::lbSlot(window)) {
            QCOMPARE(slot->BackColor(), kWhite);
            // A blank slot has a single space as its caption, not an empty string.
            QCOMPARE(slot->Caption(), QStringLiteral(" "));
            QCOMPARE(slot->toolTip(), QStringLiteral("Right-click to remember, left-click to retrieve"));
        }
        QVERIFY(!QFile::exists(storePath())); // nothing written until a slot changes
    }

    void rightPress_storesTheShownColourAndARestartShowsIt()
    {
        {
            frmColorPicker window;
            commit(window, rgb(255, 0, 0));
            pressSlot(window, 3, Qt::RightButton, Qt::ControlModifier);
            QCOMPARE(WindowProbe::lbSlot(window)[3]->BackColor(), rgb(255, 0, 0));
            QCOMPARE(window.state().committed(), rgb(255, 0, 0));
            // Storing one slot writes all eleven: red as 255 and the ten untouched ones as white,
            // 16777215.
            const auto slots = storedSlots();
            QCOMPARE(slots.size(), 11);
            for (int i = 0; i < 11; ++i)
                QCOMPARE(slots.value(QStringLiteral("Color%1").arg(i)),
                         i == 3 ? QStringLiteral("255") : QStringLiteral("16777215"));
        }
        // The first window is gone by now, so the colour can only have come from the file.
        frmColorPicker restarted;
        QCOMPARE(WindowProbe::lbSlot(restarted)[3]->BackColor(), rgb(255, 0, 0));
        QCOMPARE(WindowProbe::lbSlot(restarted)[4]->BackColor(), kWhite);
    }

    void middlePress_storesLikeRightAndTakesTheFieldNotTheBar()
    {
        frmColorPicker window;
        commit(window, rgb(0, 255, 0));
        // The bar now runs from green to blue over a blue field. The slot must take the blue,
        // which is stored as 255 * 65536 = 16711680.
        WindowProbe::ShowGradient(window, window.state().committed(), rgb(0, 0, 255)); // field background now blue
        pressSlot(window, 10, Qt::MiddleButton, Qt::AltModifier);
        QCOMPARE(WindowProbe::lbSlot(window)[10]->BackColor(), rgb(0, 0, 255));
        QCOMPARE(storedSlots().value(QStringLiteral("Color10")), QStringLiteral("16711680"));
        QVERIFY(showsBlend(window, rgb(0, 255, 0), rgb(0, 0, 255))); // the store changed nothing shown
    }

    void leftPress_retrievesOrBlendsWithShiftAlone_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("blends");
        // These rows differ in modifiers alone, because the left button is fixed in the test body.
        // Shift together with another modifier counts as a plain retrieve.
        QTest::newRow("none") << 0 << false;
        QTest::newRow("shift") << int(Qt::ShiftModifier) << true;
        QTest::newRow("ctrl+shift") << int(Qt::ShiftModifier | Qt::ControlModifier) << false;
        QTest::newRow("alt+shift") << int(Qt::ShiftModifier | Qt::AltModifier) << false;
    }
    void leftPress_retrievesOrBlendsWithShiftAlone()
    {
        QFETCH(int, modifiers);
        QFETCH(bool, blends);
        writeStore("[Slots]\nColor5=255\n");
        frmColorPicker window;
        QCOMPARE(WindowProbe::lbSlot(window)[5]->BackColor(), rgb(255, 0, 0));
        commit(window, rgb(0, 0, 255));
        pressSlot(window, 5, Qt::LeftButton, Qt::KeyboardModifiers(modifiers));
        // The slot's colour is committed whether or not a bar is drawn, so the next check is the
        // one that separates the rows.
        QCOMPARE(window.state().committed(), rgb(255, 0, 0));
        QCOMPARE(showsBlend(window, rgb(0, 0, 255), rgb(255, 0, 0)), blends);
    }

    void leftPressWithTheShadeView_rendersTheSquareForTheNewColour()
    {
        writeStore("[Slots]\nColor0=65280\n");
        frmColorPicker window;
        WindowProbe::opPal(window)[0]->click();
        pressSlot(window, 0, Qt::LeftButton);
        // The corner at (255, 0) of the shade square carries the pure slot colour, here 65280,
        // which is green.
        QCOMPARE(WindowProbe::pcMain(window)->Point(255, 0), rgb(0, 255, 0));
        // With the standard view the panel keeps its grid.
        WindowProbe::opPal(window)[1]->click();
        // The image is taken after the switch of view, so it holds the grid and not the shade
        // square.
        const QImage grid = WindowProbe::pcMain(window)->image();
        pressSlot(window, 0, Qt::LeftButton);
        QCOMPARE(WindowProbe::pcMain(window)->image(), grid);
    }

    void damagedValues_readAsWhiteAndTheOthersAreKept()
    {
        // The bad values cover text, 2^32, a negative number, an exponent form and 16777216, one
        // above white. Color7 stands under [Other] and must not be taken for a slot.
        writeStore(
            "garbage line without equals\n[Slots]\nColor0=255\nColor1=abc\nColor2=4294967296\n"
            "Color3=-1\nColor4= 12\nColor5=1e3\nColor6=65280\nColor8=16777216\n=\n\xff\xfe\n[Other]\nColor7=1\n");
        frmColorPicker window;
        QCOMPARE(WindowProbe::lbSlot(window)[0]->BackColor(), 255);
        QCOMPARE(WindowProbe::lbSlot(window)[1]->BackColor(), kWhite);
        QCOMPARE(WindowProbe::lbSlot(window)[2]->BackColor(), kWhite);
        QCOMPARE(WindowProbe::lbSlot(window)[5]->BackColor(), kWhite);
        QCOMPARE(WindowProbe::lbSlot(window)[6]->BackColor(), 65280);
        QCOMPARE(WindowProbe::lbSlot(window)[7]->BackColor(), kWhite); // missing in this section
        QCOMPARE(WindowProbe::lbSlot(window)[3]->BackColor(), kWhite); // numbers, but no colour
        QCOMPARE(WindowProbe::lbSlot(window)[8]->BackColor(), kWhite);
        // A colour other than the slot's is committed first, so that retrieving slot 6 has a
        // visible effect.
        commit(window, rgb(1, 1, 1));
        pressSlot(window, 6, Qt::LeftButton);
        QCOMPARE(shown(window), 65280);
    }

    void damagedOrMissingSection_readsWhiteAndAStoreKeepsEverythingValid_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QList<int>>("slots");
        const int w = kWhite;
        QTest::newRow("no Slots section") << QByteArray("[General]\nColor0=255\n[Other]\nColor3=255\n")
                                          << QList<int>{w, w, w, w, w, w, w, w, w, w, w};
        QTest::newRow("empty file") << QByteArray() << QList<int>{w, w, w, w, w, w, w, w, w, w, w};
        // The edges of signed 32-bit range lie outside 0 to 16777215 and read as white, whether or
        // not they fit an int. Color4=0 is valid and stays black, and Color5 is the highest valid
        // value, white itself.
        QTest::newRow("32-bit edges") << QByteArray("[Slots]\nColor0=2147483647\nColor1=2147483648\n"
                                                    "Color2=-2147483648\nColor3=-2147483649\nColor4=0\n"
                                                    "Color5=16777215\n[Other]\nColor3=255\n")
                                      << QList<int>{w, w, w, w, 0, w, w, w, w, w, w};
        // The Slots section appears twice, and valid keys from both count: Color1 from the first
        // and Color9 from the second. Color2 fails on its trailing letter.
        QTest::newRow("garbage around good lines")
            << QByteArray("\x01\x02garbage\n[Slots]\nColor1=65280\n;comment\n==\n[[Slots]\nColor2=12x\n"
                          "[Slots]\nColor9=255\n\xff\xfe\xfd\n[Other]\nColor3=255\n")
            << QList<int>{w, 65280, w, w, w, w, w, w, w, 255, w};
    }
    void damagedOrMissingSection_readsWhiteAndAStoreKeepsEverythingValid()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QList<int>, slots);
        // The file must be in place before the next line builds the window.
        writeStore(contents);
        frmColorPicker window;
        for (int i = 0; i < kSlotCount; ++i)
            QCOMPARE(WindowProbe::lbSlot(window)[i]->BackColor(), slots.at(i));

        commit(window, rgb(0, 0, 128));
        pressSlot(window, 7, Qt::RightButton);
        // QFETCH made a local copy, so the expected list can follow the store: slot 7 becomes 128
        // * 65536 = 8388608. The loop below then expects white's number in place of the damaged
        // values.
        slots[7] = rgb(0, 0, 128);
        const auto stored = storedSlots();
        for (int i = 0; i < kSlotCount; ++i)
            QCOMPARE(stored.value(QStringLiteral("Color%1").arg(i)), QString::number(slots.at(i)));
        // Another section of the file outlives the store.
        if (contents.contains("[Other]")) {
            QSettings store(storePath(), QSettings::IniFormat);
            QCOMPARE(store.value(QStringLiteral("Other/Color3")).toString(), QStringLiteral("255"));
        }
        // The file as rewritten must read back to the same eleven colours.
        frmColorPicker restarted;
        for (int i = 0; i < kSlotCount; ++i)
            QCOMPARE(WindowProbe::lbSlot(restarted)[i]->BackColor(), slots.at(i));
    }

    void twoInstances_keepAndShowEachOthersSlots()
    {
        // No store and no folder yet: the first store makes both.
        QDir(QFileInfo(storePath()).path()).removeRecursively();
        // The other instance is a separate process, started before the store or its folder exists.
        // It must therefore notice a file that appears later.
        SlotInstance other;
        QVERIFY(other.start());
        frmColorPicker window;

        // This instance stores, then the other one, which read the store before either did.
        commit(window, rgb(255, 0, 0));
        pressSlot(window, 2, Qt::RightButton);
        // The other process read its slots before slot 2 was stored here. Unless it takes in the
        // file's present contents when storing, it would write its old white over slot 2.
        QCOMPARE(other.ask(storeLine(5, rgb(0, 255, 0))), QByteArray("stored"));
        auto stored = storedSlots();
        QCOMPARE(stored.size(), kSlotCount);
        for (int i = 0; i < kSlotCount; ++i) {
            const ColorValue expected = i == 2 ? rgb(255, 0, 0) : i == 5 ? rgb(0, 255, 0) : kWhite;
            QCOMPARE(stored.value(QStringLiteral("Color%1").arg(i)), QString::number(expected));
        }
        // Each shows what the other stored.
        QTRY_COMPARE(WindowProbe::lbSlot(window)[5]->BackColor(), rgb(0, 255, 0));
        QCOMPARE(other.ask(waitLine(2, rgb(255, 0, 0))), QByteArray("shows"));

        // Once more the other way round, over a store that exists by now.
        commit(window, rgb(0, 0, 255));
        pressSlot(window, 7, Qt::MiddleButton);
        QCOMPARE(other.ask(waitLine(7, rgb(0, 0, 255))), QByteArray("shows"));
        // Slot 2 was first stored by this instance, so this checks that the later store wins
        // whichever process makes it. Slots 5 and 7 must come through unchanged.
        QCOMPARE(other.ask(storeLine(2, rgb(9, 9, 9))), QByteArray("stored"));
        QTRY_COMPARE(WindowProbe::lbSlot(window)[2]->BackColor(), rgb(9, 9, 9));
        stored = storedSlots();
        QCOMPARE(stored.value(QStringLiteral("Color2")), QString::number(rgb(9, 9, 9)));
        QCOMPARE(stored.value(QStringLiteral("Color5")), QString::number(rgb(0, 255, 0)));
        QCOMPARE(stored.value(QStringLiteral("Color7")), QString::number(rgb(0, 0, 255)));

        frmColorPicker restarted;
        QCOMPARE(WindowProbe::lbSlot(restarted)[2]->BackColor(), rgb(9, 9, 9));
        QCOMPARE(WindowProbe::lbSlot(restarted)[5]->BackColor(), rgb(0, 255, 0));
        QCOMPARE(WindowProbe::lbSlot(restarted)[7]->BackColor(), rgb(0, 0, 255));
    }

    void store_replacesTheFileWholeAndLeavesNothingBeside()
    {
        writeStore("[Slots]\nColor4=255\n[Other]\nName=kept\n");
        const QString folder = QFileInfo(storePath()).path();
        frmColorPicker window;
        commit(window, rgb(0, 128, 0));
        pressSlot(window, 0, Qt::RightButton);
        // Hidden and system entries are listed too, so a temporary or lock file left beside the
        // store would fail the comparison.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                 QStringList{QStringLiteral("Tintwell.ini")});
        QSettings store(storePath(), QSettings::IniFormat);
        QCOMPARE(store.value(QStringLiteral("Slots/Color0")).toString(), QString::number(rgb(0, 128, 0)));
        QCOMPARE(store.value(QStringLiteral("Slots/Color4")).toString(), QStringLiteral("255"));
        QCOMPARE(store.value(QStringLiteral("Other/Name")).toString(), QStringLiteral("kept"));
    }

    void unreadableStore_showsWhiteAndSaysSo()
    {
        // A folder where the file should be cannot be read, whoever runs the test.
        QDir().mkpath(storePath());
        // The window must still come up with usable white slots. The folder in the file's place is
        // cleared by init() before the next test.
        frmColorPicker window;
        for (ColorLabel* slot : WindowProbe::lbSlot(window))
            QCOMPARE(slot->BackColor(), kWhite);
        QVERIFY(WindowProbe::noticeBar(window)->isVisible());
        QCOMPARE(WindowProbe::noticeBar(window)->text(), texts::slotsUnreadable());
    }

    void readableStore_saysNothing()
    {
        writeStore("[Slots]\nColor1=255\n");
        frmColorPicker window;
        // This is the counterpart of the unreadable case: a store that lacks most slots is normal
        // and gives no notice.
        QVERIFY(!WindowProbe::noticeBar(window)->isVisible());
    }

    void unwritableStore_keepsTheSlotsShown()
    {
        // A regular file where the settings folder should be.
        const QString folder = QFileInfo(storePath()).path();
        // The order matters: the folder must go before a file can take its name, and its parent
        // must exist for the file to be created.
        QDir(folder).removeRecursively();
        QDir().mkpath(QFileInfo(folder).path());
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        frmColorPicker window;
        commit(window, rgb(12, 34, 56));
        pressSlot(window, 1, Qt::RightButton);
        // The slot keeps the new colour in the window even though writing it failed, and the left
        // press below still retrieves it.
        QCOMPARE(WindowProbe::lbSlot(window)[1]->BackColor(), rgb(12, 34, 56));
        QVERIFY(WindowProbe::noticeBar(window)->isVisible());
        QCOMPARE(WindowProbe::noticeBar(window)->text(), texts::slotsNotSaved());
        QVERIFY(!WindowProbe::SaveSlots(window));
        pressSlot(window, 1, Qt::LeftButton);
        QCOMPARE(window.state().committed(), rgb(12, 34, 56));
        // init() clears only the store path, not a file in the folder's place, so the blocker is
        // removed here. SaveSlots can then create the folder and write the colour the window kept.
        QFile::remove(folder);
        QVERIFY(WindowProbe::SaveSlots(window));
        QCOMPARE(storedSlots().value(QStringLiteral("Color1")), QString::number(rgb(12, 34, 56)));
    }
};

QTEST_MAIN(TestMemorySlots)
#include "test_memoryslots.moc"
