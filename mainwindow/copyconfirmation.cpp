/*
 * A copy is confirmed by a small label that floats over its parent window. confirm() cuts the text
 * to fit, places the label, starts the single-shot timer and puts an event filter on the whole
 * application. The timer and the filter both end in hide(), and hideEvent() then stops the timer
 * and takes the filter off, so neither outlives the showing.
 */
#include "mainwindow/copyconfirmation.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <algorithm>

namespace tintwell {

CopyConfirmation::CopyConfirmation(QWidget* window) : QLabel(window)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setTextFormat(Qt::PlainText);
    setMargin(3);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    // Tooltip colours: the look people know for a short, passing message.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QApplication::palette().color(QPalette::ToolTipBase));
    colours.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::ToolTipText));
    setPalette(colours);
    hide();
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(kShownFor);
    connect(m_timer, &QTimer::timeout, this, &QWidget::hide);
}

void CopyConfirmation::confirm(QWidget* near, const QString& text)
{
    QWidget* window = parentWidget();
    const int room = window->width() - 8;
    // The margin and frame on both sides come off first, so that the finished label, not only its
    // text, stays within room.
    setText(fontMetrics().elidedText(text, Qt::ElideRight, room - 2 * margin() - 2 * frameWidth()));
    adjustSize();
    const QPoint below = near->mapTo(window, QPoint(0, near->height() + 2));
    QPoint place = below;
    if (place.y() + height() > window->height())
        place.setY(near->mapTo(window, QPoint(0, 0)).y() - height() - 2);
    // std::clamp needs its upper bound at or above its lower; the inner max ensures that when the
    // label nearly fills the window.
    place.setX(std::clamp(place.x(), 4, std::max(4, window->width() - width() - 4)));
    move(place);
    raise();
    show();
    // Starting a running timer begins it anew, so a second copy gets its full time.
    m_timer->start();
    // The next press anywhere in the program is the next action; watched only while shown.
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
}

bool CopyConfirmation::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel: hide(); break;
    default: break;
    }
    // The press is only watched, not swallowed: it still reaches the control it was meant for.
    return QLabel::eventFilter(watched, event);
}

void CopyConfirmation::hideEvent(QHideEvent* event)
{
    m_timer->stop();
    qApp->removeEventFilter(this);
    QLabel::hideEvent(event);
}

} // namespace tintwell
