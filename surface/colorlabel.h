#pragma once

// A label with a background colour, an optional border and a centred or left-aligned caption,
// reporting presses and clicks in the program's mouse form. The memory slots, the channel
// labels and the caption labels are made of it.

#include "colormodel/modcolor.h"
#include "surface/mouseargs.h"

#include <QFrame>
#include <QString>

namespace tintwell {

class ColorLabel : public QFrame
{
    Q_OBJECT

public:
    explicit ColorLabel(QWidget* parent = nullptr);

    ColorValue BackColor() const { return m_backColor; }
    /// Repaints only when the colour changes.
    void setBackColor(ColorValue colour);

    /// A transparent label paints no background.
    void setTransparent(bool transparent);
    bool isTransparent() const { return m_transparent; }

    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);

    void setTextColor(const QColor& colour);
    void setAlignment(Qt::Alignment alignment);
    /// A one-pixel single border, as the memory slots have.
    void setSingleBorder(bool on);

Q_SIGNALS:
    void mouseDown(const tintwell::MouseArgs& args);
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    ColorValue m_backColor = kWhite;
    bool m_transparent = false;
    QString m_caption;
    QColor m_textColor;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignTop;
    bool m_pressed = false;
};

} // namespace tintwell
