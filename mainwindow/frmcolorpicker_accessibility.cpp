// What a screen reader finds: a name for every control in the UI's language, and the colour that
// the large field (with its CSS name), the swatches and the memory slots show.

#include "mainwindow/frmcolorpicker.h"

#include "colormodel/cssnames.h"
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
    lbColor->setAccessibleName(texts::shownColourName());
    for (int i = 0; i < 4; ++i)
        pcSmall[i]->setAccessibleName(texts::swatchName(i));
    // The refresh tells changes from here on.
    describeShownColour(lbColor->BackColor());
    for (PictureSurface* swatch : pcSmall)
        describeColour(swatch, swatch->BackColor());
    for (int i = 0; i < kSlotCount; ++i)
        lbSlot[i]->setAccessibleName(texts::slotName(i + 1));
    for (int i = 0; i < kTextBoxCount; ++i) {
        txCol[i]->setAccessibleName(texts::formName(i));
        btCopy[i]->setAccessibleName(texts::copyTip(i));
        btCopy[i]->setAccessibleDescription(texts::moreFormsHint());
        btCopy[i]->setToolTip(texts::copyTip(i));
        lbCol[i]->setAccessibleName(texts::formCaption(i));
        lbCol[i]->setAccessibleDescription(texts::captionCopyTip());
        lbCol[i]->setToolTip(texts::captionCopyTip());
    }
    for (int i = 0; i < 3; ++i) {
        scColor[i]->setAccessibleName(texts::channelName(i));
        lbRGB[i]->setAccessibleName(texts::channelSwatchName(i));
    }
    Frame2->setAccessibleName(texts::formsGroupName());
    Frame1->setAccessibleName(texts::channelsGroupName());
    lbGetColor->setAccessibleName(texts::colourLabel());
    btPick->setToolTip(texts::pickTip());
    btPick->setAccessibleDescription(texts::pickTip());
    btDialog->setToolTip(texts::dialogTip());
    btDialog->setAccessibleDescription(texts::dialogTip());
    btExit->setToolTip(texts::exitTip());
    btExit->setAccessibleDescription(texts::exitTip());
    pcMain->setAccessibleName(texts::paletteName());
    pcVertical->setAccessibleName(texts::hueStripName());
    pcVertical->setAccessibleDescription(texts::hueStripTip());
    OrvikForm1->setAccessibleName(captionText());
    OrvikForm1->ImgClose()->setAccessibleName(texts::closeName());
    OrvikForm1->LbJack()->setAccessibleName(texts::titleBarName());
}

void frmColorPicker::describeColour(QWidget* widget, ColorValue colour)
{
    const std::string hex = modColor::hexText(colour & kWhite);
    widget->setAccessibleDescription(QString::fromLatin1(hex.data(), static_cast<qsizetype>(hex.size())));
}

void frmColorPicker::describeShownColour(ColorValue shown)
{
    // The hex form, then the CSS name a sighted person finds in the field's tooltip.
    const std::string hex = modColor::hexText(shown & kWhite);
    const CssColourName name = cssColourName(shown);
    lbColor->setAccessibleDescription(QString::fromLatin1(hex.data(), static_cast<qsizetype>(hex.size()))
                                      + QLatin1Char(' ') + texts::cssName(name.name, name.exact));
}

} // namespace tintwell
