// The eleven memory slots as the window shows them. Their store (state/slotstore.h) reads, locks,
// merges, writes and watches the file; the window shows what it holds and tells the person when a
// slot could not be stored.

#include "mainwindow/frmcolorpicker.h"

#include "mainwindow/identity.h"
#include "mainwindow/texts.h"
#include "surface/colorlabel.h"
#include "surface/picturesurface.h"

#include <QRadioButton>

namespace tintwell {

void frmColorPicker::GetSlots()
{
    if (!m_slotStore) {
        m_slotStore = new SlotStore(applicationName(), this);
        connect(m_slotStore, &SlotStore::slotShown, this, [this](int index, ColorValue colour) {
            lbSlot[index]->setBackColor(colour);
            describeColour(lbSlot[index], colour);
        });
    }
    const bool read = m_slotStore->load();
    for (int i = 0; i < kSlotCount; ++i) {
        lbSlot[i]->setCaption(QStringLiteral(" "));
        lbSlot[i]->setToolTip(texts::slotTip());
        lbSlot[i]->setBackColor(m_slotStore->slots()[i]);
        describeColour(lbSlot[i], lbSlot[i]->BackColor());
    }
    // The slots then show white, and the person is told why.
    if (!read)
        showNotice(lbSlot[0], texts::slotsUnreadable());
}

bool frmColorPicker::SaveSlots() { return m_slotStore->saveAll(); }

bool frmColorPicker::storeSlot(int index, ColorValue colour)
{
    return m_slotStore->store(index, colour) == SlotStore::Outcome::Stored;
}

void frmColorPicker::lbSlot_MouseDown(int index, const MouseArgs& args)
{
    if (args.button != kLeftButton) {
        switch (m_slotStore->store(index, m_state.shown())) {
        case SlotStore::Outcome::Stored: break;
        case SlotStore::Outcome::NotRead: showNotice(lbSlot[index], texts::slotsNotSavedUnreadable()); break;
        case SlotStore::Outcome::NotWritten: showNotice(lbSlot[index], texts::slotsNotSaved()); break;
        }
        return;
    }
    const ColorValue slot = lbSlot[index]->BackColor();
    if (args.shift == kShiftMask) {
        // The double click's first click has blended already.
        if (args.secondClick)
            return;
        ShowGradient(m_state.committed(), slot);
    } else {
        m_state.commit(slot);
    }
    if (opPal[0]->isChecked())
        ShowGradientPalette(m_state.committed());
}

} // namespace tintwell
