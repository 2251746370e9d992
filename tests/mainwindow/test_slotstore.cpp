// The slot store against what disks, people and other programs do to its file: a full disk, a
// file this user may not read, a value nested deep enough to overflow a settings reader, a link to
// the file and the leftovers of stores killed half-way. Nothing stored may be lost to any of them.

#include "slotinstanceprocess.h"
#include "windowprobe.h"

#include "mainwindow/noticebar.h"
#include "mainwindow/texts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace tintwell;
using namespace tintwell::probe;

namespace {

// Puts a settings file into the store's folder, lets a window load it and store a colour in a
// slot, then reads the file back and lists the folder for anything left beside it. The window runs
// in this process, or as a SlotInstance in a process of its own where it needs another user,
// another environment or a signal to end, or might crash. Slots are kept as decimal colours under
// Color0 to Color10. init() deletes the store folder of the configuration location in force, so
// whatever was there before a run is gone.
QString storePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Tintwell/Tintwell.ini");
}

QString storeFolder() { return QFileInfo(storePath()).path(); }

bool writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

// A failed read gives a marker text, so that a file that cannot be opened does not pass for an
// empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// A store as a settings writer leaves it, slot i holding the colour i + 1.
QByteArray elevenSlots()
{
    QByteArray text = "[Slots]\n";
    // The keys stand in the order of their text, which puts Color10 between Color1 and Color2.
    for (const int i : {0, 1, 10, 2, 3, 4, 5, 6, 7, 8, 9})
        text += "Color" + QByteArray::number(i) + '=' + QByteArray::number(i + 1) + '\n';
    return text;
}

// Reads with QSettings and not with the store's own code, so the file must still make sense to an
// ordinary settings reader.
QMap<QString, QString> slotsIn(const QString& path)
{
    QSettings store(path, QSettings::IniFormat);
    store.beginGroup(QStringLiteral("Slots"));
    QMap<QString, QString> slots;
    for (const QString& key : store.childKeys())
        slots[key] = store.value(key).toString();
    return slots;
}

// The store holds elevenSlots() with slot index changed to colour.
void verifyElevenWith(const QString& path, int index, ColorValue colour)
{
    // The size check catches a slot that was lost or added. A failing QCOMPARE here returns from
    // this helper only; the calling test is marked as failed but runs on.
    const auto slots = slotsIn(path);
    QCOMPARE(slots.size(), kSlotCount);
    for (int i = 0; i < kSlotCount; ++i)
        QCOMPARE(slots.value(QStringLiteral("Color%1").arg(i)), QString::number(i == index ? colour : i + 1));
}

// Hidden and System bring in dot files and broken links too, so a leftover of either kind shows up
// in the comparison.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// A right click on a slot stores the committed colour there, so the commit has to come first.
void storeInSlot(frmColorPicker& window, int index, ColorValue colour)
{
    commit(window, colour);
    QTest::mouseClick(WindowProbe::lbSlot(window)[index], Qt::RightButton, {}, QPoint(5, 5));
}

// Gives -1 when the file system cannot be asked. The free blocks are counted in units of f_frsize,
// so the two are multiplied.
qint64 freeBytes(const QString& folder)
{
    struct statvfs disk
    {
    };
    return ::statvfs(QFile::encodeName(folder).constData(), &disk) == 0 ? qint64(disk.f_bavail) * disk.f_frsize : -1;
}

} // namespace

class TestSlotStore : public QObject
{
    Q_OBJECT

    bool m_ownMounts = false;

private Q_SLOTS:
    // Without root the later calls are not even tried, and m_ownMounts stays false, which makes
    // the full disk test skip rather than fail. Making the whole mount tree private matters as
    // much as the new namespace: a shared tree would pass the mounts on to the one it was copied
    // from.
    void initTestCase()
    {
        // A mount namespace of this test's own, for the small disks mounted over the store's
        // folder; nothing outside sees them.
        m_ownMounts = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0
                      && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }

    // Runs before each data row as well, so no row sees the files of the one before. The folder is
    // made again because writeFile() creates no folders and the small disk needs a place to be
    // mounted on.
    void init()
    {
        QDir(storeFolder()).removeRecursively();
        QVERIFY(QDir().mkpath(storeFolder()));
    }

    // mayStore allows a successful store but does not demand one. Where it is false, the only
    // accepted result is a notice and an untouched file.
    void fullDisk_storeKeepsTheFileAndSaysSo_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("freeKb");
        QTest::addColumn<bool>("mayStore");
        QTest::newRow("eleven slots, 8 KB free") << elevenSlots() << 8 << true;
        // This file is a little over 20,000 bytes, so a complete second copy cannot fit beside it
        // in 8 KB.
        QTest::newRow("eleven slots and a long section, 8 KB free")
            << elevenSlots() + "\n[Other]\nNotes=" + QByteArray(20000, 'x') + '\n'
            << 8 << false;
        QTest::newRow("eleven slots, 4 KB free") << elevenSlots() << 4 << false;
        QTest::newRow("eleven slots, nothing free") << elevenSlots() << 0 << false;
    }
    void fullDisk_storeKeepsTheFileAndSaysSo()
    {
        QFETCH(QByteArray, contents);
        QFETCH(int, freeKb);
        QFETCH(bool, mayStore);
        if (!m_ownMounts)
            QSKIP("Mounting a small disk needs root and a mount namespace of the test's own.");
        QVERIFY(
            ::mount("tintwell-store", QFile::encodeName(storeFolder()).constData(), "tmpfs", 0, "size=64k,mode=0755")
            == 0);
        // Takes the disk away even when a check returns early. MNT_DETACH lets that succeed while
        // something still has the folder open.
        const auto unmount = qScopeGuard([] { ::umount2(QFile::encodeName(storeFolder()).constData(), MNT_DETACH); });
        QVERIFY(writeFile(storePath(), contents));
        const QString filler = storeFolder() + QStringLiteral("/filler");
        // The filler is sized after the store is written, from what is really left. With 4 KB
        // pages the 64 KB disk has 61440 bytes free beside a small store, so 8 KB free needs a
        // filler of 53248.
        QVERIFY(writeFile(filler, QByteArray(freeBytes(storeFolder()) - freeKb * 1024, '\0')));
        QCOMPARE(freeBytes(storeFolder()), freeKb * 1024);

        {
            frmColorPicker window;
            storeInSlot(window, 3, rgb(255, 0, 0));
            QCOMPARE(WindowProbe::lbSlot(window)[3]->BackColor(), rgb(255, 0, 0));
            // The slot shows the new colour whether or not it reached the disk, so the notice is
            // what tells the two outcomes apart. With a notice, the file must be the same to the
            // byte.
            if (WindowProbe::noticeBar(window)->isVisible()) {
                QCOMPARE(WindowProbe::noticeBar(window)->text(), texts::slotsNotSaved());
                QCOMPARE(readFile(storePath()), contents);
            } else {
                // Stored after all: then every slot is there, and every other line.
                QVERIFY2(mayStore, "stored on a disk too full for the file");
                verifyElevenWith(storePath(), 3, rgb(255, 0, 0));
            }
        }
        // With the filler gone, only the store itself may remain; a half-written copy or a lock
        // would appear in the list.
        QFile::remove(filler);
        QCOMPARE(entries(storeFolder()), QStringList{QStringLiteral("Tintwell.ini")});
    }

    void unreadableStore_storeRefusesAndSaysWhy_data()
    {
        QTest::addColumn<uint>("owner");
        QTest::addColumn<uint>("mode");
        QTest::newRow("root's, 0600") << 0u << 0600u;
        QTest::newRow("the user's, 0000") << 65534u << 0000u;
    }
    // The user may write in the folder, and on Linux that is enough to replace a file there
    // without being able to read it. A store that did so would lose the slots it could not read,
    // so it has to refuse.
    void unreadableStore_storeRefusesAndSaysWhy()
    {
        QFETCH(uint, owner);
        QFETCH(uint, mode);
        if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("Entering a store as another user needs root and setpriv.");
        // A home the user "nobody" may enter, holding a settings folder it may write: outside the
        // test's own temporary folder, which only root may enter.
        QTemporaryDir home(QStringLiteral("/tmp/tintwell-slotstore-XXXXXX"));
        QVERIFY(home.isValid());
        const QString folder = home.path() + QStringLiteral("/config/Tintwell");
        const QString store = folder + QStringLiteral("/Tintwell.ini");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QDir().mkpath(home.path() + QStringLiteral("/tmp")));
        // QTemporaryDir creates its folder for the owner alone, so without this mode the other
        // user could not get as far as the settings folder.
        for (const QString& path : {home.path(), home.path() + QStringLiteral("/config")})
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0755), 0);
        for (const QString& path : {folder, home.path() + QStringLiteral("/tmp")})
            QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        QVERIFY(writeFile(store, elevenSlots()));
        QCOMPARE(::chown(QFile::encodeName(store).constData(), owner, owner), 0);
        QCOMPARE(::chmod(QFile::encodeName(store).constData(), mode), 0);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
        environment.insert(QStringLiteral("TMPDIR"), home.path() + QStringLiteral("/tmp"));
        // This variable names a folder belonging to the user who runs the test, not to the one the
        // instance runs as.
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        {
            SlotInstance nobody;
            QVERIFY(
                nobody.start({QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                              QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"), QStringLiteral("--")},
                             environment));
            // The first notice comes from loading alone. The failed store then replaces it with
            // one that says the colour was not saved and why.
            QCOMPARE(QString::fromUtf8(nobody.ask("notice")), texts::slotsUnreadable());
            QCOMPARE(nobody.ask("store 3 255"), QByteArray("failed"));
            QCOMPARE(QString::fromUtf8(nobody.ask("notice")), texts::slotsNotSavedUnreadable());
            QVERIFY(nobody.endsCleanly());
        }
        // Root can read the file whatever its mode, so the comparison works for the 0000 row as
        // well.
        QCOMPARE(readFile(store), elevenSlots());
        const QFileInfo kept(store);
        // A replaced file would belong to user 65534. That shows in the row with root's file; in
        // the other row the contents have to show it.
        QCOMPARE(kept.ownerId(), owner);
        QCOMPARE(entries(folder), QStringList{QStringLiteral("Tintwell.ini")});
    }

    void deeplyNestedValue_readsWhiteAndAStoreKeepsItsLine_data()
    {
        // A settings reader would decode this as a list in a list in a list, 30,000 deep.
        QByteArray deep = "@Variant(";
        for (int i = 0; i < 30000; ++i)
            deep += "\\0\\0\\0\\t\\0\\0\\0\\x1";
        deep += ')';
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QByteArray>("keptLine");
        QTest::newRow("in the slots") << "[Slots]\nColor0=" + deep + "\nColor5=255\n" << QByteArray();
        QTest::newRow("in another section") << "[Other]\nDeep=" + deep + "\n\n[Slots]\nColor5=255\n"
                                            << "\nDeep=" + deep + '\n';
    }
    // A slot whose value cannot be used, or which is missing, shows white, and the next store
    // writes it out as 16777215. A line in another section is not the store's to judge and has to
    // come back byte for byte.
    void deeplyNestedValue_readsWhiteAndAStoreKeepsItsLine()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QByteArray, keptLine);
        QVERIFY(writeFile(storePath(), contents));
        {
            // Should the reader overflow its stack, only this other process ends, and the test
            // reports it as a failure.
            SlotInstance other;
            QVERIFY2(other.start(), "the window did not start");
            QCOMPARE(other.ask("wait 0 16777215"), QByteArray("shows"));
            QCOMPARE(other.ask("wait 5 255"), QByteArray("shows"));
            QCOMPARE(other.ask("store 3 65280"), QByteArray("stored"));
            QVERIFY(other.endsCleanly());
        }
        const QByteArray stored = readFile(storePath());
        QVERIFY(stored.contains("\nColor0=16777215\n"));
        QVERIFY(stored.contains("\nColor3=65280\n"));
        QVERIFY(stored.contains("\nColor5=255\n"));
        QVERIFY(stored.contains(keptLine));
        QCOMPARE(entries(storeFolder()), QStringList{QStringLiteral("Tintwell.ini")});
    }

    void linkedStore_staysALinkAndItsTargetIsReplaced_data()
    {
        QTest::addColumn<QString>("linkText");
        QTest::newRow("relative") << QStringLiteral("../dotfiles/tintwell.ini");
        QTest::newRow("absolute") << QString(); // filled in with the target's full path
    }
    // The relative text counts from the folder the link is in, so it leads to the dotfiles folder
    // beside the store's folder. Replacing the file at the link's own path would turn the link
    // into a plain file and leave the target with the old slots.
    void linkedStore_staysALinkAndItsTargetIsReplaced()
    {
        QFETCH(QString, linkText);
        const QString dotfiles = QFileInfo(storeFolder()).path() + QStringLiteral("/dotfiles");
        const QString target = dotfiles + QStringLiteral("/tintwell.ini");
        // init() empties only the store's folder, so the one beside it has to be cleared here, or
        // the previous row's file would remain.
        QDir(dotfiles).removeRecursively();
        QVERIFY(QDir().mkpath(dotfiles));
        QVERIFY(writeFile(target, elevenSlots()));
        QVERIFY(QFile::link(linkText.isEmpty() ? target : linkText, storePath()));
        {
            frmColorPicker window;
            // Slot 10 holds 11 in the prepared file, which shows that loading followed the link
            // before anything was stored.
            QCOMPARE(WindowProbe::lbSlot(window)[10]->BackColor(), 11);
            storeInSlot(window, 3, rgb(255, 0, 0));
            QVERIFY(!WindowProbe::noticeBar(window)->isVisible());
        }
        const QFileInfo link(storePath());
        QVERIFY(link.isSymLink());
        QCOMPARE(link.symLinkTarget(), target);
        verifyElevenWith(target, 3, rgb(255, 0, 0));
        QCOMPARE(entries(storeFolder()), QStringList{QStringLiteral("Tintwell.ini")});
        QCOMPARE(entries(dotfiles), QStringList{QStringLiteral("tintwell.ini")});
    }

    // A temporary file is judged by its age, as a fresh one may belong to a store still at work. A
    // lock is judged by its holder: it goes at once when that process has ended and stays while it
    // runs. Files of other names stay however old they are.
    void leftoversOfKilledStores_goAtTheNextStoreUnlessInFlight_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("heldByALiveProcess");
        QTest::addColumn<bool>("removed");
        const QString temporary = QStringLiteral("Tintwell.ini.a1B2c3");
        const QString lock = QStringLiteral("Tintwell.ini.Q9w8E7.lock");
        QTest::newRow("temporary, two minutes old") << temporary << 120 << false << true;
        QTest::newRow("temporary, just written") << temporary << 0 << false << false;
        QTest::newRow("temporary's lock, holder ended") << lock << 0 << false << true;
        QTest::newRow("temporary's lock, holder running") << lock << 0 << true << false;
        QTest::newRow("another file, two minutes old") << QStringLiteral("Tintwell.ini.orig") << 120 << false << false;
        // The ending has six letters like that of a temporary file, so the length of the ending
        // alone must not decide.
        QTest::newRow("a person's six-letter copy, two minutes old")
            << QStringLiteral("Tintwell.ini.backup") << 120 << false << false;
        QTest::newRow("another program's lock, holder ended") << QStringLiteral("notes.lock") << 0 << false << false;
    }
    void leftoversOfKilledStores_goAtTheNextStoreUnlessInFlight()
    {
        QFETCH(QString, name);
        QFETCH(int, ageSeconds);
        QFETCH(bool, heldByALiveProcess);
        QFETCH(bool, removed);
        QVERIFY(writeFile(storePath(), elevenSlots()));
        const QString leftover = storeFolder() + QLatin1Char('/') + name;
        QLockFile held(leftover);
        if (name.endsWith(QStringLiteral(".lock"))) {
            // A real lock, then, for a holder that has ended, the same with that holder's number.
            QVERIFY(held.tryLock(0));
            if (!heldByALiveProcess) {
                // Unlocking deletes the file, so its text is read first and written back
                // afterwards with another process number.
                QByteArray lockText = readFile(leftover);
                held.unlock();
                QProcess ended;
                ended.start(QStringLiteral("true"), {});
                QVERIFY(ended.waitForStarted());
                // The number has to be taken while the process is known to QProcess; after it has
                // finished, processId() gives 0.
                const QByteArray endedPid = QByteArray::number(ended.processId());
                QVERIFY(ended.waitForFinished());
                // QLockFile keeps the holder's process number on the first line. Only that line
                // changes, so the rest still describes a lock taken on this machine.
                lockText.replace(0, lockText.indexOf('\n'), endedPid);
                QVERIFY(writeFile(leftover, lockText));
            }
        } else {
            QVERIFY(writeFile(leftover, "[Slots]\nColor0=1\n"));
            QFile file(leftover);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // The time is set after the contents are written, since writing would make the file
            // new again.
            QVERIFY(
                file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
        }
        {
            frmColorPicker window;
            storeInSlot(window, 3, rgb(255, 0, 0));
            QVERIFY(!WindowProbe::noticeBar(window)->isVisible());
        }
        QCOMPARE(QFileInfo::exists(leftover), !removed);
        verifyElevenWith(storePath(), 3, rgb(255, 0, 0));
    }

    void terminationDuringALongStore_leavesTheOldFileAndNothingBeside()
    {
        // A store with many other lines to keep takes a while to write and put on the disk; the
        // request to end arrives while it runs.
        QByteArray contents = elevenSlots();
        const QByteArray line = "; kept as it is, line by line, by every store of the slots\n";
        contents.reserve(contents.size() + 80 * 1024 * 1024);
        while (contents.size() < 64 * 1024 * 1024)
            contents += line;
        QVERIFY(writeFile(storePath(), contents));
        SlotInstance instance;
        QVERIFY(instance.start());
        // Sent without waiting for the answer, so that the test can act while the store is still
        // running.
        QVERIFY(instance.send("store 3 255"));
        // The store holds its lock from the first read to the last write.
        const QString lock = storePath() + QStringLiteral(".lock");
        QElapsedTimer waited;
        waited.start();
        bool storing = false;
        // Looks again without a pause, because the lock may be there only briefly, and gives up
        // after 60 seconds.
        while (!storing && waited.elapsed() < 60000)
            storing = QFileInfo::exists(lock);
        QVERIFY2(storing, "the store never began");
        QVERIFY(instance.endsOnTermination());
        // Both the lock and any half-written copy must be gone, although the store was cut off
        // before its normal end.
        QCOMPARE(entries(storeFolder()), QStringList{QStringLiteral("Tintwell.ini")});
        QVERIFY(readFile(storePath()) == contents);
    }

    // The XDG rules allow only absolute paths in this variable. The instance gets a working folder
    // of its own, where a relative path would take effect: that folder must stay empty, and slot 2
    // must be found under .config in the home folder.
    void relativeConfigHome_isIgnoredForTheOneInHome()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString home = folder.path() + QStringLiteral("/home");
        const QString working = folder.path() + QStringLiteral("/working");
        QVERIFY(QDir().mkpath(home));
        QVERIFY(QDir().mkpath(working));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("relative-config"));
        {
            SlotInstance instance;
            QVERIFY(instance.start({}, environment, working));
            QCOMPARE(instance.ask("store 2 4660"), QByteArray("stored"));
            QVERIFY(instance.endsCleanly());
        }
        QCOMPARE(entries(working), QStringList());
        const QString store = home + QStringLiteral("/.config/Tintwell/Tintwell.ini");
        QVERIFY2(QFileInfo::exists(store), qPrintable(entries(home).join(u' ')));
        QCOMPARE(slotsIn(store).value(QStringLiteral("Color2")), QStringLiteral("4660"));
    }

    void configFolderRemovedAndMadeAnew_othersStoresStillShow()
    {
        // The folder above the store's, removed with everything in it and made anew while a window
        // runs: what another instance stores afterwards shows in the window all the same.
        const QString configHome = QFileInfo(storeFolder()).path();
        SlotInstance instance;
        QVERIFY(instance.start());
        frmColorPicker window;
        QCOMPARE(instance.ask("store 4 1193046"), QByteArray("stored"));
        // Shows that the window follows the other instance's stores before the folder goes, so a
        // later failure points to the removal.
        QTRY_COMPARE(WindowProbe::lbSlot(window)[4]->BackColor(), 1193046);

        QVERIFY(QDir(configHome).removeRecursively());
        // The window lives in this process and hears of changes only when events run. Removal and
        // creation are handled one at a time, so that it meets the state without a folder.
        QCoreApplication::processEvents();
        // Only the upper folder is made again; the store's own folder inside it is left for the
        // instance's next store to create.
        QVERIFY(QDir().mkpath(configHome));
        QCoreApplication::processEvents();
        QCOMPARE(instance.ask("store 5 6636321"), QByteArray("stored"));
        QTRY_COMPARE(WindowProbe::lbSlot(window)[5]->BackColor(), 6636321);
        QVERIFY(instance.endsCleanly());
    }
};

QTEST_MAIN(TestSlotStore)
#include "test_slotstore.moc"
