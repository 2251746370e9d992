// The eleven memory slots and their store.

#include "mainwindow/frmcolorpicker.h"

#include "mainwindow/slotvalue.h"
#include "mainwindow/texts.h"
#include "surface/colorlabel.h"
#include "surface/picturesurface.h"

#include <QRadioButton>
#include <QSettings>

namespace tintwell {

namespace {

// Keys run from Color0 to Color10; loading and saving must build them alike, or stored slots read
// as white.
QString slotKey(int index)
{
    return QStringLiteral("Color%1").arg(index);
}

} // namespace

void frmColorPicker::GetSlots()
{
    QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tintwell"),
                    QStringLiteral("Tintwell"));
    store.beginGroup(QStringLiteral("Slots"));
    for (int i = 0; i < kSlotCount; ++i) {
        lbSlot[i]->setCaption(QStringLiteral(" "));
        lbSlot[i]->setToolTip(texts::SlotTip());
        // The default is text because a string is parsed here: a missing key becomes "16777215",
        // hence white.
        lbSlot[i]->setBackColor(SlotColor(store.value(slotKey(i), QString::number(kWhite)).toString()));
        describeColour(lbSlot[i], lbSlot[i]->BackColor());
    }
}

// Reads the colours back from the labels, so a label must carry its new colour before this call.
bool frmColorPicker::SaveSlots()
{
    QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tintwell"),
                    QStringLiteral("Tintwell"));
    store.beginGroup(QStringLiteral("Slots"));
    for (int i = 0; i < kSlotCount; ++i)
        store.setValue(slotKey(i), QString::number(lbSlot[i]->BackColor()));
    store.endGroup();
    // QSettings replaces the file as a whole, so a crash mid-save never leaves half a store.
    store.sync();
    // Checked only after sync(), since setValue() merely queues a change and a write error
    // surfaces later.
    return store.status() == QSettings::NoError;
}

void frmColorPicker::lbSlot_MouseDown(int index, const MouseArgs& args)
{
    // Any button but the left stores the colour on show; the slot keeps it on screen even when
    // saving fails.
    if (args.button != kLeftButton) {
        lbSlot[index]->setBackColor(lbColor->BackColor());
        describeColour(lbSlot[index], lbSlot[index]->BackColor());
        if (!SaveSlots())
            showNotice(lbSlot[index], texts::SlotsNotSaved());
        return;
    }
    const ColorValue slot = lbSlot[index]->BackColor();
    if (args.shift == kShiftMask) {
        ShowGradient(CurrentColor, slot);
    } else {
        CurrentColor = slot;
        ShowColors(CurrentColor);
    }
    // Comes last, so that a retrieved slot is already in CurrentColor when the shade square is
    // redrawn.
    if (opPal[0]->isChecked())
        ShowGradientPalette(CurrentColor);
}

} // namespace tintwell
