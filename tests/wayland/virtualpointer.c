/* A pointer for tests on a wlroots compositor, whose headless seat has none: it reads commands
 * from its standard input, one a line, sends them as a virtual pointer device and answers "ok"
 * once the compositor has handled them (or "error" for a line it does not understand).
 *
 *   move X Y WIDTH HEIGHT   to (X, Y) in a layout of WIDTH x HEIGHT logical pixels
 *   press BUTTON            BUTTON down: 1 left, 2 middle, 3 right
 *   release BUTTON          BUTTON up
 *   wheel NOTCHES           turns the vertical wheel NOTCHES notches, each sent as a wheel sends
 *                           it (its source, one 15 degree step with its discrete count, a frame):
 *                           negative away from the person, positive towards them
 *
 * It ends at the end of its input, or with status 1 when the compositor offers no virtual
 * pointers or the connection fails. */

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static struct zwlr_virtual_pointer_manager_v1* manager;
static struct wl_seat* seat;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version)
{
    (void)data;
    (void)version;
    if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
    else if (strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
}

static void global_remove(void* data, struct wl_registry* registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

static uint32_t now_ms(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint32_t)(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

/* Linux input event codes of the three buttons. */
static int button_code(unsigned button)
{
    switch (button) {
    case 1: return 0x110; /* BTN_LEFT */
    case 2: return 0x112; /* BTN_MIDDLE */
    case 3: return 0x111; /* BTN_RIGHT */
    default: return -1;
    }
}

/* One notch of the vertical wheel, as libinput reports a wheel's click: 15 degrees, one discrete
 * step, in a frame of its own. */
static void wheel_notch(struct zwlr_virtual_pointer_v1* pointer, int direction)
{
    zwlr_virtual_pointer_v1_axis_source(pointer, WL_POINTER_AXIS_SOURCE_WHEEL);
    zwlr_virtual_pointer_v1_axis_discrete(pointer, now_ms(), WL_POINTER_AXIS_VERTICAL_SCROLL,
                                          wl_fixed_from_int(15 * direction), direction);
    zwlr_virtual_pointer_v1_frame(pointer);
}

int main(void)
{
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "virtualpointer: cannot connect to the Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!manager) {
        fprintf(stderr, "virtualpointer: the compositor offers no zwlr_virtual_pointer_manager_v1\n");
        return 1;
    }
    struct zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);

    char line[256];
    while (fgets(line, sizeof line, stdin)) {
        unsigned x, y, width, height, button;
        int notches;
        int ok = 1;
        if (sscanf(line, "move %u %u %u %u", &x, &y, &width, &height) == 4 && width > 0 && height > 0) {
            zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), x, y, width, height);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (sscanf(line, "press %u", &button) == 1 && button_code(button) >= 0) {
            zwlr_virtual_pointer_v1_button(pointer, now_ms(), button_code(button), WL_POINTER_BUTTON_STATE_PRESSED);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (sscanf(line, "release %u", &button) == 1 && button_code(button) >= 0) {
            zwlr_virtual_pointer_v1_button(pointer, now_ms(), button_code(button), WL_POINTER_BUTTON_STATE_RELEASED);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (sscanf(line, "wheel %d", &notches) == 1 && notches != 0) {
            /* The notches one after the other, each handled before the next, as a hand turns. */
            for (int i = 0; i < abs(notches) && ok; ++i) {
                wheel_notch(pointer, notches < 0 ? -1 : 1);
                ok = wl_display_roundtrip(display) >= 0;
            }
        } else {
            ok = 0;
        }
        if (wl_display_roundtrip(display) < 0) {
            fprintf(stderr, "virtualpointer: the connection to the compositor failed\n");
            return 1;
        }
        printf(ok ? "ok\n" : "error\n");
        fflush(stdout);
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
