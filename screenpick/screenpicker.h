#pragma once

// A screen pick from start to end: the frozen snapshot of the desktop, an overlay window on every
// monitor showing it pixel for pixel with a magnifier, the pointer and the keyboard while the pick
// runs, and the windows and capture buffers kept for a while for the next pick.
//
// The window that asked for the pick is kept in front of the overlays where the window system
// allows it, and learns what happens through three signals: a preview of the colour under the
// pointer, the colour taken, or a cancel.

#include "colormodel/modcolor.h"
#include "screenpick/screenapi.h"

#include <QCursor>

#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class QMouseEvent;
class QScreen;
class QTimer;
class QWheelEvent;

namespace tintwell {

class CaptureBackend;
class frmScreen;
class MirrorStepAside;
class StepAside;

/// Where a pick stands.
enum class PickState {
    Idle,      ///< no pick; hidden overlays may be kept for the next one
    Capturing, ///< the desktop is being read; nothing shows yet
    Frozen,    ///< the overlays show with nothing drawn and so freeze the screen; it is read next
    Picking,   ///< the overlays show the snapshot; the pointer and the keys aim and take
    Releasing, ///< a press took the colour; its overlay stays until the button is up
};

/// What happens to a pick.
enum class PickEvent {
    Capture,       ///< a pick starts by reading the desktop
    Freeze,        ///< a pick starts by showing the overlays over the screen as it is
    SnapshotReady, ///< the desktop has been read
    CaptureFailed, ///< the desktop could not be read
    Take,          ///< the colour at the aim is taken; the overlays go at once
    TakeByPress,   ///< the colour is taken by a press; the overlays go with its release
    Cancel,        ///< the pick ends without a colour
    Released,      ///< the press's button is up, or the wait for it is over
};

/// The state a pick in state goes to on event; nothing where the event does not apply there (a
/// take before the snapshot is in, a second start).
std::optional<PickState> nextPickState(PickState state, PickEvent event);

class ScreenPicker : public QObject
{
    Q_OBJECT

public:
    explicit ScreenPicker(QObject* parent = nullptr);
    ~ScreenPicker() override;

    /// Freezes the desktop and shows it on every monitor, with cursor as the pointer over it;
    /// frontWindow (which may be null) is kept in front of the overlays. None when the pick runs
    /// or is under way; otherwise why the desktop could not be captured, and nothing is shown.
    /// Where the desktop is read at once (X11) the overlays show before this returns; where the
    /// compositor is asked they show once its picture arrives (isCapturing until then), and a
    /// capture that fails then ends the pick with failed. Where the overlays freeze the screen as
    /// they show (see mappingFreezesScreen), the snapshot is read from them once the event loop
    /// runs, or when first needed: should that read fail, the pick ends with failed.
    CaptureFailure start(QWidget* frontWindow, const QCursor& cursor);
    /// True while the overlays show a pick (frozen or with its snapshot).
    bool isPicking() const { return m_state == PickState::Frozen || m_state == PickState::Picking; }
    /// True while the desktop is being read for a pick that does not show yet; the pointer is
    /// busy, and the program's windows take no input but Escape, which cancels.
    bool isCapturing() const { return m_state == PickState::Capturing; }
    PickState state() const { return m_state; }

    /// Makes ready, while the program waits for input, what the first pick would otherwise make
    /// as it starts: the busy pointer and cursor (the pointer over the overlays) on the window
    /// system, and the glyphs of the magnifier's readout; no window shows. Where the screen is
    /// read from the X server, and preparesCapture holds, also the overlays, hidden, and the
    /// capture buffer of every monitor with the X server's copy of it, which are let go of once the
    /// keep time has passed with no pick, as after a pick.
    void prepare(const QCursor& cursor);
    /// Whether prepare makes the capture buffers ready; on unless set.
    bool preparesCapture() const { return m_preparesCapture; }
    void setPreparesCapture(bool prepares) { m_preparesCapture = prepares; }
    /// Takes the colour at the aim and ends the pick: picked. The overlays go at once.
    void take();
    /// take, for the press of a button on an overlay: the overlays stay until that button is
    /// released (or a second has passed), so that the release reaches the window that had the
    /// press, as the window system and Qt expect; a release that went elsewhere would leave Qt
    /// thinking the button is still held and send later pointer moves to the hidden overlay.
    void takeByPress();
    /// Ends the pick without a colour: cancelled.
    void cancel();
    /// Ends the pick and reports nothing.
    void close();
    /// Lets go of the hidden overlays and the capture buffers now; a running pick keeps them.
    void releaseKept();

    /// Moves the aim by delta device pixels, and the pointer with it where the window system
    /// allows; the preview follows.
    void moveAim(QPoint delta);
    /// The snapshot pixel that a take would take now.
    QPoint aim() const { return m_aim; }
    /// The snapshot's colour at a pixel: black past its edges, -1 without a snapshot.
    ColorValue colourAt(QPoint pixel) const;
    /// The colour a take at pixel would take: the rounded mean of the sampled square around it,
    /// of the pixels on the snapshot; -1 without a snapshot.
    ColorValue sampledAt(QPoint pixel) const;

    /// The snapshot's pixels that still show the front window's own picture where it stood: the
    /// window steps aside when the pointer reaches it, and the desktop under it is read into
    /// the snapshot a moment later. Empty before the window (or, on Wayland, its picture drawn on
    /// the overlay) first steps aside.
    QRegion frontWindowPicture() const;

    /// How many times the magnifier enlarges, one of kMagnifierZooms; the wheel steps through them
    /// during a pick. A value not among them sets the default.
    int zoom() const { return m_zoom; }
    void setZoom(int zoom);
    /// The side of the square of device pixels whose mean a pick takes, one of kSampleSizes; [ and
    /// ] step through them during a pick. A value not among them sets 1.
    int sampleSize() const { return m_sample; }
    void setSampleSize(int sample);

    /// The overlays while a pick shows them, one per monitor.
    std::vector<frmScreen*> overlays() const;
    /// The overlay of a monitor, shown or kept hidden; null when there is none.
    frmScreen* overlayOn(const QScreen* screen) const;
    /// The overlay windows, shown or kept hidden for the next pick; none before the first pick
    /// and once they have been let go.
    std::vector<frmScreen*> keptOverlays() const;
    /// How long the hidden overlays and the capture buffers are kept after a pick, so that the
    /// next pick shows at once; five minutes unless set. Each kept overlay holds a backing store
    /// of its monitor's size (4 bytes a device pixel), each capture buffer as much again.
    void setKeepTime(std::chrono::milliseconds time);

    // Called by the overlays.
    void previewAt(frmScreen& overlay, double x, double y);
    void pointerReleased();
    /// The pointer entered overlay at position (its device-independent pixels): until the pointer
    /// has moved or a key has moved the aim, the aim goes there, unless the pointer leaves the
    /// overlay at once (a window the window system brings in front of it as it shows). Once the
    /// overlay has gone for a read of the desktop under the front window, the aim goes there at
    /// once, as for a move, unless a key moved it last.
    void pointerEntered(frmScreen& overlay, QPointF position);
    void pointerLeft(frmScreen& overlay);
    void keepFrontWindowInFront();

Q_SIGNALS:
    /// The colour under the pointer (or at the aim) as the pick moves over the snapshot.
    void previewed(tintwell::ColorValue colour);
    /// The pick took colour and has ended.
    void picked(tintwell::ColorValue colour);
    /// The pick ended without a colour.
    void cancelled();
    /// A person changed the magnifier's zoom during a pick.
    void zoomChanged(int zoom);
    /// The pick showed, but the desktop could not be read from it (see start), and it has ended
    /// without a colour.
    void failed(tintwell::CaptureFailure failure);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handle(PickEvent event);
    void leave(PickState state);
    void enter(PickState state);
    void beginRead();
    void captured(Capture capture);
    void prepareOverlays();
    void beginInput();
    void takeColour(bool hideNow);
    bool ensureSnapshot();
    void attachSnapshot(ScreenAPI::Picture snapshot, std::optional<QPoint> told = std::nullopt);
    void showOverlays();
    void hideOverlays();
    void showMagnifier(frmScreen* overlay);
    void showFirstMagnifier();
    QRegion firstMagnifierAreas() const;
    void placeFrontMirror();
    void refreshFrontMirror();
    void grabKeyboard();
    frmScreen* overlayUnder(QPoint point) const;
    frmScreen* overlayOf(QPoint pixel) const;
    bool handleKey(const QKeyEvent& key);
    void wheelTurned(const QWheelEvent& wheel);
    void stepSampleSize(int steps);
    QRect frontWindowOver(const frmScreen& overlay) const;
    bool frontWindowPointer(QEvent& event);
    bool frontWindowAim(QPoint global);
    bool windowButton(const QObject& window, const QMouseEvent& mouse);
    void desktopUncovered(const QRegion& region);

    PickState m_state = PickState::Idle;
    std::unique_ptr<CaptureBackend> m_backend;
    bool m_starting = false; // start() runs: a failed capture is its answer, not a signal
    CaptureFailure m_startFailure = CaptureFailure::None;
    int m_pointerBeforeRead = 0;
    QCursor m_cursor;
    std::vector<std::unique_ptr<frmScreen>> m_overlays;
    std::shared_ptr<ScreenAPI::BitmapPicture> m_snapshot;
    QPointer<QWidget> m_front;
    QRect m_deviceDesktop;
    QPoint m_aim;
    frmScreen* m_keyboardOwner = nullptr;
    QTimer* m_release = nullptr;
    QTimer* m_grabRetry = nullptr;
    QTimer* m_hideAfterPress = nullptr;
    QTimer* m_showMagnifier = nullptr;
    QTimer* m_refreshMirror = nullptr;
    QTimer* m_aimAtEntry = nullptr;
    frmScreen* m_enteredOverlay = nullptr; // where the pointer entered, until the aim goes there
    QPointF m_enteredAt;
    frmScreen* m_mirrorOverlay = nullptr; // where the front window is drawn live, if anywhere
    QPoint m_mirrorPlace;
    StepAside* m_stepAside = nullptr;
    MirrorStepAside* m_mirrorStepAside = nullptr;
    bool m_takeWhenUncovered = false; // a take waits for the desktop under the window to be read
    Qt::MouseButtons m_buttonsDown;   // pressed on the program's windows during the pick, not yet up
    int m_grabTries = 0;
    bool m_activationAsked = false;
    int m_zoom;
    int m_sample = 1;
    int m_wheelTurn = 0;            // eighths of a degree turned towards the next zoom step
    bool m_aimSettled = false;      // the pointer moved, or a key moved the aim, since the pick began
    bool m_aimByKey = false;        // a key moved the aim since the pointer last did
    bool m_frontMovedEarly = false; // the pointer moved on the front window before the snapshot was in
    bool m_preparesCapture = true;
    bool m_frontAfterRest = false; // the front window comes in front once the read's rest is copied
};

} // namespace tintwell
