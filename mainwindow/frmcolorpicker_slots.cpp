// The eleven memory slots and their store.
//
// Several instances may run at once, each storing slots into the one file. A store therefore
// re-reads the file under a lock, takes over what another instance stored since this one last
// read it, changes only the slot pressed and replaces the file as a whole (a new file renamed
// over the old one, so no reader ever sees half a store). The file is watched, so that the slots
// another instance stores show here too.
//
// The file is read and written by the plain line reader of slotvalue.h, not by a general settings
// reader: a value that reader would decode (a nested "@Variant(" a few hundred kilobytes deep)
// could take the program down at every start. A store keeps every other line of the file as it
// is, and never writes over a file it could not read or with a file it could not write whole.

#include "mainwindow/frmcolorpicker.h"

#include "mainwindow/identity.h"
#include "mainwindow/slotvalue.h"
#include "mainwindow/texts.h"
#include "surface/colorlabel.h"
#include "surface/picturesurface.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLockFile>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>

#include <unistd.h>

namespace tintwell {

namespace {

// Where the store is: the one place that names it. Everything else opens it by this path.
QString storePath()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, applicationName(), applicationName()).fileName();
}

// The file the store path leads to: the store itself, or the target of a link to it (a dotfile
// manager's), which a store replaces in its own folder so that the link stays.
QString storeTarget()
{
    QFileInfo file(storePath());
    for (int depth = 0; depth < 32 && file.isSymLink(); ++depth)
        file.setFile(file.symLinkTarget());
    return file.filePath();
}

// The text of the store; an empty text when there is none yet, nothing when the file exists
// but cannot be read.
std::optional<QByteArray> readStoreText()
{
    QFile file(storePath());
    if (!file.exists())
        return QByteArray();
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return text;
}

std::array<ColorValue, kSlotCount> slotsInText(const QByteArray& text)
{
    const QList<ColorValue> read = slotsInStoreText(text, kSlotCount);
    std::array<ColorValue, kSlotCount> slots{};
    std::copy(read.begin(), read.end(), slots.begin());
    return slots;
}

// The slots as the store holds them now; nothing when the file exists but cannot be read.
std::optional<std::array<ColorValue, kSlotCount>> readStore()
{
    const std::optional<QByteArray> text = readStoreText();
    if (!text)
        return std::nullopt;
    return slotsInText(*text);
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
// the store as it was, when any of it fails: a full disk, a folder that cannot be written.
bool replaceStore(const QByteArray& text)
{
    const QString target = storeTarget();
    removeLeftovers(storePath());
    if (target != storePath())
        removeLeftovers(target);
    QSaveFile written(target);
    if (!written.open(QIODevice::WriteOnly))
        return false;
    if (written.write(text) != text.size() || !written.flush() || ::fsync(written.handle()) != 0) {
        written.cancelWriting();
        return false;
    }
    return written.commit();
}

// Held while a store reads and replaces the file, so that two instances take turns: the lock
// QSettings itself takes when it writes this file. False when the folder cannot be made or
// another holds the lock for longer than a person would wait.
bool lockStore(QLockFile& lock)
{
    constexpr int kLockWaitMs = 5000;
    return QDir().mkpath(QFileInfo(storePath()).path()) && lock.tryLock(kLockWaitMs);
}

} // namespace

void frmColorPicker::GetSlots()
{
    const std::optional<std::array<ColorValue, kSlotCount>> stored = readStore();
    m_slotsInStore.fill(kWhite);
    if (stored)
        m_slotsInStore = *stored;
    for (int i = 0; i < kSlotCount; ++i) {
        lbSlot[i]->setCaption(QStringLiteral(" "));
        lbSlot[i]->setToolTip(texts::slotTip());
        lbSlot[i]->setBackColor(m_slotsInStore[i]);
        describeColour(lbSlot[i], lbSlot[i]->BackColor());
    }
    // The slots then show white, and the person is told why.
    if (!stored)
        showNotice(lbSlot[0], texts::slotsUnreadable());
    watchStore();
}

void frmColorPicker::watchStore()
{
    if (!m_storeWatcher) {
        m_storeWatcher = new QFileSystemWatcher(this);
        connect(m_storeWatcher, &QFileSystemWatcher::fileChanged, this, &frmColorPicker::takeStoredSlots);
        connect(m_storeWatcher, &QFileSystemWatcher::directoryChanged, this, &frmColorPicker::takeStoredSlots);
    }
    // A store replaces the file, and the watch of a replaced file ends with it: the folder is
    // watched for the new one, and the file is watched anew whenever it is there.
    // Before the first store the folder may not be there either: its parent is watched for it
    // until it is.
    const QString path = storePath();
    const QString folder = QFileInfo(path).path();
    const QString parent = QFileInfo(folder).path();
    const QStringList watched = m_storeWatcher->directories();
    if (QFileInfo(folder).isDir()) {
        if (!watched.contains(folder))
            m_storeWatcher->addPath(folder);
        if (watched.contains(parent))
            m_storeWatcher->removePath(parent);
    } else if (QFileInfo(parent).isDir() && !watched.contains(parent)) {
        m_storeWatcher->addPath(parent);
    }
    if (QFileInfo::exists(path) && !m_storeWatcher->files().contains(path))
        m_storeWatcher->addPath(path);
}

void frmColorPicker::takeStoredSlots()
{
    watchStore();
    if (const std::optional<std::array<ColorValue, kSlotCount>> stored = readStore())
        mergeStoredSlots(*stored);
}

void frmColorPicker::mergeStoredSlots(const std::array<ColorValue, kSlotCount>& stored)
{
    // Only what changed in the store since this instance last read or wrote it is taken, so a
    // slot shown here that could not be stored keeps its colour.
    for (int i = 0; i < kSlotCount; ++i) {
        if (stored[i] != m_slotsInStore[i]) {
            lbSlot[i]->setBackColor(stored[i]);
            describeColour(lbSlot[i], stored[i]);
        }
    }
    m_slotsInStore = stored;
}

bool frmColorPicker::SaveSlots()
{
    std::array<ColorValue, kSlotCount> slots{};
    for (int i = 0; i < kSlotCount; ++i)
        slots[i] = lbSlot[i]->BackColor();
    QLockFile lock(storePath() + QStringLiteral(".lock"));
    if (!lockStore(lock))
        return false;
    // The other lines of a file that cannot be read would be lost with it.
    const std::optional<QByteArray> text = readStoreText();
    if (!text || !replaceStore(storeTextWithSlots(*text, slots)))
        return false;
    m_slotsInStore = slots;
    return true;
}

bool frmColorPicker::storeSlot(int index, ColorValue colour)
{
    return storeSlotFor(index, colour) == SlotStore::Stored;
}

frmColorPicker::SlotStore frmColorPicker::storeSlotFor(int index, ColorValue colour)
{
    QLockFile lock(storePath() + QStringLiteral(".lock"));
    // What another instance stored meanwhile is taken over first, so that it is written back.
    const bool locked = lockStore(lock);
    const std::optional<QByteArray> text = locked ? readStoreText() : std::nullopt;
    if (text)
        mergeStoredSlots(slotsInText(*text));
    lbSlot[index]->setBackColor(colour);
    describeColour(lbSlot[index], colour);
    if (!locked)
        return SlotStore::NotWritten;
    // A store over a file that cannot be read would put white in every other slot it holds.
    if (!text)
        return SlotStore::NotRead;
    std::array<ColorValue, kSlotCount> slots{};
    for (int i = 0; i < kSlotCount; ++i)
        slots[i] = lbSlot[i]->BackColor();
    if (!replaceStore(storeTextWithSlots(*text, slots)))
        return SlotStore::NotWritten;
    m_slotsInStore = slots;
    return SlotStore::Stored;
}

void frmColorPicker::lbSlot_MouseDown(int index, const MouseArgs& args)
{
    if (args.button != kLeftButton) {
        switch (storeSlotFor(index, lbColor->BackColor())) {
        case SlotStore::Stored: break;
        case SlotStore::NotRead: showNotice(lbSlot[index], texts::slotsNotSavedUnreadable()); break;
        case SlotStore::NotWritten: showNotice(lbSlot[index], texts::slotsNotSaved()); break;
        }
        return;
    }
    const ColorValue slot = lbSlot[index]->BackColor();
    if (args.shift == kShiftMask) {
        // The double click's first click has blended already.
        if (args.secondClick)
            return;
        ShowGradient(CurrentColor, slot);
    } else {
        CurrentColor = slot;
        ShowColors(CurrentColor);
    }
    if (opPal[0]->isChecked())
        ShowGradientPalette(CurrentColor);
}

} // namespace tintwell
