#include "app/commandlinepick.h"

#include "mainwindow/texts.h"
#include "resources/artwork.h"
#include "screenpick/frmscreen.h"
#include "screenpick/screenpicker.h"

#include <QApplication>
#include <QEvent>

#include <cstdio>

namespace tintwell {

namespace {

constexpr int kPicked = 0;
constexpr int kNothingTaken = 1;
constexpr int kCaptureFailed = 2;

// Ends the event loop with the pick's status once the overlays are off the screen. A press ends
// the pick at once, but its overlay stays until the button is up: were the program gone before,
// the release would land in whatever window lies below.
class PickEnd : public QObject
{
public:
    explicit PickEnd(ScreenPicker& picker) : m_picker(picker) {}

    void finish(int status)
    {
        m_status = status;
        for (frmScreen* overlay : m_picker.keptOverlays())
            overlay->installEventFilter(this);
        quitOnceHidden();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            quitOnceHidden();
        return QObject::eventFilter(watched, event);
    }

private:
    void quitOnceHidden()
    {
        for (frmScreen* overlay : m_picker.keptOverlays()) {
            if (overlay->isVisible())
                return;
        }
        QCoreApplication::exit(m_status);
    }

    ScreenPicker& m_picker;
    int m_status = kNothingTaken;
};

} // namespace

int runCommandLinePick(PickFormat format)
{
    // The overlays come and go as the pick's own windows; the pick alone says when it is over.
    QApplication::setQuitOnLastWindowClosed(false);
    ScreenPicker picker;
    PickEnd end(picker);
    QObject::connect(&picker, &ScreenPicker::picked, &end, [&end, format](ColorValue colour) {
        // Written at once, so that a script reading the pipe has the line before the overlay goes.
        const std::string line = pickFormatText(colour, format) + '\n';
        std::fputs(line.c_str(), stdout);
        std::fflush(stdout);
        end.finish(kPicked);
    });
    QObject::connect(&picker, &ScreenPicker::cancelled, &end, [&end] { end.finish(kNothingTaken); });
    QObject::connect(&picker, &ScreenPicker::failed, &end, [&end](CaptureFailure failure) {
        std::fprintf(stderr, "tintwell: %s\n", qPrintable(texts::captureFailed(failure)));
        end.finish(kCaptureFailed);
    });

    const CaptureFailure failure = picker.start(nullptr, crosshairCursor());
    // Abandoned: the program was asked to quit while the portal was awaited; nothing to tell.
    if (failure == CaptureFailure::Abandoned)
        return kNothingTaken;
    if (failure != CaptureFailure::None) {
        std::fprintf(stderr, "tintwell: %s\n", qPrintable(texts::captureFailed(failure)));
        return kCaptureFailed;
    }
    return QApplication::exec();
}

} // namespace tintwell
