// The swatches, the large field, copying, the depth options, the colour dialog and the blend bar.

#include "mainwindow/frmcolorpicker.h"

#include "mainwindow/texts.h"
#include "palette/blendbar.h"
#include "surface/picturesurface.h"
#include "surface/screen.h"

#include <QLineEdit>
#include <QPushButton>

namespace tintwell {

namespace {
constexpr std::int16_t kDepthSteps[3] = {1, 8, 51};
}

void frmColorPicker::pcSmall_MouseDown(int index, const MouseArgs& args)
{
    const ColorValue swatch = pcSmall[index]->BackColor();
    if (args.shift == kShiftMask) {
        // The double click's first click has blended already; the second would blend again from
        // the colour the first one showed.
        if (!args.secondClick)
            ShowGradient(CurrentColor, swatch);
        return;
    }
    CurrentColor = swatch;
    ShowColors(CurrentColor);
}

void frmColorPicker::lbColor_MouseDown(const MouseArgs& args)
{
    // The right button opens the "Copy as" menu of the shown colour instead (copying.cpp).
    if (args.button == kRightButton)
        return;
    CurrentColor = lbColor->Point(args.x, args.y);
    ShowColors(CurrentColor);
}

void frmColorPicker::btCopy_Click(int index)
{
    // A clipboard that cannot be written is told beside the button; nothing else changes.
    copyText(btCopy[index], txCol[index]->text());
}

void frmColorPicker::lbCol_Click(int index)
{
    btCopy_Click(index);
}

void frmColorPicker::opModify_Click(int index)
{
    modColor::DepthStep = kDepthSteps[index];
}

void frmColorPicker::btDialog_Click()
{
    const std::optional<QColor> chosen = chooseColor(QColor(ToRgb(lbColor->BackColor())), this);
    if (!chosen || !chosen->isValid())
        return;
    CurrentColor = FromRgb(chosen->rgb());
    ShowColors(CurrentColor);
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
    DrawBlendBar(*lbColor, first & kWhite, second & kWhite);
    Screen::setMousePointer(Screen::kNormalPointer);
}

} // namespace tintwell
