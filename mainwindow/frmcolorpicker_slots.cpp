// The eleven memory slots and their store.
//
// Several instances may run at once, each storing slots into the one file. A store therefore
// re-reads the file under a lock, takes over what another instance stored since this one last
// read it, changes only the slot pressed and replaces the file as a whole (a new file renamed
// over the old one, so no reader ever sees half a store). The file is watched, so that the slots
// another instance stores show here too.

#include "mainwindow/frmcolorpicker.h"

#include "mainwindow/identity.h"
#include "mainwindow/slotvalue.h"
#include "mainwindow/texts.h"
#include "surface/colorlabel.h"
#include "surface/picturesurface.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLockFile>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryFile>

#include <cstdio>

namespace tintwell {

namespace {

QString slotKey(int index) { return QStringLiteral("Color%1").arg(index); }

// Where the store is: the one place that names it. Everything else opens it by this path.
QString storePath()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, applicationName(), applicationName()).fileName();
}

// The slots as the store holds them now; nothing when the file exists but cannot be read.
std::optional<std::array<ColorValue, kSlotCount>> readStore()
{
    QSettings store(storePath(), QSettings::IniFormat);
    store.beginGroup(QStringLiteral("Slots"));
    std::array<ColorValue, kSlotCount> slots{};
    for (int i = 0; i < kSlotCount; ++i)
        slots[i] = slotColor(store.value(slotKey(i), QString::number(kWhite)).toString());
    if (store.status() == QSettings::AccessError)
        return std::nullopt;
    return slots;
}

// Writes the store anew with the slots given and every other entry of the file as it is: into
// a fresh file beside it, which then replaces it in one rename.
bool replaceStore(const std::array<ColorValue, kSlotCount>& slots)
{
    const QString path = storePath();
    QTemporaryFile written(path + QStringLiteral(".XXXXXX"));
    if (!written.open())
        return false;
    written.close();
    {
        const QSettings current(path, QSettings::IniFormat);
        QSettings next(written.fileName(), QSettings::IniFormat);
        for (const QString& key : current.allKeys())
            next.setValue(key, current.value(key));
        for (int i = 0; i < kSlotCount; ++i)
            next.setValue(QStringLiteral("Slots/") + slotKey(i), QString::number(slots[i]));
        next.sync();
        if (next.status() != QSettings::NoError)
            return false;
    }
    if (std::rename(QFile::encodeName(written.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    written.setAutoRemove(false);
    return true;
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
    if (!lockStore(lock) || !replaceStore(slots))
        return false;
    m_slotsInStore = slots;
    return true;
}

bool frmColorPicker::storeSlot(int index, ColorValue colour)
{
    QLockFile lock(storePath() + QStringLiteral(".lock"));
    // What another instance stored meanwhile is taken over first, so that it is written back.
    const bool locked = lockStore(lock);
    if (locked) {
        if (const std::optional<std::array<ColorValue, kSlotCount>> stored = readStore())
            mergeStoredSlots(*stored);
    }
    lbSlot[index]->setBackColor(colour);
    describeColour(lbSlot[index], colour);
    if (!locked)
        return false;
    std::array<ColorValue, kSlotCount> slots{};
    for (int i = 0; i < kSlotCount; ++i)
        slots[i] = lbSlot[i]->BackColor();
    if (!replaceStore(slots))
        return false;
    m_slotsInStore = slots;
    return true;
}

void frmColorPicker::lbSlot_MouseDown(int index, const MouseArgs& args)
{
    if (args.button != kLeftButton) {
        if (!storeSlot(index, lbColor->BackColor()))
            showNotice(lbSlot[index], texts::slotsNotSaved());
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
