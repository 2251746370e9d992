#include "app/commandlinepick.h"

#include "mainwindow/identity.h"
#include "mainwindow/texts.h"
#include "resources/artwork.h"
#include "screenpick/frmscreen.h"
#include "screenpick/magnifier.h"
#include "screenpick/screenpicker.h"
#include "state/picksettings.h"
#include "state/slotstore.h"
#include "surface/platform.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QScreen>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace tintwell {

namespace {

constexpr int kPicked = 0;
constexpr int kNothingTaken = 1;
// The desktop could not be captured or stopped being there, or the colour could not be told.
constexpr int kCaptureFailed = 2;

// True from the pick's start until its status is known. The window system's plugin ends the
// program with exit() when its connection is lost (Qt 6.4's xcb says "The X11 connection broke"
// and exits with 1, which a script would read as Escape): an exit while this is set is that.
std::atomic<bool> pickUnderway{false};
// The pick's status once it has ended (while its overlay waits for the button to come up); -1
// before.
std::atomic<int> pickStatus{-1};

void endLostPick()
{
    if (!pickUnderway.load())
        return;
    // Nothing else is run: the rest of the program still stands on the stack that called exit().
    const int known = pickStatus.load();
    if (known >= 0)
        std::_Exit(known);
    std::fputs("tintwell: the connection to the display was lost during the pick\n", stderr);
    std::fflush(stderr);
    std::_Exit(kCaptureFailed);
}

// Writes the picked line; false with errno set when it did not reach standard output.
bool writeLine(const std::string& line)
{
    errno = 0;
    return std::fputs(line.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 && !std::ferror(stdout);
}

// Ends the event loop with the pick's status once the overlays are off the screen. A press ends
// the pick at once, but its overlay stays until the button is up: were the program gone before,
// the release would land in whatever window lies below.
class PickEnd : public QObject
{
public:
    explicit PickEnd(ScreenPicker& picker) : m_picker(picker) {}

    bool isFinished() const { return m_finished; }

    void finish(int status)
    {
        m_finished = true;
        m_status = status;
        pickStatus = status;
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
    bool m_finished = false;
};

// The magnifier's readout is the first text the pick draws, and the first text of the process
// waits for the font system to be made: the font configuration read, the fonts listed, the face
// found. Drawn once on a thread of its own into a small picture while the overlays show and the
// screen is read, a text like it makes all that ready before the readout needs it.
void prepareFonts()
{
    QImage picture(128, 24, QImage::Format_RGB32);
    QPainter painter(&picture);
    QFont font = painter.font();
    font.setPixelSize(13);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(picture.rect(), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("#0123456789ABCDEF"));
}

} // namespace

bool holdClosedStandardOutput()
{
    if (::fcntl(STDOUT_FILENO, F_GETFD) != -1 || errno != EBADF)
        return false;
    // open() gives the lowest free descriptor: this one.
    ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    return true;
}

int runCommandLinePick(PickFormat format)
{
    // These draw into memory alone: no one sees the overlay, and no pick could ever end.
    if (showsNoScreen()) {
        std::fprintf(stderr, "tintwell: nothing can be picked on the %s platform: it shows no screen\n",
                     qPrintable(platformName()));
        return kCaptureFailed;
    }
    static const bool hookedExit = std::atexit(endLostPick) == 0;
    Q_UNUSED(hookedExit);

    // The overlays come and go as the pick's own windows; the pick alone says when it is over.
    QApplication::setQuitOnLastWindowClosed(false);
    // A monitor that goes away ends the pick on it, which the picker tells as a cancel: to a script
    // that is a failure, not Escape. Connected before the picker's own handler, so that the
    // monitor is known when the cancel comes.
    QObject screenWatch;
    QPointer<QScreen> removedScreen;
    QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, &screenWatch,
                     [&removedScreen](QScreen* screen) { removedScreen = screen; });
    ScreenPicker picker;
    // The magnifier's zoom is the one last chosen, in the window or here.
    picker.setZoom(readMagnifierZoom().value_or(kMagnifierZoom));
    QObject::connect(&picker, &ScreenPicker::zoomChanged, [](int zoom) { writeMagnifierZoom(zoom); });
    PickEnd end(picker);
    QObject::connect(&picker, &ScreenPicker::picked, &end, [&end, format](ColorValue colour) {
        // Written at once, so that a script reading the pipe has the line before the overlay goes.
        if (writeLine(pickFormatText(colour, format) + '\n')) {
            // The window's recent colours and --history hold it too. The colour has reached the
            // script all the same, so a store that cannot take it is told, not a failed pick.
            SlotStore store(applicationName());
            if (store.addToHistory(colour) != SlotStore::Outcome::Stored)
                std::fprintf(stderr,
                             "tintwell: the colour was not kept in the recent colours: %s could not be "
                             "read or written\n",
                             qPrintable(store.path()));
            end.finish(kPicked);
            return;
        }
        const int error = errno;
        std::fprintf(stderr, "tintwell: cannot write the colour: %s\n",
                     error ? std::strerror(error) : "standard output failed");
        end.finish(kCaptureFailed);
    });
    QObject::connect(&picker, &ScreenPicker::cancelled, &end, [&end, &picker, &removedScreen] {
        if (removedScreen && picker.overlayOn(removedScreen)) {
            std::fprintf(stderr, "tintwell: the monitor '%s' was removed during the pick\n",
                         qPrintable(removedScreen->name()));
            end.finish(kCaptureFailed);
            return;
        }
        end.finish(kNothingTaken);
    });
    QObject::connect(&picker, &ScreenPicker::failed, &end, [&end](CaptureFailure failure) {
        std::fprintf(stderr, "tintwell: %s\n", qPrintable(texts::captureFailed(failure)));
        end.finish(kCaptureFailed);
    });

    // Joined as the pick's run ends, whichever way it ends.
    const std::jthread fonts(prepareFonts);
    pickUnderway = true;
    const CaptureFailure failure = picker.start(nullptr, crosshairCursor());
    // Abandoned: the program was asked to quit while the portal was awaited; nothing to tell.
    if (failure == CaptureFailure::Abandoned) {
        pickUnderway = false;
        return kNothingTaken;
    }
    if (failure != CaptureFailure::None) {
        pickUnderway = false;
        std::fprintf(stderr, "tintwell: %s\n", qPrintable(texts::captureFailed(failure)));
        return kCaptureFailed;
    }
    const int status = QApplication::exec();
    pickUnderway = false;
    // The program was asked to quit while the compositor's picture was awaited: nothing to tell.
    if (!end.isFinished() && picker.isCapturing())
        return kNothingTaken;
    if (!end.isFinished()) {
        // Something else ended the event loop, with a status that is not the pick's.
        std::fputs("tintwell: the pick was ended before a colour was taken\n", stderr);
        return kCaptureFailed;
    }
    return status;
}

} // namespace tintwell
