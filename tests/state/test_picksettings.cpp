// The pick's settings file: the magnifier's zoom kept beside the slots' store, read back whole,
// and a damaged file read as nothing kept.

#include "state/picksettings.h"
#include "state/slotstore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace tintwell;

// Each test runs against a configuration folder of its own, which init() makes and cleanup()
// removes, so the settings of whoever runs it are not touched.
class PickSettingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void zoom_isReadBackAsWritten();
    void file_liesBesideTheSlotsStoreAndLeavesItAlone();
    void relativeConfigHome_isIgnored();
    void damagedFile_readsAsNothingKept_data();
    void damagedFile_readsAsNothingKept();

private:
    void writeRaw(const QByteArray& text) const;

    std::unique_ptr<QTemporaryDir> m_config;
    QByteArray m_oldConfigHome;
};

void PickSettingsTest::init()
{
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid());
    // Kept before it is overwritten, for cleanup() to put back.
    m_oldConfigHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
}

void PickSettingsTest::cleanup()
{
    // The variable is put back first, so it does not point to the folder that the next line
    // deletes.
    qputenv("XDG_CONFIG_HOME", m_oldConfigHome);
    m_config.reset();
}

// Writes a file no writer would produce. A QVERIFY that fails in here leaves this helper only, not
// the test that called it, and it needs a function returning void.
void PickSettingsTest::writeRaw(const QByteArray& text) const
{
    QVERIFY(QDir().mkpath(m_config->path() + QStringLiteral("/Tintwell")));
    QFile file(pickSettingsPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

void PickSettingsTest::zoom_isReadBackAsWritten()
{
    // No file exists yet, which reads as nothing kept.
    QCOMPARE(readMagnifierZoom(), std::nullopt);
    for (int zoom : {4, 32, 12}) {
        // The first write finds no Tintwell folder, so writeMagnifierZoom() has to make it.
        QVERIFY(writeMagnifierZoom(zoom));
        QCOMPARE(readMagnifierZoom(), std::optional<int>(zoom));
    }
    QFile file(pickSettingsPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Three values were written and one line is left: each write replaces the last value.
    QCOMPARE(file.readAll(), QByteArray("[Magnifier]\nZoom=12\n"));
}

void PickSettingsTest::file_liesBesideTheSlotsStoreAndLeavesItAlone()
{
    // Made for its path alone; the slots' file is written by hand below.
    const SlotStore store(QStringLiteral("Tintwell"));
    QCOMPARE(pickSettingsPath(), m_config->path() + QStringLiteral("/Tintwell/Pick.ini"));
    QCOMPARE(QFileInfo(pickSettingsPath()).path(), QFileInfo(store.path()).path());
    // Nothing has made the folder so far, and QFile does not make one.
    QVERIFY(QDir().mkpath(QFileInfo(store.path()).path()));
    QFile slots(store.path());
    QVERIFY(slots.open(QIODevice::WriteOnly));
    slots.write("[Slots]\nSlot0=255\n");
    slots.close();
    QVERIFY(writeMagnifierZoom(16));
    QVERIFY(slots.open(QIODevice::ReadOnly));
    QCOMPARE(slots.readAll(), QByteArray("[Slots]\nSlot0=255\n"));
    // Nothing but the two files: no temporary is left beside them.
    QCOMPARE(QDir(QFileInfo(store.path()).path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({QStringLiteral("Pick.ini"), QStringLiteral("Tintwell.ini")}));
}

// A relative path is passed over in favour of .config in the home folder. The test asks for the
// path and writes nothing there.
void PickSettingsTest::relativeConfigHome_isIgnored()
{
    qputenv("XDG_CONFIG_HOME", "relative/config");
    QCOMPARE(pickSettingsPath(), QDir::homePath() + QStringLiteral("/.config/Tintwell/Pick.ini"));
}

void PickSettingsTest::damagedFile_readsAsNothingKept_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<std::optional<int>>("zoom");
    QTest::newRow("as written") << QByteArray("[Magnifier]\nZoom=24\n") << std::optional<int>(24);
    // Blanks around the key and the value and a carriage return at the line's end are accepted.
    QTest::newRow("spaces and CRLF") << QByteArray("[Magnifier]\r\n Zoom = 6 \r\n") << std::optional<int>(6);
    QTest::newRow("cut in the number's middle") << QByteArray("[Magnifier]\nZoom=") << std::optional<int>();
    QTest::newRow("cut in the key") << QByteArray("[Magnifier]\nZo") << std::optional<int>();
    QTest::newRow("not a number") << QByteArray("[Magnifier]\nZoom=big\n") << std::optional<int>();
    // The number does not fit an int; it must give nothing, not a wrapped or cut value.
    QTest::newRow("overflowing") << QByteArray("[Magnifier]\nZoom=99999999999999\n") << std::optional<int>();
    QTest::newRow("another section") << QByteArray("[Other]\nZoom=16\n") << std::optional<int>();
    // The length is given because the bytes begin with a zero, which would otherwise end the text.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe[Magn\x00", 9) << std::optional<int>();
    QTest::newRow("empty") << QByteArray() << std::optional<int>();
    // The zoom line itself is valid, so it is the size of 5020 bytes that makes the file count as
    // nothing kept.
    QTest::newRow("too large to be ours")
        << QByteArray("[Magnifier]\nZoom=16\n") + QByteArray(5000, '#') << std::optional<int>();
}

void PickSettingsTest::damagedFile_readsAsNothingKept()
{
    QFETCH(QByteArray, text);
    QFETCH(std::optional<int>, zoom);
    writeRaw(text);
    QCOMPARE(readMagnifierZoom(), zoom);
}

QTEST_GUILESS_MAIN(PickSettingsTest)
#include "test_picksettings.moc"
