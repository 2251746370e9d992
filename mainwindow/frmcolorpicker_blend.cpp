// The swatches and the large field, and the blend drawn across the field: a press on a swatch
// commits its colour, a Shift+press blends from the committed colour to the swatch's, and a press
// on the field commits the colour under the pointer.

#include "mainwindow/frmcolorpicker.h"

#include "palette/blendbar.h"
#include "surface/picturesurface.h"
#include "surface/screen.h"

namespace tintwell {

void frmColorPicker::pcSmall_MouseDown(int index, const MouseArgs& args)
{
    const ColorValue swatch = pcSmall[index]->BackColor();
    if (args.shift == kShiftMask) {
        // The double click's first click has blended already; the second would blend again from
        // the colour the first one showed.
        if (!args.secondClick)
            ShowGradient(m_state.committed(), swatch);
        return;
    }
    m_state.commit(swatch);
}

void frmColorPicker::lbColor_MouseDown(const MouseArgs& args)
{
    // The right button opens the "Copy as" menu of the shown colour instead
    // (frmcolorpicker_copy.cpp).
    if (args.button == kRightButton)
        return;
    m_state.commit(lbColor->Point(args.x, args.y));
}

void frmColorPicker::ShowGradient(ColorValue first, ColorValue second)
{
    if (first < 0 || second < 0)
        return;
    Screen::setMousePointer(Screen::kBusyPointer);
    lbColor->Cls();
    lbColor->setDrawMode(DrawMode::Copy);
    ShowColors(second);
    // A committed colour above 16777215 (typed in) blends from the colour its swatch shows.
    drawBlendBar(*lbColor, first & kWhite, second & kWhite, m_state.depth());
    Screen::setMousePointer(Screen::kNormalPointer);
}

} // namespace tintwell
