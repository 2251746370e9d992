// Times a screen pick as a person sees it, from outside the programs, through the X server alone:
// it watches the windows mapped on the root (SubstructureNotify) and every change of the screen
// (DAMAGE on the root, as a screen recorder sees them), and reads the pixels back to tell when
// the thing a person waits for is drawn. Needs an X server without a window manager ($DISPLAY;
// bench/run.sh runs it under xvfb-run).
//
//   pickprobe [--runs N] [--warmup N] [--later-picks N] [--button X,Y] [--gpick PATH]
//             [--compare TINTWELL] TINTWELL COLORDIALOGFLOOR
//
// --compare times `--pick` of another build too, in the same rounds (its ratio to the first
// tells what a change did while the machine's load falls on both alike).
//
// The root shows a known desktop picture, a checkerboard of single pixels in two colours that no
// window of these programs shows. Cases, the programs taking turns in every round:
// - `tintwell --pick`, from exec to its magnifier drawn beside the pointer (recognised by its
//   grid lines and readout strip at its place right of and below the pointer);
// - the floor, a Qt program showing only a QColorDialog, from exec to its window drawn (the
//   first change after it was mapped that covers most of it with pixels unlike the picture);
// - `gpick -s`, another colour picker, from exec to its picker window drawn, by the same test;
// - a running Tintwell window: a click on its pick button (through XTest) up to the magnifier
//   drawn, the first pick of a fresh process and later picks (Escape ends each pick);
// - the reference of any capture: the whole root read once through MIT-SHM.
// Medians are printed, then the ratios beside their goals.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The desktop picture's two colours, in the pixel form of a 24-bit TrueColor screen.
constexpr uint32_t kPictureEven = 0x13a5e7;
constexpr uint32_t kPictureOdd = 0xe7a513;
// The magnifier: 15 cells of 8 pixels with grid lines between them, the readout strip under
// it, placed 24 pixels right of and below the pointer.
constexpr int kMagnifierOffset = 24;
constexpr int kMagnifierCell = 8;
constexpr int kMagnifierGrid = 15 * kMagnifierCell + 1;
constexpr int kMagnifierReadout = 22;
constexpr int kMagnifierCoverGap = 8; // kept between the magnifier and a window in front of the overlay
constexpr uint32_t kMagnifierGridColour = 0x606060;
constexpr uint32_t kMagnifierReadoutColour = 0x202020;
// A window is drawn once this share of its pixels no longer shows the desktop picture.
constexpr double kDrawnShare = 0.4;
constexpr auto kWaitLimit = std::chrono::seconds(10);

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Rect
{
    int x = 0, y = 0, width = 0, height = 0;
};

struct Point
{
    int x = 0, y = 0;
};

// The probe's own connection: the root's picture, its damage, the windows mapped on it.
class Observer
{
public:
    Observer()
    {
        int number = 0;
        m_c = xcb_connect(nullptr, &number);
        if (!m_c || xcb_connection_has_error(m_c))
            fail("no connection to the X server");
        xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(m_c));
        for (int i = 0; i < number && roots.rem > 0; ++i)
            xcb_screen_next(&roots);
        const xcb_screen_t* screen = roots.data;
        m_root = screen->root;
        m_width = screen->width_in_pixels;
        m_height = screen->height_in_pixels;
        m_depth = screen->root_depth;
        if (m_depth != 24)
            fail("the screen must be of depth 24");

        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(m_c, &xcb_damage_id);
        const xcb_query_extension_reply_t* test = xcb_get_extension_data(m_c, &xcb_test_id);
        const xcb_query_extension_reply_t* shm = xcb_get_extension_data(m_c, &xcb_shm_id);
        if (!damage || !damage->present || !test || !test->present || !shm || !shm->present)
            fail("the X server must offer DAMAGE, XTEST and MIT-SHM");
        m_damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
        std::free(xcb_damage_query_version_reply(m_c, xcb_damage_query_version(m_c, 1, 1), nullptr));
        std::free(xcb_test_get_version_reply(m_c, xcb_test_get_version(m_c, 2, 2), nullptr));

        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        m_damage = xcb_generate_id(m_c);
        xcb_damage_create(m_c, m_damage, m_root, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        showPicture();
        m_escape = keycodeOf(0xff1b);
        sync();
    }
    ~Observer() { xcb_disconnect(m_c); }
    Observer(const Observer&) = delete;
    Observer& operator=(const Observer&) = delete;

    [[noreturn]] static void fail(const char* what)
    {
        std::fprintf(stderr, "pickprobe: %s\n", what);
        std::exit(1);
    }

    xcb_connection_t* connection() const { return m_c; }
    xcb_window_t root() const { return m_root; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::map<xcb_window_t, Rect>& mapped() const { return m_mapped; }
    /// When the first window was mapped since forgetFirstMap(), as the event came.
    std::optional<Clock::time_point> firstMap() const { return m_firstMap; }
    void forgetFirstMap() { m_firstMap.reset(); }

    void sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    void movePointer(Point to)
    {
        xcb_warp_pointer(m_c, XCB_NONE, m_root, 0, 0, 0, 0, static_cast<int16_t>(to.x), static_cast<int16_t>(to.y));
        sync();
    }

    // A click of the first button where the pointer is; returns when the server has it.
    void click()
    {
        xcb_test_fake_input(m_c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_c);
    }

    void pressEscape()
    {
        xcb_test_fake_input(m_c, XCB_KEY_PRESS, m_escape, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_c, XCB_KEY_RELEASE, m_escape, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
    }

    // Handles the events that come until done() is true after one of them, or the time is up;
    // the time of the event after which done() held, or nothing. Damage is taken back after
    // each report, so that the next change is reported again.
    std::optional<Clock::time_point> waitFor(const std::function<bool()>& done, Clock::duration limit = kWaitLimit)
    {
        const Clock::time_point end = Clock::now() + limit;
        while (true) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
                const Clock::time_point at = Clock::now();
                const bool changed = handle(event);
                std::free(event);
                if (changed && done())
                    return at;
            }
            if (xcb_connection_has_error(m_c))
                fail("the connection to the X server broke");
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0)
                return std::nullopt;
            pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(std::min<long long>(left, 50)));
        }
    }

    // Lets events pass until nothing has changed on the screen for quiet.
    void settle(Clock::duration quiet, Clock::duration limit = kWaitLimit)
    {
        const Clock::time_point end = Clock::now() + limit;
        while (Clock::now() < end && waitFor([] { return true; }, quiet)) {
        }
    }

    // Whether the magnifier shows right of and below the pointer at pointer: its grid lines
    // (but around the centre cell, which carries its ring) and the right end of its readout.
    // Where that place meets front (the window the pick was asked from, which stays above the
    // overlay), the magnifier keeps clear of it: for a pointer inside front, beside its left edge
    // (or its right one where the left has no room), at the same height.
    bool magnifierAt(Point pointer, Rect front = {})
    {
        Rect place{pointer.x + kMagnifierOffset, pointer.y + kMagnifierOffset, kMagnifierGrid,
                   kMagnifierGrid + kMagnifierReadout};
        const bool meetsFront = front.width > 0 && place.x < front.x + front.width + kMagnifierCoverGap
                                && place.x + place.width > front.x - kMagnifierCoverGap
                                && place.y < front.y + front.height + kMagnifierCoverGap
                                && place.y + place.height > front.y - kMagnifierCoverGap;
        if (meetsFront) {
            place.x = front.x - kMagnifierCoverGap - place.width;
            if (place.x < 0)
                place.x = front.x + front.width + kMagnifierCoverGap;
        }
        const Rect hidden = front;
        if (place.x + place.width > m_width || place.y + place.height > m_height)
            return false;
        const std::vector<uint32_t> pixels = read(place);
        if (pixels.empty())
            return false;
        int checked = 0, matched = 0;
        const auto check = [&](int x, int y, uint32_t colour) {
            const int onScreenX = place.x + x, onScreenY = place.y + y;
            if (onScreenX >= hidden.x && onScreenX < hidden.x + hidden.width && onScreenY >= hidden.y
                && onScreenY < hidden.y + hidden.height)
                return;
            ++checked;
            matched += (pixels[static_cast<std::size_t>(y * place.width + x)] & 0xffffff) == colour;
        };
        constexpr int kCentreLow = 7 * kMagnifierCell - 2, kCentreHigh = 8 * kMagnifierCell + 2;
        for (int line = 0; line < kMagnifierGrid; line += kMagnifierCell) {
            for (int along = 0; along < kMagnifierGrid; ++along) {
                if (along >= kCentreLow && along <= kCentreHigh && line >= kCentreLow && line <= kCentreHigh)
                    continue;
                check(line, along, kMagnifierGridColour);
                check(along, line, kMagnifierGridColour);
            }
        }
        for (int y = kMagnifierGrid + 2; y < place.height - 2; ++y)
            check(place.width - 2, y, kMagnifierReadoutColour);
        return checked >= 200 && matched >= checked * 95 / 100;
    }

    // Whether a window mapped since the probe started shows, over most of it, something else
    // than the desktop picture.
    bool someWindowDrawn()
    {
        for (const auto& [window, rect] : m_mapped) {
            if (rect.width <= 0 || rect.height <= 0)
                continue;
            const Rect onScreen = clip(rect);
            const std::vector<uint32_t> pixels = read(onScreen);
            std::size_t unlike = 0;
            for (int y = 0; y < onScreen.height; ++y) {
                for (int x = 0; x < onScreen.width; ++x) {
                    const uint32_t shown =
                        pixels.empty() ? 0 : pixels[static_cast<std::size_t>(y * onScreen.width + x)];
                    unlike += (shown & 0xffffff) != pictureAt(onScreen.x + x, onScreen.y + y);
                }
            }
            if (!pixels.empty() && unlike >= static_cast<std::size_t>(kDrawnShare * onScreen.width * onScreen.height))
                return true;
        }
        return false;
    }

    // Waits until the windows mapped since the probe started are all gone again.
    bool waitUntilNoWindows()
    {
        if (m_mapped.empty())
            return true;
        return waitFor([this] { return m_mapped.empty(); }).has_value();
    }

private:
    static uint32_t pictureAt(int x, int y) { return (x + y) % 2 ? kPictureOdd : kPictureEven; }

    Rect clip(Rect rect) const
    {
        const int left = std::max(0, rect.x), top = std::max(0, rect.y);
        const int right = std::min(m_width, rect.x + rect.width), bottom = std::min(m_height, rect.y + rect.height);
        return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
    }

    std::vector<uint32_t> read(Rect rect)
    {
        std::vector<uint32_t> pixels;
        if (rect.width <= 0 || rect.height <= 0)
            return pixels;
        xcb_get_image_reply_t* reply =
            xcb_get_image_reply(m_c,
                                xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, static_cast<int16_t>(rect.x),
                                              static_cast<int16_t>(rect.y), static_cast<uint16_t>(rect.width),
                                              static_cast<uint16_t>(rect.height), ~0u),
                                nullptr);
        if (!reply)
            return pixels;
        const auto count = static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height);
        if (static_cast<std::size_t>(xcb_get_image_data_length(reply)) >= count * 4) {
            const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply));
            pixels.assign(data, data + count);
        }
        std::free(reply);
        return pixels;
    }

    // True when the event changed what is shown or which windows are mapped.
    bool handle(xcb_generic_event_t* event)
    {
        const uint8_t type = event->response_type & 0x7f;
        if (type == m_damageEvent) {
            xcb_damage_subtract(m_c, m_damage, XCB_NONE, XCB_NONE);
            xcb_flush(m_c);
            return true;
        }
        switch (type) {
        case XCB_MAP_NOTIFY: {
            const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
            xcb_get_geometry_reply_t* geometry =
                xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, map->window), nullptr);
            if (geometry)
                m_mapped[map->window] = {geometry->x, geometry->y, geometry->width, geometry->height};
            if (!m_firstMap)
                m_firstMap = Clock::now();
            std::free(geometry);
            return true;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(event);
            if (auto found = m_mapped.find(configure->window); found != m_mapped.end())
                found->second = {configure->x, configure->y, configure->width, configure->height};
            return true;
        }
        case XCB_UNMAP_NOTIFY: m_mapped.erase(reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window); return true;
        case XCB_DESTROY_NOTIFY:
            m_mapped.erase(reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window);
            return true;
        default: return false;
        }
    }

    // The desktop picture, tiled from a 2x2 pixmap as the root's background.
    void showPicture()
    {
        const xcb_pixmap_t tile = xcb_generate_id(m_c);
        xcb_create_pixmap(m_c, m_depth, tile, m_root, 2, 2);
        const xcb_gcontext_t gc = xcb_generate_id(m_c);
        xcb_create_gc(m_c, gc, tile, 0, nullptr);
        for (int parity = 0; parity < 2; ++parity) {
            const uint32_t colour = parity ? kPictureOdd : kPictureEven;
            xcb_change_gc(m_c, gc, XCB_GC_FOREGROUND, &colour);
            const xcb_rectangle_t pixels[] = {{static_cast<int16_t>(parity), 0, 1, 1},
                                              {static_cast<int16_t>(1 - parity), 1, 1, 1}};
            xcb_poly_fill_rectangle(m_c, tile, gc, 2, pixels);
        }
        xcb_change_window_attributes(m_c, m_root, XCB_CW_BACK_PIXMAP, &tile);
        xcb_clear_area(m_c, 0, m_root, 0, 0, 0, 0);
        xcb_free_gc(m_c, gc);
        xcb_free_pixmap(m_c, tile);
    }

    xcb_keycode_t keycodeOf(uint32_t keysym)
    {
        const xcb_setup_t* setup = xcb_get_setup(m_c);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
            m_c, xcb_get_keyboard_mapping(m_c, setup->min_keycode, static_cast<uint8_t>(count)), nullptr);
        if (!mapping)
            fail("no keyboard mapping");
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping);
        xcb_keycode_t found = 0;
        for (int code = 0; code < count && !found; ++code) {
            for (int i = 0; i < mapping->keysyms_per_keycode; ++i) {
                if (syms[code * mapping->keysyms_per_keycode + i] == keysym)
                    found = static_cast<xcb_keycode_t>(setup->min_keycode + code);
            }
        }
        std::free(mapping);
        if (!found)
            fail("no key gives Escape");
        return found;
    }

    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = 0;
    int m_width = 0, m_height = 0;
    uint8_t m_depth = 0;
    uint8_t m_damageEvent = 0;
    xcb_damage_damage_t m_damage = 0;
    xcb_keycode_t m_escape = 0;
    std::map<xcb_window_t, Rect> m_mapped;
    std::optional<Clock::time_point> m_firstMap;
};

// A program started by the probe, ended when it goes out of scope.
class Started
{
public:
    explicit Started(const std::vector<std::string>& command)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> args = command;
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        const int spawned = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            std::fprintf(stderr, "pickprobe: cannot start %s: %s\n", argv[0], std::strerror(spawned));
            std::exit(1);
        }
    }
    ~Started()
    {
        kill(m_pid, SIGTERM);
        for (int i = 0; i < 200; ++i) {
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

private:
    pid_t m_pid = 0;
};

// The reference of any capture: the whole root read into memory shared with the X server, a
// segment attached once, one request per read, its reply waited for.
class SharedRead
{
public:
    explicit SharedRead(Observer& observer) : m_observer(observer)
    {
        xcb_connection_t* c = observer.connection();
        m_bytes = static_cast<std::size_t>(observer.width()) * static_cast<std::size_t>(observer.height()) * 4;
        const int id = shmget(IPC_PRIVATE, m_bytes, IPC_CREAT | 0600);
        if (id < 0)
            Observer::fail("no shared memory segment");
        m_data = shmat(id, nullptr, 0);
        m_segment = xcb_generate_id(c);
        xcb_generic_error_t* error =
            xcb_request_check(c, xcb_shm_attach_checked(c, m_segment, static_cast<uint32_t>(id), 0));
        shmctl(id, IPC_RMID, nullptr);
        if (error || m_data == reinterpret_cast<void*>(-1))
            Observer::fail("the X server did not attach the shared memory");
    }
    ~SharedRead()
    {
        xcb_shm_detach(m_observer.connection(), m_segment);
        m_observer.sync();
        shmdt(m_data);
    }
    SharedRead(const SharedRead&) = delete;
    SharedRead& operator=(const SharedRead&) = delete;

    double readMs()
    {
        xcb_connection_t* c = m_observer.connection();
        const Clock::time_point start = Clock::now();
        xcb_shm_get_image_reply_t* reply = xcb_shm_get_image_reply(
            c,
            xcb_shm_get_image(c, m_observer.root(), 0, 0, static_cast<uint16_t>(m_observer.width()),
                              static_cast<uint16_t>(m_observer.height()), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, m_segment, 0),
            nullptr);
        const Clock::time_point end = Clock::now();
        if (!reply || reply->size < m_bytes)
            Observer::fail("the root could not be read through MIT-SHM");
        std::free(reply);
        return msBetween(start, end);
    }

private:
    Observer& m_observer;
    std::size_t m_bytes = 0;
    void* m_data = nullptr;
    xcb_shm_seg_t m_segment = 0;
};

struct Options
{
    int runs = 7;
    int warmup = 1;
    int laterPicks = 3;
    Point button{40, 316};
    std::string tintwell;
    std::string floor;
    std::string gpick = "/usr/bin/gpick";
    std::string compare;
};

struct ExecTimes
{
    double mappedMs = 0; // exec to its first window mapped
    double drawnMs = 0;  // exec to drawn() holding
};

// Times from exec until drawn() holds after a change of the screen; nothing when it never did.
std::optional<ExecTimes> execUntil(Observer& observer, const std::vector<std::string>& command,
                                   const std::function<bool()>& drawn)
{
    if (!observer.waitUntilNoWindows())
        Observer::fail("windows of an earlier case are still shown");
    observer.settle(std::chrono::milliseconds(50));
    std::optional<ExecTimes> took;
    {
        observer.forgetFirstMap();
        const Clock::time_point start = Clock::now();
        Started program(command);
        if (const std::optional<Clock::time_point> at = observer.waitFor(drawn))
            took = ExecTimes{msBetween(start, observer.firstMap().value_or(*at)), msBetween(start, *at)};
    }
    observer.waitUntilNoWindows();
    return took;
}

struct WindowPicks
{
    double startMs = 0;
    double firstMs = 0;
    std::vector<double> laterMs;
};

// A fresh Tintwell window: exec until it is drawn, then a click on its pick button until the
// magnifier is drawn, and again after Escape ended each pick.
std::optional<WindowPicks> picksFromWindow(Observer& observer, const Options& options)
{
    if (!observer.waitUntilNoWindows())
        Observer::fail("windows of an earlier case are still shown");
    observer.movePointer({observer.width() - 1, observer.height() - 1});
    observer.settle(std::chrono::milliseconds(50));
    WindowPicks picks;
    bool complete = false;
    {
        const Clock::time_point start = Clock::now();
        Started program({options.tintwell});
        const std::optional<Clock::time_point> drawn = observer.waitFor([&] { return observer.someWindowDrawn(); });
        if (drawn && observer.mapped().size() == 1) {
            picks.startMs = msBetween(start, *drawn);
            observer.settle(std::chrono::milliseconds(300));
            const Rect window = observer.mapped().begin()->second;
            const Point button{window.x + options.button.x, window.y + options.button.y};
            // The button under the pointer first, as a person's pointer rests on it before the click.
            observer.movePointer(button);
            observer.settle(std::chrono::milliseconds(150));
            complete = true;
            for (int pick = 0; complete && pick <= options.laterPicks; ++pick) {
                const Clock::time_point click = Clock::now();
                observer.click();
                const std::optional<Clock::time_point> shown =
                    observer.waitFor([&] { return observer.magnifierAt(button, window); });
                if (!shown) {
                    complete = false;
                    break;
                }
                (pick == 0 ? picks.firstMs : picks.laterMs.emplace_back()) = msBetween(click, *shown);
                observer.settle(std::chrono::milliseconds(100));
                observer.pressEscape();
                complete = observer.waitFor([&] { return observer.mapped().size() == 1; }).has_value()
                           || observer.mapped().size() == 1;
                observer.settle(std::chrono::milliseconds(200));
            }
        }
    }
    observer.waitUntilNoWindows();
    if (!complete)
        return std::nullopt;
    return picks;
}

std::optional<Options> parse(int argc, char** argv)
{
    Options options;
    std::vector<std::string> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (arg == "--runs")
            options.runs = std::max(1, std::atoi(value().c_str()));
        else if (arg == "--warmup")
            options.warmup = std::max(0, std::atoi(value().c_str()));
        else if (arg == "--later-picks")
            options.laterPicks = std::max(1, std::atoi(value().c_str()));
        else if (arg == "--button") {
            const std::string place = value();
            if (std::sscanf(place.c_str(), "%d,%d", &options.button.x, &options.button.y) != 2)
                return std::nullopt;
        } else if (arg == "--gpick")
            options.gpick = value();
        else if (arg == "--compare")
            options.compare = value();
        else if (!arg.empty() && arg[0] != '-')
            programs.push_back(arg);
        else
            return std::nullopt;
    }
    if (programs.size() != 2)
        return std::nullopt;
    options.tintwell = programs[0];
    options.floor = programs[1];
    return options;
}

void printGoal(const char* what, double ratio, double goal)
{
    std::printf("%-66s %6.2fx  (goal <= %.1fx: %s)\n", what, ratio, goal, ratio <= goal ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> parsed = parse(argc, argv);
    if (!parsed) {
        std::fprintf(stderr,
                     "usage: %s [--runs N] [--warmup N] [--later-picks N] [--button X,Y] [--gpick PATH] "
                     "[--compare TINTWELL] TINTWELL COLORDIALOGFLOOR\n",
                     argv[0]);
        return 2;
    }
    const Options& options = *parsed;
    Observer observer;
    SharedRead sharedRead(observer);
    const bool haveGpick = access(options.gpick.c_str(), X_OK) == 0;
    if (!haveGpick)
        std::fprintf(stderr, "pickprobe: %s is missing; its case is left out\n", options.gpick.c_str());
    const Point centre{observer.width() / 2, observer.height() / 2};

    std::map<std::string, std::vector<double>> times;
    for (int round = 0; round < options.warmup + options.runs; ++round) {
        const bool counted = round >= options.warmup;
        const auto note = [&](const std::string& name, std::optional<double> ms) {
            if (!ms) {
                std::fprintf(stderr, "pickprobe: %s: nothing was drawn within %lld s\n", name.c_str(),
                             static_cast<long long>(kWaitLimit.count()));
                std::exit(1);
            }
            std::fprintf(stderr, "  round %d %-40s %8.2f ms%s\n", round + 1, name.c_str(), *ms,
                         counted ? "" : " (warm-up)");
            if (counted)
                times[name].push_back(*ms);
        };
        observer.movePointer(centre);
        const auto noteExec = [&](const std::string& name, const std::string& mapped,
                                  const std::optional<ExecTimes>& exec) {
            note(name, exec ? std::optional<double>(exec->drawnMs) : std::nullopt);
            note(mapped, exec->mappedMs);
        };
        noteExec("tintwell --pick: exec to magnifier drawn", "tintwell --pick: exec to first window mapped",
                 execUntil(observer, {options.tintwell, "--pick"}, [&] { return observer.magnifierAt(centre); }));
        if (!options.compare.empty()) {
            observer.movePointer(centre);
            noteExec("compared --pick: exec to magnifier drawn", "compared --pick: exec to first window mapped",
                     execUntil(observer, {options.compare, "--pick"}, [&] { return observer.magnifierAt(centre); }));
        }
        observer.movePointer(centre);
        noteExec("floor: exec to window drawn", "floor: exec to window mapped",
                 execUntil(observer, {options.floor}, [&] { return observer.someWindowDrawn(); }));
        if (haveGpick) {
            observer.movePointer(centre);
            noteExec("gpick -s: exec to picker drawn", "gpick -s: exec to first window mapped",
                     execUntil(observer, {options.gpick, "-s"}, [&] { return observer.someWindowDrawn(); }));
        }
        const std::optional<WindowPicks> picks = picksFromWindow(observer, options);
        if (!picks) {
            std::fprintf(stderr, "pickprobe: a click on the window's pick button showed no magnifier\n");
            return 1;
        }
        note("tintwell: exec to window drawn", picks->startMs);
        note("window: first pick, click to magnifier drawn", picks->firstMs);
        for (double later : picks->laterMs)
            note("window: later pick, click to magnifier drawn", later);
        for (int i = 0; i < 10; ++i) {
            const double read = sharedRead.readMs();
            if (counted)
                times["MIT-SHM read of the root"].push_back(read);
        }
    }

    std::printf("Outside observer at %dx%d, median of %d rounds after %d warm-up round(s):\n", observer.width(),
                observer.height(), options.runs, options.warmup);
    std::map<std::string, double> medians;
    for (const auto& [name, values] : times) {
        medians[name] = median(values);
        std::printf("  %-50s %8.2f ms  (%zu samples)\n", name.c_str(), medians[name], values.size());
    }
    const std::string size = std::to_string(observer.width()) + "x" + std::to_string(observer.height());
    const double floor = medians["floor: exec to window drawn"];
    const double pick = medians["tintwell --pick: exec to magnifier drawn"];
    const double read = medians["MIT-SHM read of the root"];
    if (floor > 0) {
        printGoal((size + " tintwell --pick, exec to magnifier / floor's window drawn:").c_str(), pick / floor, 0.8);
        std::printf("%-66s %6.2fx\n", (size + " tintwell window, exec to drawn / floor's window drawn:").c_str(),
                    medians["tintwell: exec to window drawn"] / floor);
    }
    if (!options.compare.empty() && medians["compared --pick: exec to magnifier drawn"] > 0)
        std::printf("%-66s %6.2fx\n", (size + " tintwell --pick / compared --pick, exec to magnifier:").c_str(),
                    pick / medians["compared --pick: exec to magnifier drawn"]);
    if (haveGpick && medians["gpick -s: exec to picker drawn"] > 0)
        printGoal((size + " tintwell --pick / gpick -s, exec to picker drawn:").c_str(),
                  pick / medians["gpick -s: exec to picker drawn"], 1.0);
    if (read > 0) {
        printGoal((size + " first pick from the window, click to magnifier / MIT-SHM read:").c_str(),
                  medians["window: first pick, click to magnifier drawn"] / read, 4);
        printGoal((size + " later pick from the window, click to magnifier / MIT-SHM read:").c_str(),
                  medians["window: later pick, click to magnifier drawn"] / read, 2);
    }
    return 0;
}
