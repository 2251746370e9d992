// Colours dragged out of the window and dropped on it. The large field, the swatches and the slots
// give their colour to a drag (mainwindow/colourdrag.h) once the pointer moves away with the left
// button held; their presses act as they always do. A colour, or a text naming one, dropped
// anywhere on the window is committed and shown.

#include "mainwindow/frmcolorpicker.h"

#include "mainwindow/colourdrag.h"
#include "surface/colorlabel.h"
#include "surface/picturesurface.h"

#include <QDropEvent>

namespace tintwell {

void frmColorPicker::connectColourDrags()
{
    m_dragSource = new ColourDragSource(this);
    // The colour under the pointer, which the press takes: the blend's step where the bar shows.
    m_dragSource->watch(lbColor, [this](QPoint at) {
        const QPoint inner = at - lbColor->contentsRect().topLeft();
        return lbColor->Point(inner.x(), inner.y());
    });
    for (PictureSurface* swatch : pcSmall)
        m_dragSource->watch(swatch, [swatch](QPoint) { return swatch->BackColor(); });
    for (ColorLabel* slot : lbSlot)
        m_dragSource->watch(slot, [slot](QPoint) { return slot->BackColor(); });
    setAcceptDrops(true);
}

void frmColorPicker::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData() && droppedColour(*event->mimeData()))
        event->acceptProposedAction();
}

void frmColorPicker::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData() && droppedColour(*event->mimeData()))
        event->acceptProposedAction();
}

void frmColorPicker::dropEvent(QDropEvent* event)
{
    const std::optional<ColorValue> colour = event->mimeData() ? droppedColour(*event->mimeData()) : std::nullopt;
    if (!colour)
        return;
    event->acceptProposedAction();
    m_state.commit(*colour);
}

} // namespace tintwell
