// What a screen reader finds: a name for every control in the UI's language, and the colour that
// the large field, the swatches and the memory slots show.

#include "mainwindow/frmcolorpicker.h"

#include "mainwindow/texts.h"
#include "skin/orvikform.h"
#include "surface/colorlabel.h"
#include "surface/picturesurface.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

namespace tintwell {

void frmColorPicker::describeControls()
{
    lbColor->setAccessibleName(texts::ShownColourName());
    for (int i = 0; i < 4; ++i)
        pcSmall[i]->setAccessibleName(texts::SwatchName(i));
    // The refresh tells changes from here on.
    describeColour(lbColor, lbColor->BackColor());
    for (PictureSurface* swatch : pcSmall)
        describeColour(swatch, swatch->BackColor());
    for (int i = 0; i < kSlotCount; ++i)
        lbSlot[i]->setAccessibleName(texts::SlotName(i + 1));
    for (int i = 0; i < kTextBoxCount; ++i) {
        txCol[i]->setAccessibleName(texts::FormName(i));
        btCopy[i]->setAccessibleName(texts::CopyTip(i));
        btCopy[i]->setAccessibleDescription(texts::MoreFormsHint());
        btCopy[i]->setToolTip(texts::CopyTip(i));
        lbCol[i]->setAccessibleName(texts::FormCaption(i));
        lbCol[i]->setAccessibleDescription(texts::CaptionCopyTip());
        lbCol[i]->setToolTip(texts::CaptionCopyTip());
    }
    for (int i = 0; i < 3; ++i) {
        scColor[i]->setAccessibleName(texts::ChannelName(i));
        lbRGB[i]->setAccessibleName(texts::ChannelSwatchName(i));
    }
    Frame2->setAccessibleName(texts::FormsGroupName());
    Frame1->setAccessibleName(texts::ChannelsGroupName());
    lbGetColor->setAccessibleName(texts::ColourLabel());
    btPick->setToolTip(texts::PickTip());
    btPick->setAccessibleDescription(texts::PickTip());
    btDialog->setToolTip(texts::DialogTip());
    btDialog->setAccessibleDescription(texts::DialogTip());
    btExit->setToolTip(texts::ExitTip());
    btExit->setAccessibleDescription(texts::ExitTip());
    pcMain->setAccessibleName(texts::PaletteName());
    pcVertical->setAccessibleName(texts::HueStripName());
    pcVertical->setAccessibleDescription(texts::HueStripTip());
    OrvikForm1->setAccessibleName(CaptionText());
    OrvikForm1->ImgClose()->setAccessibleName(texts::CloseName());
    OrvikForm1->LbJack()->setAccessibleName(texts::TitleBarName());
}

void frmColorPicker::describeColour(QWidget* widget, ColorValue colour)
{
    const std::string hex = modColor::HexText(colour & kWhite);
    widget->setAccessibleDescription(QString::fromLatin1(hex.data(), static_cast<qsizetype>(hex.size())));
}

} // namespace tintwell
