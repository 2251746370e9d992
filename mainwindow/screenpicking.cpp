// The pick button and the start of a screen pick.

#include "mainwindow/frmcolorpicker.h"

#include "screenpick/frmscreen.h"

#include <QPushButton>

namespace tintwell {

void frmColorPicker::btPick_Click()
{
    StartScreenPick();
    btPick->setEnabled(false);
}

void frmColorPicker::StartScreenPick()
{
}

} // namespace tintwell
