/* Pointer and keys for tests on KWin, through its fake input protocol: the commands come as
 * arguments and are sent in order, each one handled by KWin before the next is sent.
 *
 *   abs X Y     pointer to (X, Y) in global logical pixels
 *   click B     button B pressed, held 50 ms, released: 1 left, 2 middle, 3 right
 *   down B      button B pressed
 *   up B        button B released
 *   key CODE    the key of Linux input event code CODE pressed and released
 *   sleep MS    a pause of MS milliseconds
 *
 * KWin offers the protocol only to a program whose installed desktop file has Exec= this
 * program's absolute path and lists org_kde_kwin_fake_input in X-KDE-Wayland-Interfaces
 * (tests/with-kde.sh writes one). Status 0 when every command was handled, 1 when KWin cannot be
 * reached or offers no fake input, 2 for a command it does not understand. */

#include "fake-input-client-protocol.h"

#include <wayland-client.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static struct org_kde_kwin_fake_input* fake_input;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    (void)data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && !fake_input)
        fake_input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, version < 4 ? version : 4);
}

static void global_remove(void* data, struct wl_registry* registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

/* Linux input event codes of the three buttons; -1 for any other number. */
static int button_code(const char* text)
{
    if (strcmp(text, "1") == 0)
        return 0x110; /* BTN_LEFT */
    if (strcmp(text, "2") == 0)
        return 0x112; /* BTN_MIDDLE */
    if (strcmp(text, "3") == 0)
        return 0x111; /* BTN_RIGHT */
    return -1;
}

/* A whole number from 0 to limit, or -1. */
static long whole_number(const char* text, long limit)
{
    char* end;
    errno = 0;
    const long value = strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < 0 || value > limit)
        return -1;
    return value;
}

static int number(const char* text, double* value)
{
    char* end;
    errno = 0;
    *value = strtod(text, &end);
    return errno == 0 && end != text && *end == '\0';
}

static void pause_ms(long ms)
{
    struct timespec rest = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
}

/* Waits until KWin has handled everything sent so far; 0 when the connection failed. */
static int handled(struct wl_display* display)
{
    if (wl_display_roundtrip(display) >= 0)
        return 1;
    fprintf(stderr, "kwininput: the connection to KWin failed\n");
    return 0;
}

static int bad_command(const char* command)
{
    fprintf(stderr, "kwininput: cannot understand \"%s\" or its arguments\n", command);
    return 2;
}

int main(int argc, char** argv)
{
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "kwininput: cannot connect to the Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    if (!handled(display))
        return 1;
    if (!fake_input) {
        fprintf(stderr, "kwininput: KWin offers no fake input to this program (is its desktop file "
                        "installed?)\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(fake_input, "tintwell tests", "pointer and keys for tests");

    for (int i = 1; i < argc; i++) {
        const char* command = argv[i];
        const int arguments = argc - i - 1;
        if (strcmp(command, "abs") == 0 && arguments >= 2) {
            double x, y;
            if (!number(argv[i + 1], &x) || !number(argv[i + 2], &y))
                return bad_command(command);
            org_kde_kwin_fake_input_pointer_motion_absolute(fake_input, wl_fixed_from_double(x),
                                                            wl_fixed_from_double(y));
            i += 2;
        } else if ((strcmp(command, "click") == 0 || strcmp(command, "down") == 0 || strcmp(command, "up") == 0)
                   && arguments >= 1) {
            const int button = button_code(argv[++i]);
            if (button < 0)
                return bad_command(command);
            if (strcmp(command, "up") != 0)
                org_kde_kwin_fake_input_button(fake_input, button, WL_POINTER_BUTTON_STATE_PRESSED);
            if (strcmp(command, "click") == 0) {
                /* The press reaches KWin before the hold begins, so the hold is what a person's
                 * click would be. */
                if (!handled(display))
                    return 1;
                pause_ms(50);
            }
            if (strcmp(command, "down") != 0)
                org_kde_kwin_fake_input_button(fake_input, button, WL_POINTER_BUTTON_STATE_RELEASED);
        } else if (strcmp(command, "key") == 0 && arguments >= 1) {
            const long code = whole_number(argv[++i], 767); /* KEY_MAX */
            if (code < 0)
                return bad_command(command);
            org_kde_kwin_fake_input_keyboard_key(fake_input, (uint32_t)code, WL_KEYBOARD_KEY_STATE_PRESSED);
            if (!handled(display))
                return 1;
            org_kde_kwin_fake_input_keyboard_key(fake_input, (uint32_t)code, WL_KEYBOARD_KEY_STATE_RELEASED);
        } else if (strcmp(command, "sleep") == 0 && arguments >= 1) {
            const long ms = whole_number(argv[++i], 600000);
            if (ms < 0)
                return bad_command(command);
            pause_ms(ms);
        } else {
            return bad_command(command);
        }
        if (!handled(display))
            return 1;
    }
    org_kde_kwin_fake_input_destroy(fake_input);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
