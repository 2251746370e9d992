#include "mainwindow/noticebar.h"

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

namespace tintwell {

namespace {

constexpr int kPadding = 4;

} // namespace

NoticeBar::NoticeBar(QWidget* window, const QRect& strip) : QLabel(window), m_strip(strip)
{
    setWordWrap(true);
    setFocusPolicy(Qt::NoFocus);
    setTextFormat(Qt::PlainText);
    setMargin(kPadding);
    setAutoFillBackground(true);
    setFrameShape(QFrame::Box);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral(u"单击关闭 (click to close)"));
    // A pale amber strip with dark text: apart from every colour the window shows as a colour.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(255, 241, 184));
    colours.setColor(QPalette::WindowText, QColor(64, 40, 0));
    setPalette(colours);
    hide();
}

NoticeBar::~NoticeBar()
{
    if (m_watching)
        qApp->removeEventFilter(this);
}

void NoticeBar::showNotice(const QString& text)
{
    setText(text);
    // As high as the text needs at the strip's width, which a long text makes two or three lines.
    const int needed = heightForWidth(m_strip.width());
    const int height = needed > 0 ? needed : sizeHint().height();
    setGeometry(m_strip.left(), m_strip.bottom() + 1 - height, m_strip.width(), height);
    raise();
    show();
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    // The press or key that led here is still being handled; only what comes after it counts as
    // the next action.
    QTimer::singleShot(0, this, &NoticeBar::watchNextAction);
}

void NoticeBar::dismiss()
{
    hide();
    if (m_watching) {
        qApp->removeEventFilter(this);
        m_watching = false;
    }
}

void NoticeBar::watchNextAction()
{
    if (!isVisible() || m_watching)
        return;
    qApp->installEventFilter(this);
    m_watching = true;
}

void NoticeBar::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    dismiss();
}

bool NoticeBar::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress: break;
    default: return false;
    }
    // The person's next press or key anywhere in this window closes the notice and goes on to
    // where it was meant; a press on the bar itself closes it in mousePressEvent.
    const auto* widget = qobject_cast<const QWidget*>(watched);
    if (widget && widget != this && widget->window() == window())
        dismiss();
    return false;
}

} // namespace tintwell
