#include "mainwindow/colourdrag.h"

#include "mainwindow/colourtext.h"
#include "surface/picturesurface.h"

#include <QApplication>
#include <QColor>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace tintwell {

QMimeData* colourMimeData(ColorValue colour)
{
    auto* data = new QMimeData;
    data->setColorData(QColor(toRgb(colour)));
    const std::string hex = modColor::hexText(colour);
    data->setText(QString::fromLatin1(hex.data(), qsizetype(hex.size())));
    return data;
}

std::optional<ColorValue> droppedColour(const QMimeData& data)
{
    if (data.hasColor()) {
        const QColor colour = qvariant_cast<QColor>(data.colorData());
        if (colour.isValid())
            return fromRgb(colour.rgb());
    }
    if (data.hasText())
        return colourFromText(data.text());
    return std::nullopt;
}

void ColourDragSource::watch(QWidget* widget, ColourAt colourAt)
{
    m_watched.push_back({widget, std::move(colourAt)});
    widget->installEventFilter(this);
}

bool ColourDragSource::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        m_pressed = nullptr;
        if (mouse->button() != Qt::LeftButton)
            break;
        for (const Watched& candidate : m_watched) {
            if (candidate.widget != watched)
                continue;
            // Taken before the press acts: a press on the inverse swatch changes what it shows.
            m_pressAt = mouse->position().toPoint();
            m_colour = candidate.colourAt(m_pressAt);
            if (m_colour >= 0)
                m_pressed = candidate.widget;
        }
        break;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_pressed || m_pressed != watched || !(mouse->buttons() & Qt::LeftButton))
            break;
        if ((mouse->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
            break;
        QWidget* source = m_pressed;
        m_pressed = nullptr;
        QPixmap swatch(24, 24);
        swatch.fill(QColor(toRgb(m_colour)));
        QPainter(&swatch).drawRect(0, 0, swatch.width() - 1, swatch.height() - 1);
        // The program that takes the drop asks for the data after the drag has ended here, so the
        // drag outlives it; Qt's X11 drag lets it go once the taker says it is finished. One left
        // behind (a drag dropped on nothing) goes when the next one starts.
        if (m_lastDrag)
            m_lastDrag->deleteLater();
        auto* drag = new QDrag(source);
        m_lastDrag = drag;
        drag->setMimeData(colourMimeData(m_colour));
        drag->setPixmap(swatch);
        drag->setHotSpot(QPoint(-4, -4));
        drag->exec(Qt::CopyAction);
        return true;
    }
    case QEvent::MouseButtonRelease: m_pressed = nullptr; break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tintwell
