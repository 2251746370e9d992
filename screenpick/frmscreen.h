#pragma once

// A picking overlay: a frameless full-screen window over one monitor showing that monitor's part
// of a frozen snapshot of the desktop, pixel for pixel, with the magnifier beside the pointer.
// Its pointer and keyboard events go to the pick that shows it.

#include "colormodel/modcolor.h"
#include "screenpick/windowsystem.h"
#include "surface/mouseargs.h"

#include <QElapsedTimer>
#include <QWidget>

class QScreen;
class QTimer;

namespace tintwell {

class FrontMirror;
class Magnifier;
class ScreenPicker;
class SnapshotSurface;

class frmScreen : public QWidget
{
    Q_OBJECT

public:
    frmScreen(ScreenPicker* picker, QScreen* screen);

    /// Shows the colour of the snapshot at (x, y), in twips from the overlay's top-left, through
    /// the pick; a point off the snapshot hands on -1.
    void PreviewAt(double x, double y);

    /// Keeps the main window in front of the overlay.
    void Form_Activate();
    void Picture1_MouseMove(const MouseArgs& args);
    void Picture1_MouseDown(const MouseArgs& args);

    /// Hides the overlay and releases its snapshot at once; the window itself may go later. An
    /// overlay shown again a moment ago (showAgain) goes once the compositor has shown it.
    void Unload();
    /// Shows the overlay again, full-screen and in front, after it went for a moment during a
    /// pick (Wayland).
    void showAgain();
    /// Ends at once an Unload that waits; nothing when none does.
    void finishUnload();

    /// Shows the snapshot from the copy of the monitor's pixels that the X server keeps (pixmap;
    /// 0 for none): the server paints them itself wherever they show, and Picture1 draws nothing.
    /// Without such a copy Picture1 draws the snapshot. Call once the window exists.
    void showServerCopy(quint32 pixmap);
    /// Lets the overlay, as it is shown next, keep the screen as it showed, with nothing drawn
    /// (where mappingFreezesScreen): the snapshot is then read from the overlay itself, and given
    /// with showServerCopy. False off X11. Call once the window exists, before it is shown.
    bool freezeScreen();

    SnapshotSurface* Picture1 = nullptr;
    /// The live picture of the window that asked for the pick, over the snapshot and under the
    /// magnifier; hidden unless the pick shows it.
    FrontMirror* mirror = nullptr;
    Magnifier* magnifier = nullptr;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void unloadNow();

    ScreenPicker* m_picker;
    Backdrop m_backdrop;
    bool m_awaitingShow = false; // shown again; the compositor has not asked it to fill its output yet
    QElapsedTimer m_shownAgain;  // since it answered that, until the overlay next goes
    QTimer* m_unload = nullptr;  // an Unload waiting for the compositor to have shown the overlay
};

} // namespace tintwell
