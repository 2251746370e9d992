#pragma once

// During a pick on Wayland the compositor keeps the overlay in front of the window that asked for
// it, and the window's live picture is drawn into the overlay where the snapshot shows it (see
// FrontMirror). When the pointer reaches that picture it steps aside, within the overlay, to the
// place farthest from the pointer; the real window, which lies under the overlay, paints itself
// see-through, the overlay lets the desktop show through where the window stood, and the desktop
// is read again, the same way as for the snapshot. What the read shows there goes into the
// snapshot, and the overlay is whole again: the pixels under the window can be picked as well.
// The rest of the frozen picture stays as it was. After the pick the window paints itself as
// before.
//
// Where the compositor draws nothing behind a full-screen window (sway), the see-through overlay
// shows black there; the overlay is then hidden for a second read, and shown again at once.

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWidget>

#include <memory>
#include <vector>

class QGraphicsEffect;
class QTimer;

namespace tintwell {

namespace ScreenAPI {
class BitmapPicture;
}
class CaptureBackend;
struct Capture;
class frmScreen;

class MirrorStepAside : public QObject
{
    Q_OBJECT

public:
    explicit MirrorStepAside(QObject* parent = nullptr);
    ~MirrorStepAside() override;

    /// Begins for a pick whose snapshot shows front's picture at covered (snapshot pixels) and
    /// draws it live on overlay with its top-left at place (the overlay's device-independent
    /// pixels); the desktop is read again with backend, which must outlive the pick. A pick that
    /// begins anew ends the one before (see end).
    void begin(QWidget* front, CaptureBackend* backend, std::shared_ptr<ScreenAPI::BitmapPicture> snapshot,
               frmScreen* overlay, QRect covered, QPoint place);
    /// The pointer is over overlay at local (device-independent pixels): on the window's picture,
    /// the picture steps aside to the place on the overlay farthest from it.
    void pointerAt(const frmScreen& overlay, QPointF local);
    /// Reads the desktop again where it still holds the window's picture and neither the
    /// magnifier nor the picture lies over it now; nothing while a read is under way.
    void readAgain();
    /// Where the window's picture is drawn now, on the overlay given to begin, and its size there:
    /// smaller than the window where it cannot be drawn clear of the pointer whole.
    QPoint place() const { return m_place; }
    QSize size() const { return m_size; }
    /// Where the window itself stands, under the overlay, in the overlay's device-independent
    /// pixels: where its picture was drawn first.
    QPoint home() const { return m_home; }
    /// Whether the desktop under where the window stood is being read.
    bool isReading() const { return m_phase != Phase::Idle; }
    /// Whether the overlay has gone for a read since begin: meanwhile, and as it comes back, the
    /// compositor can give a press to no window at all.
    bool hasHiddenOverlay() const { return m_hidOverlay; }
    /// The window as it looks, also while it paints itself see-through on the screen.
    QImage frontPicture();
    /// Whether the snapshot's pixel still holds the window's own picture and is about to be read
    /// from the desktop: a take there waits for settled.
    bool isUncovering(QPoint pixel) const;
    /// The snapshot's pixels that still hold the window's own picture, once it has stepped aside.
    QRegion covered() const { return m_steppedAside ? m_covered : QRegion(); }
    /// Ends: the overlay is whole and shown, and the window paints itself as before. Nothing when
    /// nothing began.
    void end();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    /// The window's picture is to be drawn at place() from now on.
    void moved();
    /// The desktop under where the window stood has been read: region holds the snapshot's pixels
    /// read anew (empty where the read failed).
    void settled(QRegion region);

private:
    enum class Phase { Idle, Showing, Reading };

    QRect mirrorRect() const;
    QRegion magnifier() const;
    void beginRound();
    void read();
    void readDone(Capture capture);
    qreal windowShown(const QImage& read, const QRegion& area);
    void finishRound(QRegion region);
    void setSeeThrough(bool on);
    void hideOverlay();
    void showPointer();
    void showHole(const QRegion& pixels);

    QPointer<QWidget> m_front;
    CaptureBackend* m_backend = nullptr;
    std::shared_ptr<ScreenAPI::BitmapPicture> m_snapshot;
    QPointer<frmScreen> m_overlay;
    QPointer<QWidget> m_holeWidget;
    QTimer* m_wait = nullptr;
    QElapsedTimer m_clock;
    Phase m_phase = Phase::Idle;
    bool m_active = false;
    bool m_steppedAside = false;
    bool m_blackBehind = false;   // the compositor draws nothing behind a full-screen window (kept)
    bool m_overlayHidden = false; // hidden for a read, for that reason
    bool m_hidOverlay = false;    // hidden for a read at least once since begin
    bool m_pointerHidden = false;
    int m_tries = 0;
    QPoint m_home;
    QPoint m_place;
    QSize m_size;      // the window's picture, device-independent pixels
    QSize m_fullSize;  // the window's own size
    QImage m_look;     // the window as the snapshot shows it
    QPoint m_lookAt;   // and where, in snapshot pixels
    QRegion m_covered; // snapshot pixels that still show the window's own picture
    QRegion m_hole;    // snapshot pixels shown see-through for the read under way
    QRegion m_spoiled; // of those, the ones something of the pick was drawn over meanwhile
    std::vector<QPointer<QGraphicsEffect>> m_effects;
    bool m_filledBackground = false;
};

} // namespace tintwell
