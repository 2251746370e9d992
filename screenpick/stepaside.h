#pragma once

// During a pick on X11 the window that asked for it stands in front of the frozen screen, so that
// its live preview is seen, and the snapshot holds that window's own picture where it stood, its
// frame from the window manager (title bar, borders) included. When the pointer reaches that frame
// the window steps aside, to a place on its monitor clear of the pointer, or on another monitor
// where its own has none; a window that has no such place (maximised, full-screen, or too large)
// is minimised for the rest of the pick, and the magnifier's readout shows the colour meanwhile.
// The overlays then let the desktop show through where the window stood, the programs there draw
// it again, and what they drew is read into the snapshot and the server's copy of it, so that the
// pixels under the window can be picked as well. The rest of the frozen picture stays as it was.
// After the pick the window goes back where it stood, as it was.
//
// The pointer's events on the window manager's frame go to the manager, not to the program: where
// the pointer is is asked of the X server while the pick lasts.
//
// There is no word from the X server when the programs below have drawn: the area is read again
// and again until two reads agree and no longer show what was there before (the frozen picture,
// or the window itself where a compositor has not shown it moved yet), for a bounded time. The
// magnifier is never cut by the hole: what lies under it is read once it has moved away.

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QTimer;
class QWindow;

namespace tintwell {

namespace ScreenAPI {
class BitmapPicture;
}
class frmScreen;

/// The top-left for a window of frame (device-independent pixels) inside area, farthest from
/// pointer among the corners and the middles of the sides of area; the window stays whole inside
/// area where it fits (its top-left at area's where it does not).
QPoint placeClearOf(QPoint pointer, QRect frame, QRect area);

/// Where a window of frame goes to be clear of pointer: the place farthest from it inside area
/// (its own monitor's) where the window there leaves the pointer clear; else the farthest inside
/// the first of others (the other monitors') that holds the window whole and not the pointer; none
/// where no monitor has such a place.
std::optional<QPoint> placeAside(QPoint pointer, QRect frame, QRect area, const std::vector<QRect>& others);

class StepAside : public QObject
{
    Q_OBJECT

public:
    explicit StepAside(QObject* parent = nullptr);
    ~StepAside() override;

    /// Begins for a pick that shows snapshot (whose pixel (0, 0) is the desktop's device pixel
    /// origin) on overlays, with front in front of them; nothing happens off X11 or without a
    /// shown front window. A pick that begins anew ends the one before (see end).
    void begin(QWidget* front, std::shared_ptr<ScreenAPI::BitmapPicture> snapshot, QPoint origin,
               std::vector<frmScreen*> overlays);
    /// The pointer is on the window or its frame, at global (device-independent pixels of the
    /// desktop): the window steps aside (see placeAside), or is minimised where it has nowhere to
    /// go or stays where the window manager keeps it (maximised or full-screen).
    void pointerOnWindow(QPoint global);
    /// Whether the snapshot's pixel still holds the window's own picture and is about to be read
    /// from the desktop: a take there waits for settled.
    bool isUncovering(QPoint pixel) const;
    /// The snapshot's pixels that still hold the window's own picture.
    QRegion covered() const { return m_covered; }
    /// Ends: the overlays are whole again and the window goes back where it stood, or comes back
    /// from being minimised, as it was. Nothing when nothing began.
    void end();

Q_SIGNALS:
    /// The window has stepped aside and the desktop under where it stood is in the snapshot:
    /// region holds the snapshot's pixels read anew (empty where none could be read).
    void settled(QRegion region);

private:
    // Moving: the window was asked to move; Reading: the hole is open; Waiting: part of where it
    // stood lies under a magnifier, which is never cut, and is read once the magnifier has moved.
    enum class Phase { Idle, Moving, Reading, Waiting };

    void step();
    void watchPointer();
    void minimise();
    void restore();
    QRect deviceFrame(QRect* client = nullptr) const;
    QRect frameGeometry() const;
    bool showsWhatWasThere(const std::vector<QImage>& reads) const;
    QRegion magnifiers() const;
    void openHole(const QRect& frame);
    void read();
    void patch();
    void closeHole();
    void finish(QRegion region);

    QPointer<QWidget> m_front;
    std::shared_ptr<ScreenAPI::BitmapPicture> m_snapshot;
    QPoint m_origin;
    std::vector<QPointer<frmScreen>> m_overlays;
    std::vector<QPointer<frmScreen>> m_masked;
    QPointer<frmScreen> m_grabbing;
    QTimer* m_tick = nullptr;
    QTimer* m_watch = nullptr; // asks where the pointer is while the pick lasts
    QElapsedTimer m_clock;
    Phase m_phase = Phase::Idle;
    bool m_active = false;
    bool m_moved = false;
    bool m_minimised = false;    // the window was minimised for the pick
    QPointer<QWindow> m_parent;  // the window it stays in front of, until it was minimised
    bool m_coveredKnown = false; // the window's first place has been read from the server
    QPoint m_home;               // where the window stood when the pick began (its inner top-left)
    QRect m_frameBefore;         // the window's frame in snapshot pixels as it was asked to move
    QRect m_clientBefore;        // and its inner area then
    QImage m_lookBefore;         // and how it looked then
    QRegion m_covered;           // snapshot pixels holding the window's own picture
    QRegion m_hole;              // snapshot pixels shown from the desktop while they are read
    QRect m_frame;               // the window's frame in snapshot pixels where it stands now
    std::vector<QImage> m_reads;
};

} // namespace tintwell
