#pragma once

// The eleven memory slots and the file that keeps them.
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

#include "colormodel/modcolor.h"

#include <QObject>
#include <QString>

#include <array>

class QFileSystemWatcher;

namespace tintwell {

inline constexpr int kSlotCount = 11;

class SlotStore : public QObject
{
    Q_OBJECT

public:
    using Slots = std::array<ColorValue, kSlotCount>;
    /// What became of a store: written, refused because the file could not be read (its other
    /// lines would be lost), or not written (no lock, a folder or disk that cannot take it, or
    /// the program asked to end while it wrote).
    enum class Outcome { Stored, NotRead, NotWritten };

    /// The store of the program called name: <config home>/name/name.ini. Reads nothing yet.
    explicit SlotStore(const QString& name, QObject* parent = nullptr);
    ~SlotStore() override;

    /// The per-user configuration folder: $XDG_CONFIG_HOME when it is an absolute path, else
    /// $HOME/.config (a relative one is ignored, as the base directory rules say).
    static QString configHome();
    /// Where the store is: the one place that names it.
    QString path() const { return m_path; }

    /// Reads the store and starts watching it. False when the file exists but cannot be read; the
    /// slots are then white.
    bool load();
    /// The slots as this instance shows them.
    const Slots& slots() const { return m_slots; }

    /// Stores colour in slot index (0..10): re-reads the store, takes over the slots another
    /// instance stored since, and writes all eleven with only this one changed. The slot shows
    /// colour whatever happens.
    Outcome store(int index, ColorValue colour);
    /// Writes all eleven slots as they show, replacing the store as a whole; false when the store
    /// cannot be read or written.
    bool saveAll();

Q_SIGNALS:
    /// Slot index now shows colour: set by a store here, or taken over from another instance.
    void slotShown(int index, ColorValue colour);

private:
    /// Watches the file, its folder and the nearest folder above them that exists, so that a
    /// store from elsewhere is seen even after the folders were removed and made anew.
    void watch();
    void takeStored();
    /// Takes only what changed in the store since this instance last read or wrote it, so that a
    /// slot shown here that could not be stored keeps its colour.
    void merge(const Slots& stored);

    QString m_path;
    Slots m_slots{};
    /// The slots as this instance last read or wrote them in the store.
    Slots m_inStore{};
    QFileSystemWatcher* m_watcher = nullptr;
};

} // namespace tintwell
