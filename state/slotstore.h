#pragma once

// The eleven memory slots, the history of the colours last picked from the screen, and the file
// that keeps them.
//
// Several instances may run at once, each storing slots and picks into the one file. A store
// therefore re-reads the file under a lock, takes over what another instance stored since this one
// last read it, changes only the slot pressed (or puts only the colour picked at the front of the
// history) and replaces the file as a whole (a new file renamed over the old one, so no reader ever
// sees half a store). The file is watched, so that the slots and picks another instance stores show
// here too.
//
// The history is kept here, beside the slots, and fed by the picks alone (the window's and
// `tintwell --pick`), not by the colour state's commits: a refresh commits every colour its bars
// pass through and a pick previews every pixel under the pointer, while the history is to hold only
// the colours a person took from the screen.
//
// The file is read and written by the plain line reader of slotvalue.h, not by a general settings
// reader: a value that reader would decode (a nested "@Variant(" a few hundred kilobytes deep)
// could take the program down at every start. A store keeps every other line of the file as it
// is, and never writes over a file it could not read or with a file it could not write whole.

#include "colormodel/modcolor.h"

#include <QObject>
#include <QString>

#include <QList>

#include <array>
#include <optional>

class QFileSystemWatcher;

namespace tintwell {

inline constexpr int kSlotCount = 11;

class SlotStore : public QObject
{
    Q_OBJECT

public:
    using Slots = std::array<ColorValue, kSlotCount>;
    /// The colours last picked, newest first: each once, at most kHistoryLength (slotvalue.h).
    using History = QList<ColorValue>;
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

    /// The history of picks as this instance shows it: the store's, with the picks made here that
    /// could not be written yet in front.
    const History& history() const { return m_history; }
    /// Puts colour (0..16777215; anything else is ignored) at the front of the history, out of the
    /// place it held: re-reads the store under the lock, takes over what other instances stored
    /// since, and writes the history back with every other line as it was. The history shows the
    /// colour whatever happens; one that could not be written is written with the next pick that
    /// can be.
    Outcome addToHistory(ColorValue colour);
    /// The history as the store holds it now, read without a lock or a watch; nothing when the
    /// file exists but cannot be read.
    std::optional<History> storedHistory() const;

Q_SIGNALS:
    /// Slot index now shows colour: set by a store here, or taken over from another instance.
    void slotShown(int index, ColorValue colour);
    /// The history shown changed: a pick here, or picks another instance stored.
    void historyChanged();

private:
    /// Watches the file, its folder and the nearest folder above them that exists, so that a
    /// store from elsewhere is seen even after the folders were removed and made anew.
    void watch();
    void takeStored();
    /// Takes only what changed in the store since this instance last read or wrote it, so that a
    /// slot shown here that could not be stored keeps its colour.
    void merge(const Slots& stored);
    /// Takes the store's slots (merge) and its history from the text of the file.
    void takeText(const QByteArray& text);
    /// Shows the store's history with the picks here that are not in the store yet in front.
    void takeHistory(const History& stored);

    QString m_path;
    Slots m_slots{};
    /// The slots as this instance last read or wrote them in the store.
    Slots m_inStore{};
    QFileSystemWatcher* m_watcher = nullptr;
    History m_history;
    /// Picks made here that could not be written, oldest first.
    History m_unstoredPicks;
};

} // namespace tintwell
