#pragma once

// The short confirmation a copy shows: a small label beside the control that copied, naming what
// is now on the clipboard. It takes no focus and no input, and goes after two seconds or at the
// next press of a key or mouse button, whichever comes first.

#include <QLabel>

#include <chrono>

class QTimer;

namespace tintwell {

class CopyConfirmation : public QLabel
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kShownFor{2000};

    /// A child of window, hidden until a copy is confirmed.
    explicit CopyConfirmation(QWidget* window);

    /// Shows text just below near (above it where the window ends), inside the window, for
    /// kShownFor; a text wider than the window is cut with an ellipsis.
    void confirm(QWidget* near, const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer* m_timer = nullptr;
};

} // namespace tintwell
