#pragma once

// The screen picking overlay: a frameless window over the whole desktop showing a frozen snapshot
// of it, pixel for pixel, and reporting the colour under the pointer.

#include "colormodel/modcolor.h"
#include "surface/mouseargs.h"

#include <QWidget>

#include <functional>

namespace tintwell {

class SnapshotSurface;

class frmScreen : public QWidget
{
    Q_OBJECT

public:
    /// showColors receives each previewed colour; pickEnded runs on the press that ends the pick,
    /// after the last preview, and may unload the overlay.
    frmScreen(QWidget* mainWindow, std::function<void(ColorValue)> showColors,
              std::function<void()> pickEnded);

    /// Shows the colour of the snapshot at (x, y), in twips from the overlay's top-left, through
    /// showColors; a point off the snapshot hands on -1.
    void PreviewAt(double x, double y);

    /// Brings the main window in front of the overlay and makes it the active window.
    void Form_Activate();
    void Picture1_MouseMove(const MouseArgs& args);
    void Picture1_MouseDown(const MouseArgs& args);

    /// Hides the overlay and releases its snapshot at once; the window itself may go later.
    void Unload();

    SnapshotSurface* Picture1 = nullptr;

protected:
    bool event(QEvent* event) override;

private:
    QWidget* m_mainWindow;
    std::function<void(ColorValue)> m_showColors;
    std::function<void()> m_pickEnded;
};

} // namespace tintwell
