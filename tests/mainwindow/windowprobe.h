#pragma once

// Reading the main window's state the way a person sees it, for the window tests.

#include "colormodel/colortables.h"
#include "mainwindow/frmcolorpicker.h"
#include "mainwindow/frmcolorpicker_probe.h"
#include "palette/blendbar.h"
#include "palette/grids.h"
#include "surface/colorlabel.h"
#include "surface/picturesurface.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tintwell::probe {

/// The three texts, decimal, hex and channel.
inline QStringList texts(const frmColorPicker& window)
{
    return {WindowProbe::txCol(window)[0]->text(), WindowProbe::txCol(window)[1]->text(),
            WindowProbe::txCol(window)[2]->text()};
}

inline QList<int> bars(const frmColorPicker& window)
{
    return {WindowProbe::scColor(window)[0]->value(), WindowProbe::scColor(window)[1]->value(),
            WindowProbe::scColor(window)[2]->value()};
}

/// The colour of the large field.
inline ColorValue shown(const frmColorPicker& window) { return WindowProbe::lbColor(window)->BackColor(); }

/// Commits and shows a colour, as a click on a swatch of that colour would.
inline void commit(frmColorPicker& window, ColorValue colour) { window.state().commit(colour); }

/// The outline colour of standard grid cell k (0-based palette index) on the panel.
inline ColorValue standardOutline(const frmColorPicker& window, int k)
{
    const double w = WindowProbe::pcMain(window)->ScaleWidth() / kStandardGridColumns;
    const double h = WindowProbe::pcMain(window)->ScaleHeight() / kStandardGridRows;
    return WindowProbe::pcMain(window)->Point(std::lround((k / kStandardGridRows) * w),
                                              std::lround((k % kStandardGridRows) * h));
}

/// The centre of standard grid cell k in the panel's pixels.
inline QPointF standardCentre(const frmColorPicker& window, int k)
{
    const double w = WindowProbe::pcMain(window)->ScaleWidth() / kStandardGridColumns;
    const double h = WindowProbe::pcMain(window)->ScaleHeight() / kStandardGridRows;
    return QPointF((k / kStandardGridRows + 0.5) * w, (k % kStandardGridRows + 0.5) * h);
}

/// The widget position of a point in a surface's inner pixels.
inline QPoint at(const PictureSurface& surface, double x, double y)
{
    return surface.contentsRect().topLeft() + QPoint(static_cast<int>(x), static_cast<int>(y));
}

inline int standardIndexOf(ColorValue colour)
{
    for (int k = 0; k < kStandardPaletteCount; ++k)
        if (kStandardColors[k] == colour)
            return k;
    return -1;
}

/// True when the large field holds the blend bar from first to second (left of the swatches).
inline bool showsBlend(const frmColorPicker& window, ColorValue first, ColorValue second)
{
    for (int i = 0; i < 200; i += 37)
        if (WindowProbe::lbColor(window)->Point(i, 2) != blendColumnColor(i, first, second, window.state().depth()))
            return false;
    return true;
}

} // namespace tintwell::probe
