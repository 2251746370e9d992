#pragma once

// The skinned frame: draws a borderless window's frame, caption and close button, moves the window
// when its title band is dragged, and rounds the window's corners.

#include "surface/mouseargs.h"

#include <QImage>
#include <QString>
#include <QWidget>

namespace tintwell {

class OrvikForm : public QWidget
{
    Q_OBJECT

public:
    explicit OrvikForm(QWidget* parent = nullptr);

    QString Caption() const { return m_caption; }
    /// Stores the text and repaints the frame with it.
    void setCaption(const QString& caption);

    /// The window that the drag moves; writing it does not repaint.
    QWidget* hwnd() const { return m_hwnd; }
    void setHwnd(QWidget* window) { m_hwnd = window; }

    /// Gives the target window a rounded outline: a rectangle of its size in pixels with corner
    /// ellipses corner pixels wide and high.
    void SetRgn(QWidget* target, int corner);

Q_SIGNALS:
    void UnloadClick();

private:
    QString m_caption;
    QWidget* m_hwnd = nullptr;
};

} // namespace tintwell
