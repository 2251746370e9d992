// The screen pick on a real X server (bench/run.sh runs it on a private Xvfb of 1920x1080 and
// again of 3840x2160; every case name carries the screen's size):
// - the floor of any capture: the whole root window read through MIT-SHM by a plain client, a
//   segment attached once and one xcb_shm_get_image per iteration, its reply waited for;
// - Qt's own grab of the screen, which sends every pixel through the X socket, for comparison;
// - the capture as the pick takes it;
// - a click on the pick button up to the overlay's snapshot painted on the X server, for the
//   first pick (nothing kept) and for a later one (the overlay window and the capture buffer
//   kept from the pick before);
// - one pointer move over the overlay: its handling alone, up to the magnifier repainted on the
//   overlay, and up to everything it repainted shown on the X server.
// All in real time: most of the work of a grab is the X server's.

#include "bench/benchsupport.h"

#include "mainwindow/frmcolorpicker.h"
#include "mainwindow/frmcolorpicker_probe.h"
#include "screenpick/frmscreen.h"
#include "screenpick/magnifier.h"
#include "screenpick/screenapi.h"
#include "screenpick/screenpicker.h"
#include "screenpick/sharedgrab.h"
#include "screenpick/snapshotsurface.h"
#include "surface/picturesurface.h"
#include "surface/platform.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <sys/ipc.h>
#include <sys/resource.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tintwell::bench {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWaitLimitMs = 5000;
constexpr int kPatchSize = 16;
constexpr int kPicksPerRun = 40;
// Colours no window of the program shows and no web name has: what a patch shows before the
// capture, what it turns to right after it, and the second colour the pointer moves over.
constexpr QRgb kBeforeCapture = 0xff13a5e7;
constexpr QRgb kAfterCapture = 0xffe7a513;
constexpr QRgb kOtherPatch = 0xff5e13a7;

// The X connection Qt uses. A read on it comes after everything Qt sent before, so once it
// shows the overlay's pixels the server has painted them.
xcb_connection_t* qtConnection()
{
    xcb_connection_t* connection = x11Connection();
    require(connection, "the program runs on X11");
    return connection;
}

const xcb_screen_t* firstScreen(xcb_connection_t* connection, int number)
{
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; roots.rem > 0; xcb_screen_next(&roots), ++i) {
        if (i == number)
            return roots.data;
    }
    return nullptr;
}

// Whether every pixel of rect on the root window shows colour.
bool rootShows(xcb_connection_t* connection, xcb_window_t root, const QRect& rect, QRgb colour)
{
    xcb_get_image_reply_t* reply =
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, static_cast<int16_t>(rect.x()),
                                          static_cast<int16_t>(rect.y()), static_cast<uint16_t>(rect.width()),
                                          static_cast<uint16_t>(rect.height()), ~0u),
                            nullptr);
    if (!reply)
        return false;
    const int length = xcb_get_image_data_length(reply);
    const auto* pixels = reinterpret_cast<const quint32*>(xcb_get_image_data(reply));
    bool all = length == rect.width() * rect.height() * 4;
    for (int i = 0; all && i < rect.width() * rect.height(); ++i)
        all = (pixels[i] & 0xffffff) == (colour & 0xffffff);
    std::free(reply);
    return all;
}

// Page faults of a process so far (minor ones: a page of memory met for the first time).
long minorFaults(const std::string& pid)
{
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    std::getline(stat, line);
    // Fields after the command name, which is in parentheses and may hold spaces; minflt is the
    // tenth field of the line, the eighth after the name.
    const std::size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos)
        return 0;
    std::istringstream fields(line.substr(nameEnd + 2));
    std::string field;
    for (int i = 0; i < 8 && fields >> field; ++i) {
    }
    return std::atol(field.c_str());
}

// The process of the X server of $DISPLAY when it runs on this machine (Xvfb or Xorg started
// with the display's name), to count its page faults; empty when it cannot be found.
std::string xServerPid()
{
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray name = display.left(display.indexOf('.') > 0 ? display.indexOf('.') : display.size());
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream file(entry.path() / "cmdline", std::ios::binary);
        const std::string cmdline((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::vector<std::string> args;
        for (std::size_t at = 0; at < cmdline.size();) {
            const std::size_t end = cmdline.find('\0', at);
            args.push_back(cmdline.substr(at, end - at));
            at = end == std::string::npos ? cmdline.size() : end + 1;
        }
        if (args.size() < 2)
            continue;
        const std::string program = std::filesystem::path(args[0]).filename().string();
        if ((program == "Xvfb" || program == "Xorg" || program == "X")
            && std::find(args.begin() + 1, args.end(), name.toStdString()) != args.end())
            return pid;
    }
    return {};
}

// A client of the benchmark's own on the X server: plain coloured windows (patches) that the
// capture sees, and the reference read of the whole root window.
class OwnClient
{
public:
    OwnClient()
    {
        int number = 0;
        m_connection = xcb_connect(nullptr, &number);
        require(m_connection && !xcb_connection_has_error(m_connection), "a connection to the X server");
        const xcb_screen_t* screen = firstScreen(m_connection, number);
        require(screen, "the X server's screen");
        m_root = screen->root;
        m_size = QSize(screen->width_in_pixels, screen->height_in_pixels);
    }
    ~OwnClient() { xcb_disconnect(m_connection); }
    OwnClient(const OwnClient&) = delete;
    OwnClient& operator=(const OwnClient&) = delete;

    xcb_connection_t* connection() const { return m_connection; }
    xcb_window_t root() const { return m_root; }
    QSize size() const { return m_size; }

    // A window showing colour over rect, above every window there is now; no window manager
    // places it.
    xcb_window_t showPatch(const QRect& rect, QRgb colour)
    {
        const xcb_window_t window = xcb_generate_id(m_connection);
        const uint32_t values[] = {colour & 0xffffff, 1};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, static_cast<int16_t>(rect.x()),
                          static_cast<int16_t>(rect.y()), static_cast<uint16_t>(rect.width()),
                          static_cast<uint16_t>(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(m_connection, window);
        sync();
        return window;
    }

    // Repaints a patch in colour; done on the server when this returns.
    void paintPatch(xcb_window_t window, QRgb colour)
    {
        const uint32_t pixel = colour & 0xffffff;
        xcb_change_window_attributes(m_connection, window, XCB_CW_BACK_PIXEL, &pixel);
        xcb_clear_area(m_connection, 0, window, 0, 0, 0, 0);
        sync();
    }

    void destroyPatch(xcb_window_t window)
    {
        xcb_destroy_window(m_connection, window);
        sync();
    }

    // A round trip: the server has done every request sent before.
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    QSize m_size;
};

// Ends a local event loop once a widget has been painted: the loop returns when the event that
// carried the painting, flush to the screen included, is done.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QEventLoop* loop = nullptr) : m_loop(loop) {}
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            if (m_loop)
                m_loop->quit();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop* m_loop;
};

// Notes when a widget's first paint since the last reset began.
class PaintStart : public QObject
{
public:
    std::optional<Clock::time_point> at;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !at)
            at = Clock::now();
        return QObject::eventFilter(watched, event);
    }
};

// Lets events run until the widget has been painted once more; false after the time limit.
bool waitForPaint(QWidget& widget)
{
    QEventLoop loop;
    PaintWatch watch(&loop);
    widget.installEventFilter(&watch);
    QTimer::singleShot(kWaitLimitMs, &loop, &QEventLoop::quit);
    loop.exec();
    widget.removeEventFilter(&watch);
    return watch.paints > 0;
}

// The main window shown, painted and idle, showing the standard grid at depth step 1.
frmColorPicker& settledWindow()
{
    frmColorPicker& window = sharedWindow();
    WindowProbe::opModify(window)[0]->setChecked(true);
    WindowProbe::opPal(window)[1]->setChecked(true);
    window.state().setCommitted(kWhite);
    window.state().ShowColors(kWhite);
    QWindow* handle = window.windowHandle();
    for (int i = 0; i < 100 && !(handle && handle->isExposed()); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        handle = window.windowHandle();
    }
    require(handle && handle->isExposed(), "the main window is on the screen");
    window.repaint();
    drainEvents();
    return window;
}

// Ends a pick and waits until the X server has done everything asked of it so far and the
// program has handled the events that came back: the next case or iteration starts on an idle
// server, as a person's next pick would.
void endPick(frmColorPicker& window)
{
    if (WindowProbe::screenPicker(window)->isPicking())
        WindowProbe::StartScreenPick(window); // a pick already showing is ended by the next start
    drainEvents();
    xcb_connection_t* connection = qtConnection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    // And the program has seen what the server says back (the overlay unmapped, for one).
    drainEvents();
}

// A patch's place, clear of the main window: near the screen's bottom-right corner, or right of
// the middle for a pair the pointer moves over (room for the magnifier right of and below it).
QRect patchPlace(const OwnClient& client, const frmColorPicker& window, QPoint from)
{
    const QRect place(from, QSize(kPatchSize, kPatchSize));
    require(QRect(QPoint(0, 0), client.size()).contains(place), "the patch lies on the screen");
    require(!window.frameGeometry().adjusted(-2, -2, 2, 2).intersects(place), "the patch is clear of the main window");
    return place;
}

// The floor of any capture of the whole screen: the X server copies the root window's pixels
// into memory shared with it, and the client waits for the reply.
void MitShmRead(benchmark::State& state)
{
    OwnClient client;
    xcb_connection_t* connection = client.connection();
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
    require(extension && extension->present, "the X server offers MIT-SHM");
    const QSize size = client.size();
    const auto bytes = static_cast<size_t>(size.width()) * static_cast<size_t>(size.height()) * 4;
    const int shmId = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    require(shmId >= 0, "a shared memory segment");
    void* data = shmat(shmId, nullptr, 0);
    require(data != reinterpret_cast<void*>(-1), "the segment attached here");
    const xcb_shm_seg_t segment = xcb_generate_id(connection);
    xcb_generic_error_t* error =
        xcb_request_check(connection, xcb_shm_attach_checked(connection, segment, static_cast<uint32_t>(shmId), 0));
    shmctl(shmId, IPC_RMID, nullptr);
    require(!error, "the segment attached by the X server");

    for (auto _ : state) {
        xcb_shm_get_image_reply_t* reply = xcb_shm_get_image_reply(
            connection,
            xcb_shm_get_image(connection, client.root(), 0, 0, static_cast<uint16_t>(size.width()),
                              static_cast<uint16_t>(size.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment, 0),
            nullptr);
        if (!reply || reply->size < bytes) {
            std::free(reply);
            state.SkipWithError("the root window could not be read");
            break;
        }
        std::free(reply);
        benchmark::DoNotOptimize(data);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    xcb_shm_detach(connection, segment);
    client.sync();
    shmdt(data);
}

void QtGrabWindow(benchmark::State& state)
{
    settledWindow();
    QScreen* screen = QGuiApplication::primaryScreen();
    for (auto _ : state) {
        QPixmap grabbed = screen->grabWindow(0);
        benchmark::DoNotOptimize(grabbed.handle());
    }
}

void CaptureDesktop(benchmark::State& state)
{
    settledWindow();
    for (auto _ : state) {
        Capture capture = captureDesktop();
        if (!capture.picture)
            state.SkipWithError("no snapshot");
        benchmark::DoNotOptimize(capture.picture.get());
    }
}

// From the click on the pick button (its handler run) until the X server shows the overlay's
// snapshot. A patch near the screen's corner shows one colour when the capture reads the screen
// and is repainted in another right after the read, before the overlay is shown; the corner
// shows the first colour again only once the overlay has painted its snapshot there and the
// server has done that. The root is read there (a round trip, about as long as the repaint of the
// patch) between runs of the event loop. The repaint of the patch is the benchmark's own work
// and is taken out of the time (the read is waited for first, with the clock running); the
// counter patch_us tells how much that was. click_us is the
// part spent in the click's handler (the capture and the overlay shown), paint_us the time until
// the program's own paint of the overlay began (the window system's answer to the showing
// included), over the picks where it began before the overlay's pixels were on the server, and
// program_paints the share of picks where it did (none where the X server paints the overlay
// from its own copy of the screen), faults and
// server_faults the pages of memory this process and the X server met for the first time, per
// pick: on a virtual machine each can cost tens of microseconds.
//
// Where the overlays freeze the screen as they map (an X server with no compositing manager),
// the snapshot is read from them once the click has been answered, so the patch changes under
// the overlay and patch_us is 0; snapshot_us tells when the snapshot's pixels were in the program
// (the read, and the copy into its memory, done), counted from the click like the rest.
//
// A first pick comes after the overlay window and the capture buffer have been let go (five
// minutes after the last pick they are), so both are made anew; any other uses the ones kept
// from the pick before.
template <bool FirstPick>
void ClickToOverlayPainted(benchmark::State& state)
{
    frmColorPicker& window = settledWindow();
    OwnClient client;
    const QRect place =
        patchPlace(client, window, QPoint(client.size().width(), client.size().height()) - QPoint(48, 48));
    const xcb_window_t patch = client.showPatch(place, kBeforeCapture);
    Clock::duration patchTime{};
    setScreenGrabber([&](QScreen* screen) {
        QImage shown = grabScreen(screen);
        // The read is done on the server before the patch changes (with the clock running: the
        // read is the pick's work), so that the time the repaint takes is the repaint's own.
        xcb_connection_t* connection = qtConnection();
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        const Clock::time_point start = Clock::now();
        client.paintPatch(patch, kAfterCapture);
        patchTime += Clock::now() - start;
        return shown;
    });
    // A pick before the timed ones: the first of them finds what a pick keeps, or what the
    // pick let go of (an earlier case may have left a capture buffer that no pick has released).
    if constexpr (FirstPick)
        window.setOverlayKeepTime(std::chrono::milliseconds(0));
    endPick(window);
    WindowProbe::StartScreenPick(window);
    require(WindowProbe::shownOverlay(window) && waitForPaint(*WindowProbe::shownOverlay(window)->Picture1),
            "the overlay is shown");
    endPick(window);
    if constexpr (!FirstPick)
        require(WindowProbe::primaryOverlayWindow(window) && keptSharedGrabBytes() > 0,
                "the overlay and the buffer are kept");
    xcb_connection_t* connection = qtConnection();

    Clock::duration allPatchTime{};
    Clock::duration allClickTime{};
    Clock::duration allToPaint{};
    Clock::duration allToSnapshot{};
    int programPaints = 0;
    const std::string server = xServerPid();
    long ownFaults = 0;
    long serverFaults = 0;
    for (auto _ : state) {
        endPick(window);
        if constexpr (FirstPick)
            require(!WindowProbe::primaryOverlayWindow(window) && keptSharedGrabBytes() == 0, "nothing is kept");
        client.paintPatch(patch, kBeforeCapture);
        require(rootShows(connection, client.root(), place, kBeforeCapture), "the patch shows");
        patchTime = {};

        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const long ownBefore = usage.ru_minflt;
        const long serverBefore = server.empty() ? 0 : minorFaults(server);
        PaintStart paintStart;
        if (frmScreen* kept = WindowProbe::primaryOverlayWindow(window))
            kept->Picture1->installEventFilter(&paintStart);
        const Clock::time_point start = Clock::now();
        WindowProbe::btPick_Click(window);
        allClickTime += Clock::now() - start;
        if (frmScreen* shown = WindowProbe::shownOverlay(window))
            shown->Picture1->installEventFilter(&paintStart); // a filter is installed once
        bool painted = false;
        while (!(painted = rootShows(connection, client.root(), place, kBeforeCapture))
               && Clock::now() - start < std::chrono::milliseconds(kWaitLimitMs))
            QCoreApplication::processEvents();
        const Clock::time_point shownAt = Clock::now();
        // The patch's repaint until the overlay showed (none where the read comes after it).
        const Clock::duration patchUntilShown = patchTime;
        const Clock::duration elapsed = shownAt - start - patchUntilShown;
        if (!painted || !WindowProbe::screenPicker(window)->isPicking()) {
            state.SkipWithError("the overlay's snapshot was not painted");
            break;
        }
        // On until the snapshot's pixels are in the program.
        frmScreen* shown = WindowProbe::shownOverlay(window);
        while (shown && !shown->Picture1->Picture() && Clock::now() - start < std::chrono::milliseconds(kWaitLimitMs))
            QCoreApplication::processEvents();
        if (!shown || !shown->Picture1->Picture() || shown->Picture1->Picture()->bitmap().isNull()) {
            state.SkipWithError("the snapshot was not read");
            break;
        }
        allToSnapshot += Clock::now() - start - patchTime;
        allPatchTime += patchUntilShown;
        if (paintStart.at && *paintStart.at <= shownAt) {
            allToPaint += *paintStart.at - start - patchUntilShown;
            ++programPaints;
        }
        getrusage(RUSAGE_SELF, &usage);
        ownFaults += usage.ru_minflt - ownBefore;
        if (!server.empty())
            serverFaults += minorFaults(server) - serverBefore;
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    }
    endPick(window);
    setScreenGrabber({});
    client.destroyPatch(patch);
    window.setOverlayKeepTime(std::chrono::minutes(5));
    if (state.iterations() > 0) {
        const auto perPick = [&state](Clock::duration total) {
            return std::chrono::duration<double, std::micro>(total).count() / static_cast<double>(state.iterations());
        };
        state.counters["patch_us"] = perPick(allPatchTime);
        state.counters["click_us"] = perPick(allClickTime - allPatchTime);
        state.counters["snapshot_us"] = perPick(allToSnapshot);
        state.counters["paint_us"] =
            programPaints > 0 ? std::chrono::duration<double, std::micro>(allToPaint).count() / programPaints : 0.0;
        state.counters["program_paints"] = static_cast<double>(programPaints) / static_cast<double>(state.iterations());
        state.counters["faults"] = static_cast<double>(ownFaults) / static_cast<double>(state.iterations());
        if (!server.empty())
            state.counters["server_faults"] =
                static_cast<double>(serverFaults) / static_cast<double>(state.iterations());
    }
}

// The magnifier's picture around a pixel of a snapshot of the screen, as each pointer move
// renders it.
void MagnifierRender(benchmark::State& state)
{
    settledWindow();
    Capture capture = captureDesktop();
    require(capture.picture != nullptr, "a snapshot");
    const QImage& snapshot = capture.picture->bitmap();
    const QPoint centre = snapshot.rect().center();
    int step = 0;
    for (auto _ : state) {
        QImage picture = renderMagnifier(snapshot, centre + QPoint(step, 0), 1.0);
        benchmark::DoNotOptimize(picture.constBits());
        step ^= 1;
    }
}

// How far a pointer move is followed.
enum class MoveUntil {
    Handled,          // the pointer event handled: the preview refreshed, the magnifier rendered
    MagnifierPainted, // and the overlay's paint that it asked for done, the magnifier's new
                      // picture flushed to the X server (by that paint, or by the move itself
                      // where the server shows the magnifier in a window of its own)
    OnServer,         // and every paint it asked for done (the main window's too), up to the
                      // magnifier's centre cell showing the new colour on the X server
};

// A pointer move over the overlay where its snapshot shows two patches side by side,
// alternately. The pointer event reaches the overlay's surface; the pick previews the colour in
// the main window and renders the magnifier beside the pointer. Where only the overlay's paint
// is timed, the main window's paint runs after it with the clock stopped.
template <MoveUntil Until>
void PointerMove(benchmark::State& state)
{
    frmColorPicker& window = settledWindow();
    OwnClient client;
    const QPoint from(client.size().width() * 3 / 4, client.size().height() / 2);
    const std::array<QRect, 2> places{patchPlace(client, window, from),
                                      patchPlace(client, window, from + QPoint(kPatchSize, 0))};
    const std::array<QRgb, 2> shown{kBeforeCapture, kOtherPatch};
    const std::array<xcb_window_t, 2> patches{client.showPatch(places[0], shown[0]),
                                              client.showPatch(places[1], shown[1])};
    endPick(window);
    WindowProbe::StartScreenPick(window);
    frmScreen* overlay = WindowProbe::shownOverlay(window);
    require(overlay && waitForPaint(*overlay->Picture1), "the overlay is shown");

    std::array<QPointF, 2> onOverlay{};
    std::array<ColorValue, 2> colours{};
    for (int i = 0; i < 2; ++i) {
        onOverlay[i] = QPointF(overlay->Picture1->mapFromGlobal(places[i].center()));
        colours[i] = overlay->Picture1->Point(onOverlay[i].x() * kTwipsPerPixel, onOverlay[i].y() * kTwipsPerPixel);
        require(colours[i] == fromRgb(shown[i]), "the snapshot shows the patch");
        require(!hasWebName(window, colours[i]), "the patch's colour has no web name");
    }
    const MagnifierLayout layout = magnifierLayoutAt(overlay->devicePixelRatioF());
    const QRect centreCell = layout.cellInside(kMagnifierCells / 2, kMagnifierCells / 2);
    const QRect centre(centreCell.center() - QPoint(1, 1), QSize(3, 3));
    xcb_connection_t* connection = qtConnection();
    PaintWatch magnifierPaints;
    overlay->magnifier->installEventFilter(&magnifierPaints);

    std::size_t next = 0;
    // The magnifier's picture reaches the X server either in the overlay's paint or, where the
    // server shows it in a window of its own, when the move hands it over.
    const auto magnifierDrawn = [&](int paintsBefore, int picturesBefore) {
        return magnifierPaints.paints != paintsBefore
               || (overlay->magnifier->shownByWindowSystem() && overlay->magnifier->picturesShown() != picturesBefore);
    };
    for (auto _ : state) {
        const int paintsBefore = magnifierPaints.paints;
        const int picturesBefore = overlay->magnifier->picturesShown();
        QMouseEvent move(QEvent::MouseMove, onOverlay[next], overlay->Picture1->mapToGlobal(onOverlay[next]),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(overlay->Picture1, &move);
        if constexpr (Until == MoveUntil::MagnifierPainted) {
            // The repaint the move asked of the overlay, as the event loop would run it.
            QCoreApplication::sendPostedEvents(overlay, QEvent::UpdateRequest);
            if (!magnifierDrawn(paintsBefore, picturesBefore)) {
                state.SkipWithError("the magnifier was not painted");
                break;
            }
            state.PauseTiming();
            drainEvents();
            state.ResumeTiming();
        }
        if constexpr (Until == MoveUntil::OnServer) {
            const Clock::time_point start = Clock::now();
            while (!magnifierDrawn(paintsBefore, picturesBefore)
                   && Clock::now() - start < std::chrono::milliseconds(kWaitLimitMs))
                QCoreApplication::processEvents();
            // The magnifier at 1:1 device pixels on a single screen: its place on the root.
            const QRect onRoot = centre.translated(overlay->mapToGlobal(overlay->magnifier->shownGeometry().topLeft()));
            bool onServer = false;
            while (!(onServer = rootShows(connection, client.root(), onRoot, shown[next]))
                   && Clock::now() - start < std::chrono::milliseconds(kWaitLimitMs))
                QCoreApplication::processEvents();
            if (!onServer) {
                state.SkipWithError("the magnifier was not painted");
                break;
            }
        }
        next ^= 1;
    }
    overlay->magnifier->removeEventFilter(&magnifierPaints);
    require(WindowProbe::lbColor(window)->BackColor() == colours[next ^ 1], "the moves reached the refresh");
    endPick(window);
    for (xcb_window_t patch : patches)
        client.destroyPatch(patch);
}

// The cases, named with the screen's size so that the runs on different screens are told apart.
void registerCases(const std::string& size)
{
    const std::string prefix = "Capture/" + size + "/";
    benchmark::RegisterBenchmark((prefix + "MitShmRead").c_str(), MitShmRead)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((prefix + "QtGrabWindow").c_str(), QtGrabWindow)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((prefix + "CaptureDesktop").c_str(), CaptureDesktop)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // A pick's whole run (the snapshot read included) takes far longer than the time measured,
    // a first pick's most of all: a fixed number of picks keeps the run short.
    benchmark::RegisterBenchmark((prefix + "ClickToOverlayPainted/LaterPick").c_str(), ClickToOverlayPainted<false>)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(kPicksPerRun);
    benchmark::RegisterBenchmark((prefix + "ClickToOverlayPainted/FirstPick").c_str(), ClickToOverlayPainted<true>)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(kPicksPerRun);
    benchmark::RegisterBenchmark((prefix + "MagnifierRender").c_str(), MagnifierRender)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((prefix + "PointerMove").c_str(), PointerMove<MoveUntil::Handled>)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((prefix + "PointerMove/MagnifierPainted").c_str(),
                                 PointerMove<MoveUntil::MagnifierPainted>)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((prefix + "PointerMove/OnServer").c_str(), PointerMove<MoveUntil::OnServer>)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
}

// The root window's size, as "1920x1080"; empty without an X server.
std::string screenSize()
{
    int number = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &number);
    std::string size;
    if (!xcb_connection_has_error(connection)) {
        if (const xcb_screen_t* screen = firstScreen(connection, number))
            size = std::to_string(screen->width_in_pixels) + "x" + std::to_string(screen->height_in_pixels);
    }
    xcb_disconnect(connection);
    return size;
}

} // namespace

} // namespace tintwell::bench

int main(int argc, char** argv)
{
    const std::string size = tintwell::bench::screenSize();
    if (size.empty()) {
        std::fprintf(stderr, "This benchmark needs an X server: run it under xvfb-run.\n");
        return 1;
    }
    tintwell::bench::registerCases(size);
    return tintwell::bench::runBenchmarks(argc, argv, tintwell::bench::Display::X11);
}
