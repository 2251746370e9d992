#pragma once

// A colour dragged to another program or dropped from one: as a colour (application/x-color, as Qt
// and KDE programs give and take it) and as #RRGGBB text.

#include "colormodel/modcolor.h"

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class QDrag;
class QMimeData;
class QWidget;

namespace tintwell {

/// The data a dragged colour (0..16777215) carries: the colour and its "#RRGGBB" text.
QMimeData* colourMimeData(ColorValue colour);

/// The colour dropped data carries: its colour where it has one, else its text read by
/// colourFromText; nothing when it has neither.
std::optional<ColorValue> droppedColour(const QMimeData& data);

/// Lets the colour of watched widgets be dragged away. A left press notes where it was and the
/// colour the widget has there before the press acts on it; once the pointer has moved
/// QApplication::startDragDistance away with the left button held, the drag starts with that
/// colour. The press reaches the widget first and acts as it always does, and so does every move
/// and release of a click that stays within that distance; once the drag starts, the rest of the
/// gesture is the drag's, and what the press did stays done.
class ColourDragSource : public QObject
{
public:
    /// The colour a press at a point of the widget (its own coordinates) would drag; a negative one
    /// drags nothing.
    using ColourAt = std::function<ColorValue(QPoint)>;

    explicit ColourDragSource(QObject* parent = nullptr) : QObject(parent) {}

    void watch(QWidget* widget, ColourAt colourAt);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Watched
    {
        QWidget* widget;
        ColourAt colourAt;
    };
    std::vector<Watched> m_watched;
    QPointer<QWidget> m_pressed;
    QPoint m_pressAt;
    ColorValue m_colour = kNoColor;
    QPointer<QDrag> m_lastDrag;
};

} // namespace tintwell
