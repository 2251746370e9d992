#pragma once

// The screen picking overlay: a frameless window over the whole desktop showing a frozen snapshot
// of it, pixel for pixel, and reporting the colour under the pointer.

#include "colormodel/modcolor.h"

#include <QWidget>

#include <functional>

namespace tintwell {

class PictureSurface;

class frmScreen : public QWidget
{
    Q_OBJECT

public:
    /// showColors receives each previewed colour; pickEnded runs on the press that ends the pick.
    frmScreen(QWidget* mainWindow, std::function<void(ColorValue)> showColors,
              std::function<void()> pickEnded);

private:
    QWidget* m_mainWindow;
    std::function<void(ColorValue)> m_showColors;
    std::function<void()> m_pickEnded;
};

} // namespace tintwell
