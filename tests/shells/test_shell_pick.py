#!/usr/bin/python3
"""Screen picks on a real desktop shell, as a person makes them.

Runs inside a headless session of GNOME Shell (tests/with-gnome.sh) or KDE Plasma's KWin
(tests/with-kde.sh), which give the session's environment and three tools: TW_INPUT moves the
pointer and presses buttons and keys through the shell's own input, TW_SCREENSHOT writes what the
shell shows (without the pointer) to a PNG, and TW_DESKTOP names the shell. A full-screen test
picture (testpicture), in which every pixel has a colour of its own, lies under every pick, so a
colour taken names the pixel it was taken from.

  test_shell_pick.py --tintwell PROGRAM --picture PROGRAM --desktop-file ENTRY [--failures FOLDER]
                     [unittest options]

A failure says what the shell showed and keeps its screenshot in the session's folder.
"""

import argparse
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from PIL import Image, ImageChops

ARGS = None
DESKTOP = os.environ.get("TW_DESKTOP", "")
WIDTH, HEIGHT = (int(v) for v in os.environ.get("TW_SCREEN_SIZE", "1920x1080").split("x"))

KEY_ESCAPE, KEY_ENTER = 1, 28
# Where the pointer rests when a pick starts, and where it moves to: away from the screen's edges
# and from each other, on pixels whose colours differ in every channel.
START = (700, 400)
TARGET = (1333, 777)


def colour_at(x, y):
    """The test picture's colour at a device pixel, as --pick prints it by default."""
    return "#%02X%02X%02X" % (x % 256, y % 256, x // 256 + 8 * (y // 256))


def rgb_at(x, y):
    return (x % 256, y % 256, x // 256 + 8 * (y // 256))


def expected_picture():
    data = bytearray(WIDTH * HEIGHT * 3)
    i = 0
    for y in range(HEIGHT):
        g = y % 256
        high = 8 * (y // 256)
        for x in range(WIDTH):
            data[i] = x % 256
            data[i + 1] = g
            data[i + 2] = x // 256 + high
            i += 3
    return Image.frombytes("RGB", (WIDTH, HEIGHT), bytes(data))


PICTURE = None


def run_input(*commands):
    """Drives the shell's pointer and keyboard (TW_INPUT's commands: abs X Y, click B, key CODE, ...)."""
    words = [str(c) for c in commands]
    done = subprocess.run([os.environ["TW_INPUT"], *words], capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise AssertionError("input %s failed: %s" % (words, done.stderr.strip()))


class Screen:
    """What the shell shows, read through its own screenshot, pointer left out."""

    count = 0

    @classmethod
    def read(cls):
        cls.count += 1
        path = os.path.join(os.environ.get("TW_SESSION", tempfile.gettempdir()), "screen-%03d.png" % cls.count)
        done = subprocess.run([os.environ["TW_SCREENSHOT"], path], capture_output=True, text=True, timeout=60)
        if done.returncode != 0:
            raise AssertionError("the screenshot failed: " + done.stderr.strip())
        image = Image.open(path).convert("RGB")
        image.path = path
        return image


def differing(image, box):
    """How many pixels in box (left, top, right, bottom) differ from the test picture."""
    diff = ImageChops.difference(image.crop(box), PICTURE.crop(box)).convert("L")
    return sum(1 for v in diff.getdata() if v)


def differing_box(image):
    """The bounding box of what differs from the test picture, or None."""
    return ImageChops.difference(image, PICTURE).getbbox()


def describe(image):
    """What the shell showed, for a failure's message; its screenshot is kept in the folder given
    with --failures (the session's own folder goes with the session)."""
    kept = os.path.join(ARGS.failures, "shell-%s-%s" % (DESKTOP, os.path.basename(image.path)))
    try:
        shutil.copy(image.path, kept)
    except OSError:
        kept = image.path
    box = differing_box(image)
    what = "the test picture exactly" if box is None else "something over the test picture in %s" % (box,)
    corner = image.getpixel((WIDTH // 2, HEIGHT // 2))
    return "the shell showed %s (middle pixel %s; screenshot %s)" % (what, corner, image.path)


def near(point, reach=200):
    x, y = point
    return (max(0, x - reach), max(0, y - reach), min(WIDTH, x + reach), min(HEIGHT, y + reach))


class Pick:
    """One run of tintwell --pick."""

    def __init__(self, extra_env=None, arguments=(), cwd=None):
        env = dict(os.environ)
        env.update(extra_env or {})
        self.process = subprocess.Popen([ARGS.tintwell, "--pick", *arguments], env=env, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True, cwd=cwd)
        self.said = ""

    def finish(self, timeout=20):
        try:
            out, err = self.process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            out, err = self.process.communicate()
            raise AssertionError("tintwell --pick did not end; it said: %s" % err.strip())
        return self.process.returncode, out, err

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.said = self.process.communicate()[1]


def shows_share_dialog(image):
    """Whether GNOME's share dialog shows: it lies in the middle of the screen, light grey, where
    the test picture has no grey pixel."""
    if DESKTOP != "gnome":
        return False
    return all(len(set(image.getpixel((WIDTH // 2, y)))) == 1 and image.getpixel((WIDTH // 2, y))[0] >= 230
               for y in (HEIGHT // 2, HEIGHT // 2 + 60))


def answer_share_dialog(deadline, share):
    """Waits for GNOME's share dialog and answers it; False when none came before deadline."""
    while time.monotonic() < deadline:
        if shows_share_dialog(Screen.read()):
            time.sleep(0.5)
            run_input(*(SHARE_KEYS if share else CANCEL_KEYS))
            return True
        time.sleep(0.2)
    return False


# GNOME's share dialog, in the middle of a 1920x1080 screen: a click chooses the monitor's row and
# one on Share shares it; Escape cancels.
SHARE_KEYS = ["abs", 959, 581, "click", 1, "sleep", 300, "abs", 1172, 429, "click", 1]
CANCEL_KEYS = ["key", KEY_ESCAPE]


def wait_for_magnifier(pointer, timeout=20, pick=None):
    """Waits until the pick shows its magnifier beside the pointer, which rests on the test picture
    only: the pick is ready. GNOME's share dialog, which its first pick shows, is answered with
    Share on the way, and the pointer brought back. The picture, and the pointer's place beside
    it, may be taken while the pointer still rests on Share, and the pointer may be back before
    the overlay shows; so after a share the pointer is moved by a pixel and back until the aim
    follows it."""
    deadline = time.monotonic() + timeout
    image = None
    shared = False
    while time.monotonic() < deadline:
        if pick is not None and pick.process.poll() is not None:
            raise AssertionError("tintwell --pick ended before it showed: %s" % (pick.finish()[2].strip(),))
        image = Screen.read()
        if shows_share_dialog(image):
            time.sleep(0.5)
            run_input(*SHARE_KEYS, "sleep", 300, "abs", *pointer)
            shared = True
            continue
        if differing(image, near(pointer)) > 2000:
            return image
        if shared:
            run_input("abs", pointer[0] + 1, pointer[1], "sleep", 50, "abs", *pointer)
        time.sleep(0.1)
    said = ""
    if pick is not None:
        pick.kill()
        said = "; tintwell said: %s" % (pick.said.strip() or "nothing")
    raise AssertionError("no magnifier beside the pointer at %s within %d s; %s%s" %
                         (pointer, timeout, describe(image), said))


class ShellPickTest(unittest.TestCase):
    """Cases run in the order of their names; the first pick on GNOME answers its share dialog."""

    picture = None

    @classmethod
    def setUpClass(cls):
        global PICTURE
        PICTURE = expected_picture()
        # KWin reads the screen only for a program whose desktop entry names it.
        applications = os.path.join(os.environ["XDG_DATA_HOME"], "applications")
        os.makedirs(applications, exist_ok=True)
        shutil.copy(ARGS.desktop_file, applications)
        cls.picture = subprocess.Popen([ARGS.picture], env=dict(os.environ, QT_QPA_PLATFORM="wayland"),
                                       stdout=subprocess.PIPE, text=True)
        ready, _, _ = select.select([cls.picture.stdout], [], [], 30)
        line = cls.picture.stdout.readline() if ready else ""
        assert line.strip() == "shown", "the test picture did not show within 30 s"
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            run_input("abs", 5, 5)
            image = Screen.read()
            if differing_box(image) is None:
                break
            time.sleep(0.3)
        else:
            raise AssertionError("the test picture does not fill the screen; " + describe(image))

    @classmethod
    def tearDownClass(cls):
        if cls.picture:
            cls.picture.kill()
            cls.picture.wait()

    def pick_at(self, start, moves, finish_keys, extra_env=None):
        run_input("abs", *start)
        time.sleep(0.2)
        pick = Pick(extra_env)
        try:
            wait_for_magnifier(start, pick=pick)
            if moves:
                run_input("abs", *moves, "sleep", 200)
            run_input(*finish_keys)
            return pick.finish()
        finally:
            pick.kill()

    def test_01_pickAfterMove_takesThePixelUnderThePointer(self):
        status, out, err = self.pick_at(START, TARGET, ["click", 1])
        self.assertEqual((status, out.strip()), (0, colour_at(*TARGET)), err)

    def test_02_enterWithoutMove_takesThePixelWhereThePointerRests(self):
        status, out, err = self.pick_at(START, None, ["key", KEY_ENTER])
        self.assertEqual((status, out.strip()), (0, colour_at(*START)), err)

    def test_03_clickWithoutMove_takesThePixelUnderThePointerNotThePointer(self):
        # The pointer is drawn by the shell where it rests: a frozen picture holding it would give
        # the arrow's colours here.
        status, out, err = self.pick_at(START, None, ["click", 1])
        self.assertEqual((status, out.strip()), (0, colour_at(*START)), err)

    def test_04_duringAPick_theScreenShowsTheFrozenPictureWithNoFlashAndNoPointer(self):
        run_input("abs", *START)
        pick = Pick()
        try:
            shots = [Screen.read() for _ in range(4)]
            shots.append(wait_for_magnifier(START, pick=pick))
            shots += [Screen.read() for _ in range(3)]
            for image in shots:
                histogram = image.histogram()
                if histogram[255] + histogram[511] + histogram[767] >= WIDTH * HEIGHT:
                    self.fail("the screen flashed white; " + describe(image))
            # Where the shell draws the pointer (right and below its tip) the overlay shows the
            # picture as it is.
            last = shots[-1]
            changed = [(START[0] + dx, START[1] + dy) for dx in range(12) for dy in range(18)
                       if last.getpixel((START[0] + dx, START[1] + dy)) != rgb_at(START[0] + dx, START[1] + dy)]
            if changed:
                self.fail("the frozen picture holds something at the pointer, at %s; %s" % (changed[0], describe(last)))
            run_input("abs", *TARGET, "sleep", 200, "click", 1)
            status, out, err = pick.finish()
            self.assertEqual((status, out.strip()), (0, colour_at(*TARGET)), err)
        finally:
            pick.kill()

    def test_05_escape_endsWithoutAColour(self):
        status, out, err = self.pick_at(START, TARGET, ["key", KEY_ESCAPE])
        self.assertEqual((status, out), (1, ""), err)

    def test_06_underXwayland_theScreenIsReadNotBlack(self):
        # Xwayland may not know where the pointer rests until it moves over one of its windows (the
        # aim can start at the screen's middle on KWin): the pick is up once its magnifier shows
        # anywhere, and the pixel is taken after a move.
        run_input("abs", *START)
        pick = Pick({"QT_QPA_PLATFORM": "xcb"})
        try:
            deadline = time.monotonic() + 20
            while time.monotonic() < deadline and pick.process.poll() is None:
                image = Screen.read()
                if shows_share_dialog(image):
                    time.sleep(0.5)
                    run_input(*SHARE_KEYS, "sleep", 300, "abs", *START)
                elif differing_box(image) is not None:
                    break
                time.sleep(0.1)
            run_input("abs", *TARGET)
            wait_for_magnifier(TARGET, pick=pick)
            run_input("click", 1)
            status, out, err = pick.finish()
            self.assertEqual((status, out.strip()), (0, colour_at(*TARGET)), err)
        finally:
            pick.kill()

    def pick_from_window(self):
        """Starts the window and a pick from its pick button with a real click: the window's
        process and the box it showed in, once the pick is up."""
        window = subprocess.Popen([ARGS.tintwell], env=dict(os.environ), stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE, text=True)
        deadline = time.monotonic() + 20
        box = None
        while time.monotonic() < deadline and box is None:
            time.sleep(0.3)
            run_input("abs", 5, 5)
            box = differing_box(Screen.read())
        if box is None:
            window.kill()
            window.communicate()
            self.fail("the window did not show")
        # The pick button lies 8 to 73 pixels right of the window's left and 304 to 329 below its
        # top.
        button = (box[0] + 40, box[1] + 316)
        run_input("abs", *button, "click", 1)
        # The pick is up once the magnifier shows beside the window.
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            image = Screen.read()
            if shows_share_dialog(image):
                time.sleep(0.5)
                run_input(*SHARE_KEYS, "sleep", 300, "abs", *button)
                continue
            image.paste(PICTURE.crop(box), box[:2])
            if differing_box(image) is not None:
                break
            time.sleep(0.1)
        return window, box

    def test_07_pickFromTheWindow_showsTheLivePreview(self):
        window, box = self.pick_from_window()
        try:
            # The pointer moves away over the picture.
            run_input("abs", *TARGET)
            wait_for_magnifier(TARGET)
            time.sleep(0.5)
            image = Screen.read()
            wanted = rgb_at(*TARGET)
            inside = image.crop(box)
            # The large field alone shows far more than 900 pixels of it; the magnifier's cell, the
            # only other place, has 64.
            same = sum(1 for v in inside.getdata() if v == wanted)
            if same <= 900:
                self.fail("the window does not show the colour under the pointer %s; %s" % (wanted, describe(image)))
            run_input("key", KEY_ESCAPE)
        finally:
            window.kill()
            window.communicate()

    def test_07b_pickFromTheWindow_takesThePixelUnderWhereTheWindowStood(self):
        window, box = self.pick_from_window()
        try:
            # The pointer moves over where the window stands, onto a pixel the window covered, and
            # clicks: the window's picture steps aside and the pixel taken is the picture's.
            under = ((box[0] + box[2]) // 2 + 3, (box[1] + box[3]) // 2 - 7)
            run_input("abs", under[0] - 20, under[1], "sleep", 100, "abs", *under, "sleep", 100, "click", 1)
            deadline = time.monotonic() + 30
            taken = ""
            while time.monotonic() < deadline:
                done = subprocess.run([ARGS.tintwell, "--history"], capture_output=True, text=True, timeout=20)
                taken = done.stdout.split("\n")[0].strip()
                if taken.upper() == colour_at(*under):
                    break
                time.sleep(0.3)
            self.assertEqual(taken.upper(), colour_at(*under), "the colour taken; " + describe(Screen.read()))
        finally:
            window.kill()
            window.communicate()

    @unittest.skipUnless(DESKTOP == "gnome", "GNOME's share dialog")
    def test_08_declinedShare_failsWithItsReason(self):
        # A person who has not shared the screen yet (no grant kept) is asked, and declines.
        config = tempfile.mkdtemp(dir=os.environ.get("TMPDIR"))
        run_input("abs", *START)
        pick = Pick({"XDG_CONFIG_HOME": config})
        try:
            if not answer_share_dialog(time.monotonic() + 15, share=False):
                self.fail("GNOME did not ask to share the screen; " + describe(Screen.read()))
            status, out, err = pick.finish()
            self.assertEqual((status, out), (2, ""), err)
            self.assertIn("Sharing the screen was not allowed", err)
        finally:
            pick.kill()

    @unittest.skipUnless(DESKTOP == "gnome", "GNOME's stored answer to screenshots")
    def test_09_storedRefusalOfScreenshots_saysHowToUndoIt(self):
        store = ["gdbus", "call", "--session", "--dest", "org.freedesktop.impl.portal.PermissionStore",
                 "--object-path", "/org/freedesktop/impl/portal/PermissionStore", "--method"]
        subprocess.run(store + ["org.freedesktop.impl.portal.PermissionStore.SetPermission", "screenshot", "true",
                                "screenshot", "", "['no']"], check=True, capture_output=True)
        try:
            status, out, err = Pick({"TINTWELL_SCREEN_CAPTURE": "portal"}).finish()
            self.assertEqual((status, out), (2, ""), err)
            self.assertIn("DeletePermission screenshot screenshot", err)
        finally:
            subprocess.run(store + ["org.freedesktop.impl.portal.PermissionStore.DeletePermission", "screenshot",
                                    "screenshot", ""], capture_output=True)

    @unittest.skipUnless(DESKTOP == "kde", "KDE's portal saves its pictures in ~/Pictures")
    def test_10_noPicturesFolder_picksAllTheSame(self):
        pictures = os.path.join(os.environ["HOME"], "Pictures")
        shutil.rmtree(pictures, ignore_errors=True)
        status, out, err = self.pick_at(START, TARGET, ["click", 1])
        self.assertEqual((status, out.strip()), (0, colour_at(*TARGET)), err)

    @unittest.skipUnless(DESKTOP == "gnome", "GNOME's share grant is kept in the configuration folder")
    def test_11_relativeConfigFolder_isIgnoredForTheKeptGrant(self):
        # A relative XDG_CONFIG_HOME is ignored: the grant goes to ~/.config, where none is kept
        # yet, so the share dialog is asked (and answered) once more; nothing lands in the current
        # folder.
        kept = os.path.join(os.environ["HOME"], ".config", "Tintwell", "screencast-grant")
        with tempfile.TemporaryDirectory() as folder:
            run_input("abs", *START)
            pick = Pick({"XDG_CONFIG_HOME": "relative-config"}, cwd=folder)
            try:
                wait_for_magnifier(START, pick=pick)
                run_input("abs", *TARGET, "sleep", 200, "click", 1)
                status, out, err = pick.finish()
            finally:
                pick.kill()
            self.assertEqual((status, out.strip()), (0, colour_at(*TARGET)), err)
            self.assertEqual(os.listdir(folder), [])
        self.assertTrue(os.path.isfile(kept), "no grant kept in ~/.config")


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--tintwell", required=True)
    parser.add_argument("--picture", required=True)
    parser.add_argument("--desktop-file", required=True)
    parser.add_argument("--failures", default=os.getcwd(), help="where a failure's screenshot is kept")
    ARGS, rest = parser.parse_known_args()
    if DESKTOP not in ("gnome", "kde"):
        sys.exit("test_shell_pick.py: run it in tests/with-gnome.sh or tests/with-kde.sh")
    unittest.main(argv=[sys.argv[0], "-v", *rest])
