// The screen pick on a real X server (run under xvfb-run with a 1920x1080 screen): the bare grab
// of the whole screen by Qt, the capture as the pick takes it, the whole start of a pick up to
// the overlay painted on the screen (a pick soon after another, and the first one, which makes
// the overlay window), and one pointer move over the frozen snapshot up to the refresh done. All in real time: most of the work of a grab is the X server's.

#include "bench/benchsupport.h"

#include "colormodel/colortables.h"
#include "mainwindow/frmcolorpicker.h"
#include "screenpick/frmscreen.h"
#include "screenpick/screenapi.h"
#include "screenpick/sharedgrab.h"
#include "screenpick/snapshotsurface.h"
#include "surface/picturesurface.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>

namespace tintwell::bench {

namespace {

constexpr int kWaitLimitMs = 5000;

// Ends a local event loop once a widget has been painted: the loop returns when the event that
// carried the painting, flush to the screen included, is done.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QEventLoop& loop) : m_loop(loop) {}
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            m_loop.quit();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop& m_loop;
};

// Lets events run until the widget has been painted once more; false after the time limit.
bool waitForPaint(QWidget& widget)
{
    QEventLoop loop;
    PaintWatch watch(loop);
    widget.installEventFilter(&watch);
    QTimer::singleShot(kWaitLimitMs, &loop, &QEventLoop::quit);
    loop.exec();
    widget.removeEventFilter(&watch);
    return watch.painted;
}

// The main window shown, painted and idle, showing the standard grid at depth step 1.
frmColorPicker& settledWindow()
{
    frmColorPicker& window = SharedWindow();
    window.opModify[0]->setChecked(true);
    window.opPal[1]->setChecked(true);
    window.CurrentColor = kWhite;
    window.ShowColors(kWhite);
    QWindow* handle = window.windowHandle();
    for (int i = 0; i < 100 && !(handle && handle->isExposed()); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        handle = window.windowHandle();
    }
    Require(handle && handle->isExposed(), "the main window is on the screen");
    window.repaint();
    DrainEvents();
    return window;
}

// Ends a pick and waits until the X server has done everything asked of it so far: the next
// case or iteration starts on an idle server, as a person's next pick would.
void endPick(frmColorPicker& window)
{
    if (window.screenOverlay())
        window.StartScreenPick(); // a pick already showing is ended by the next start
    DrainEvents();
    QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 1, 1); // a round trip to the server
}

void ScreenGrab_Bare(benchmark::State& state)
{
    settledWindow();
    QScreen* screen = QGuiApplication::primaryScreen();
    Require(screen && screen->geometry().size() == QSize(1920, 1080), "a 1920x1080 screen");
    for (auto _ : state) {
        QPixmap grabbed = screen->grabWindow(0);
        benchmark::DoNotOptimize(grabbed.handle());
    }
}

void CaptureScreen_Snapshot(benchmark::State& state)
{
    settledWindow();
    for (auto _ : state) {
        ScreenAPI::Picture snapshot = ScreenAPI::CaptureScreen();
        if (!snapshot)
            state.SkipWithError("no snapshot");
        benchmark::DoNotOptimize(snapshot.get());
    }
}

// From the start of a pick to the overlay's snapshot painted on the screen. A first pick comes
// after the overlay window and the capture buffer have been let go (five minutes after the last
// pick they are), so both are made anew; any other uses the ones kept from the pick before.
template <bool FirstPick>
void StartScreenPick_ToOverlayShown(benchmark::State& state)
{
    frmColorPicker& window = settledWindow();
    if constexpr (FirstPick)
        window.setOverlayKeepTime(std::chrono::milliseconds(0));
    for (auto _ : state) {
        state.PauseTiming();
        endPick(window);
        if constexpr (FirstPick)
            Require(!window.keptOverlay() && ScreenAPI::KeptSharedGrabBytes() == 0, "nothing is kept");
        state.ResumeTiming();
        window.StartScreenPick();
        frmScreen* overlay = window.screenOverlay();
        if (!overlay || !waitForPaint(*overlay->Picture1)) {
            state.SkipWithError("the overlay was not shown");
            break;
        }
    }
    endPick(window);
    window.setOverlayKeepTime(std::chrono::minutes(5));
}

// A pointer move over the snapshot where it shows two cells of the standard grid, alternately,
// up to the refresh done (and, when painted, the main window repainted).
template <bool Painted>
void frmScreen_PointerMove(benchmark::State& state)
{
    frmColorPicker& window = settledWindow();
    endPick(window);
    window.StartScreenPick();
    frmScreen* overlay = window.screenOverlay();
    Require(overlay && waitForPaint(*overlay->Picture1), "the overlay is shown");

    const double w = window.pcMain->ScaleWidth() / 16;
    const double h = window.pcMain->ScaleHeight() / 14;
    const QPoint inner = window.pcMain->contentsRect().topLeft();
    std::array<QPointF, 2> onOverlay{};
    std::array<ColorValue, 2> colours{};
    for (int i = 0; i < 2; ++i) {
        const int k = 15 + i; // standard palette entries 16 and 17, one above the other
        const QPoint centre = inner + QPoint(int((k / 14 + 0.5) * w), int((k % 14 + 0.5) * h));
        onOverlay[i] = QPointF(overlay->Picture1->mapFromGlobal(window.pcMain->mapToGlobal(centre)));
        colours[i] = overlay->Picture1->Point(onOverlay[i].x() * kTwipsPerPixel, onOverlay[i].y() * kTwipsPerPixel);
        Require(colours[i] == modColor::StandardPalette[k + 1], "the snapshot shows the grid cell");
        Require(!HasWebName(window, colours[i]), "the cell's colour has no web name");
    }

    std::size_t next = 0;
    for (auto _ : state) {
        QMouseEvent move(QEvent::MouseMove, onOverlay[next], overlay->Picture1->mapToGlobal(onOverlay[next]),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(overlay->Picture1, &move);
        if constexpr (Painted)
            DrainEvents();
        next ^= 1;
    }
    Require(window.lbColor->BackColor() == colours[next ^ 1], "the moves reached the refresh");
    endPick(window);
}

BENCHMARK(ScreenGrab_Bare)->Name("Capture/BareGrab")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CaptureScreen_Snapshot)->Name("Capture/CaptureScreen")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StartScreenPick_ToOverlayShown<false>)
    ->Name("Capture/StartScreenPick/ToOverlayShown")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(StartScreenPick_ToOverlayShown<true>)
    ->Name("Capture/StartScreenPick/ToOverlayShown/FirstPick")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(frmScreen_PointerMove<false>)->Name("Capture/PointerMove")->UseRealTime();
BENCHMARK(frmScreen_PointerMove<true>)->Name("Capture/PointerMove/Painted")->UseRealTime();

} // namespace

} // namespace tintwell::bench

int main(int argc, char** argv)
{
    return tintwell::bench::RunBenchmarks(argc, argv, tintwell::bench::Display::X11);
}
