#pragma once

// The window's notice bar: a strip across the bottom of the window that tells the person what
// could not be done (a slot not stored, the store unreadable, the shade square not drawn, the
// clipboard not written). It lies over the button rows while it shows and stays until it is read:
// a click on it closes it, and so does the person's next press or key in the window. It asks
// for nothing and blocks nothing.

#include <QLabel>

namespace tintwell {

class NoticeBar : public QLabel
{
    Q_OBJECT

public:
    /// A hidden bar on window; its bottom edge and side margins come from strip, in the
    /// window's pixels, and it grows upward to fit its text.
    NoticeBar(QWidget* window, const QRect& strip);
    ~NoticeBar() override;

    /// Shows text in place of any notice shown, above every control of the window.
    void showNotice(const QString& text);
    /// Hides the bar; nothing when it is hidden.
    void dismiss();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchNextAction();

    QRect m_strip;
    bool m_watching = false;
};

} // namespace tintwell
