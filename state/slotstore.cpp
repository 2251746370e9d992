#include "state/slotstore.h"

#include "state/slotvalue.h"
#include "state/termination.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <optional>

#include <unistd.h>

namespace tintwell {

namespace {

// The file the store path leads to: the store itself, or the target of a link to it (a dotfile
// manager's), which a store replaces in its own folder so that the link stays.
QString storeTarget(const QString& path)
{
    QFileInfo file(path);
    for (int depth = 0; depth < 32 && file.isSymLink(); ++depth)
        file.setFile(file.symLinkTarget());
    return file.filePath();
}

// The text of the store; an empty text when there is none yet, nothing when the file exists
// but cannot be read.
std::optional<QByteArray> readStoreText(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return QByteArray();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return text;
}

SlotStore::Slots slotsInText(const QByteArray& text)
{
    const QList<ColorValue> read = slotsInStoreText(text, kSlotCount);
    SlotStore::Slots slots{};
    std::copy(read.begin(), read.end(), slots.begin());
    return slots;
}

// Removes what stores killed half-way left beside the file: temporaries of its name with six
// random characters appended, and their locks. Only names that mix capitals, small letters and
// digits count, as random ones mostly do and a person's own ("Tintwell.ini.backup") do not. Only
// those no instance can be writing: a temporary older than a minute (every store writes its own
// under the store lock, which is held now, within a moment), a lock whose holder has ended or has
// held it for more than a minute.
void removeLeftovers(const QString& file)
{
    constexpr qint64 kStaleMs = 60 * 1000;
    const QFileInfo store(file);
    const QRegularExpression leftover(
        QStringLiteral("^%1\\.(?=[^.]*[A-Z])(?=[^.]*[a-z])(?=[^.]*[0-9])[A-Za-z0-9]{6}(\\.lock)?$")
            .arg(QRegularExpression::escape(store.fileName())));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDir folder = store.dir();
    for (const QFileInfo& found : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch match = leftover.match(found.fileName());
        if (!match.hasMatch() || found.isSymLink())
            continue;
        if (match.capturedLength(1) > 0) {
            QLockFile lock(found.filePath());
            lock.setStaleLockTime(kStaleMs);
            if (lock.tryLock(0))
                lock.unlock();
        } else if (found.lastModified().toUTC().msecsTo(now) > kStaleMs) {
            QFile::remove(found.filePath());
        }
    }
}

// Writes the text as the new store: into a fresh file beside the store (beside the target of a
// link), which replaces it in one rename once every byte of it is written and on the disk. False,
// the store as it was, when any of it fails: a full disk, a folder that cannot be written. A
// request to end the program that arrives meanwhile abandons the new file, so that the program
// ends with the old store whole and nothing of the new one left beside it.
bool replaceStore(const QString& path, const QByteArray& text)
{
    const QString target = storeTarget(path);
    removeLeftovers(path);
    if (target != path)
        removeLeftovers(target);
    if (terminationRequested())
        return false;
    QSaveFile written(target);
    if (!written.open(QIODevice::WriteOnly))
        return false;
    if (written.write(text) != text.size() || !written.flush() || ::fsync(written.handle()) != 0
        || terminationRequested()) {
        written.cancelWriting();
        return false;
    }
    return written.commit();
}

// Held while a store reads and replaces the file, so that two instances take turns: the lock
// QSettings itself takes when it writes this file. False when the folder cannot be made or
// another holds the lock for longer than a person would wait.
bool lockStore(const QString& path, QLockFile& lock)
{
    constexpr int kLockWaitMs = 5000;
    return QDir().mkpath(QFileInfo(path).path()) && lock.tryLock(kLockWaitMs);
}

// The store's folder when it exists, else the nearest folder above it that does.
QString nearestExistingFolder(const QString& folder)
{
    QString at = QDir::cleanPath(folder);
    while (!QFileInfo(at).isDir()) {
        const QString up = QFileInfo(at).path();
        if (up == at)
            return {};
        at = up;
    }
    return at;
}

} // namespace

SlotStore::SlotStore(const QString& name, QObject* parent)
    : QObject(parent), m_path(configHome() + QLatin1Char('/') + name + QLatin1Char('/') + name + QStringLiteral(".ini"))
{
    m_slots.fill(kWhite);
    m_inStore.fill(kWhite);
}

SlotStore::~SlotStore() = default;

QString SlotStore::configHome()
{
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return QDir::cleanPath(configured);
    return QDir::homePath() + QStringLiteral("/.config");
}

bool SlotStore::load()
{
    const std::optional<QByteArray> text = readStoreText(m_path);
    m_inStore.fill(kWhite);
    if (text)
        m_inStore = slotsInText(*text);
    m_slots = m_inStore;
    takeHistory(text ? historyInStoreText(*text) : History());
    watch();
    return text.has_value();
}

void SlotStore::watch()
{
    if (!m_watcher) {
        m_watcher = new QFileSystemWatcher(this);
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &SlotStore::takeStored);
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &SlotStore::takeStored);
    }
    // A store replaces the file, and the watch of a replaced file ends with it: the folder is
    // watched for the new one, and the file is watched anew whenever it is there. A folder that is
    // not there (before the first store, or removed with the folders above it) is waited for from
    // the nearest folder above it that is; each folder that appears moves the watch one step down.
    // A folder can appear between the look and the watch, so the look is taken again until the
    // watched one is still the nearest.
    const QString folder = QFileInfo(m_path).path();
    QString watched;
    for (int tries = 0; tries < 64; ++tries) {
        const QString nearest = nearestExistingFolder(folder);
        if (nearest == watched || nearest.isEmpty())
            break;
        for (const QString& old : m_watcher->directories()) {
            if (old != nearest)
                m_watcher->removePath(old);
        }
        if (!m_watcher->directories().contains(nearest))
            m_watcher->addPath(nearest);
        watched = nearest;
    }
    if (QFileInfo::exists(m_path) && !m_watcher->files().contains(m_path))
        m_watcher->addPath(m_path);
}

void SlotStore::takeStored()
{
    watch();
    if (const std::optional<QByteArray> text = readStoreText(m_path))
        takeText(*text);
}

void SlotStore::takeText(const QByteArray& text)
{
    merge(slotsInText(text));
    takeHistory(historyInStoreText(text));
}

void SlotStore::takeHistory(const History& stored)
{
    History shown = stored;
    for (const ColorValue colour : m_unstoredPicks)
        shown = historyWithPicked(shown, colour);
    if (shown == m_history)
        return;
    m_history = shown;
    Q_EMIT historyChanged();
}

void SlotStore::merge(const Slots& stored)
{
    for (int i = 0; i < kSlotCount; ++i) {
        if (stored[i] != m_inStore[i]) {
            m_slots[i] = stored[i];
            Q_EMIT slotShown(i, stored[i]);
        }
    }
    m_inStore = stored;
}

bool SlotStore::saveAll()
{
    QLockFile lock(m_path + QStringLiteral(".lock"));
    if (!lockStore(m_path, lock))
        return false;
    // The other lines of a file that cannot be read would be lost with it.
    const std::optional<QByteArray> text = readStoreText(m_path);
    if (!text || !replaceStore(m_path, storeTextWithSlots(*text, m_slots)))
        return false;
    m_inStore = m_slots;
    return true;
}

SlotStore::Outcome SlotStore::store(int index, ColorValue colour)
{
    QLockFile lock(m_path + QStringLiteral(".lock"));
    // What another instance stored meanwhile is taken over first, so that it is written back.
    const bool locked = lockStore(m_path, lock);
    const std::optional<QByteArray> text = locked ? readStoreText(m_path) : std::nullopt;
    if (text)
        takeText(*text);
    m_slots[index] = colour;
    Q_EMIT slotShown(index, colour);
    if (!locked)
        return Outcome::NotWritten;
    // A store over a file that cannot be read would put white in every other slot it holds.
    if (!text)
        return Outcome::NotRead;
    if (!replaceStore(m_path, storeTextWithSlots(*text, m_slots)))
        return Outcome::NotWritten;
    m_inStore = m_slots;
    return Outcome::Stored;
}

SlotStore::Outcome SlotStore::addToHistory(ColorValue colour)
{
    if (colour < 0 || colour > kWhite)
        return Outcome::Stored;
    QLockFile lock(m_path + QStringLiteral(".lock"));
    const bool locked = lockStore(m_path, lock);
    const std::optional<QByteArray> text = locked ? readStoreText(m_path) : std::nullopt;
    // Only the newest kHistoryLength picks can show; older ones waiting to be written go.
    m_unstoredPicks.removeAll(colour);
    m_unstoredPicks.append(colour);
    if (m_unstoredPicks.size() > kHistoryLength)
        m_unstoredPicks.removeFirst();
    if (text)
        takeText(*text);
    else
        takeHistory(m_history);
    if (!locked)
        return Outcome::NotWritten;
    // The slots and every other line of a file that cannot be read would be lost with it.
    if (!text)
        return Outcome::NotRead;
    if (!replaceStore(m_path, storeTextWithHistory(*text, m_history)))
        return Outcome::NotWritten;
    m_unstoredPicks.clear();
    return Outcome::Stored;
}

std::optional<SlotStore::History> SlotStore::storedHistory() const
{
    const std::optional<QByteArray> text = readStoreText(m_path);
    if (!text)
        return std::nullopt;
    return historyInStoreText(*text);
}

} // namespace tintwell
