#!/usr/bin/python3
"""Reads Tintwell's window as a screen reader does, through the real AT-SPI bus.

Started inside a private session bus (dbus-run-session) on an X server: the bus starts the
accessibility bus and its registry on demand; Tintwell runs with QT_LINUX_ACCESSIBILITY_ALWAYS_ON
as a person's program would with a screen reader on. For the C locale and an English one, the
walker checks that every control shown has a name in that language, that the large field, the
swatches and the memory slots give the colour they show, and that these follow the display when
the red channel is moved through the scroll bar's accessible value.

Usage: accessibility_walker.py TINTWELL
"""
import os
import re
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

HAN = re.compile("[\u3000-\u9fff\uff00-\uffef]")
COLOUR = re.compile("^#[0-9A-F]{6}$")
# Roles whose nodes a person reaches and must hear a name for.
NAMED_ROLES = {"push button", "radio button", "text", "scroll bar", "frame", "label", "filler",
               "check box", "combo box"}

# Stored slots: Color0 red, Color1 green, Color2 blue; the others are white.
SLOTS = {0: (255, "#FF0000"), 1: (32768, "#008000"), 2: (16711680, "#0000FF")}

LOCALES = {
    "C": {
        "env": {"LANG": "C"},
        "field": "显示的颜色",
        "swatches": ["当前颜色", "反色", "白色", "黑色"],
        "slot": "记忆颜色 %d",
        "red": "红",
        "pick": "抓色",
        "copy": ["复制十进制值", "复制 #RRGGBB 形式", "复制 r,g,b 形式"],
    },
    "English": {
        "env": {"LANG": "en_US.UTF-8"},
        "field": "Shown colour",
        "swatches": ["Current colour", "Inverse colour", "White", "Black"],
        "slot": "Memory slot %d",
        "red": "Red",
        "pick": "Pick",
        "copy": ["Copy the decimal value", "Copy the #RRGGBB form", "Copy the r,g,b form"],
    },
}

failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message)


def fresh(node):
    node.clear_cache()
    return node


def name(node):
    return (fresh(node).get_name() or "").strip()


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def nodes(node):
    yield node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from nodes(child)


def find_application(pid, timeout=120):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == pid:
                # The window is there once its controls are.
                if any(n.get_role_name() == "push button" for n in nodes(app)):
                    return app
        time.sleep(0.2)
    return None


def by_name(app, wanted):
    found = [n for n in nodes(app) if name(n) == wanted and showing(n)]
    if len(found) != 1:
        fail("%d nodes named %r" % (len(found), wanted))
        return None
    return found[0]


def wait_for_description(node, expected, timeout=30):
    deadline = time.monotonic() + timeout
    description = None
    while time.monotonic() < deadline:
        description = fresh(node).get_description()
        if description == expected:
            return True
        time.sleep(0.1)
    fail("%r says %r, expected %r" % (name(node), description, expected))
    return False


def check(locale, app_path, config_home):
    spec = LOCALES[locale]
    env = {k: v for k, v in os.environ.items() if k not in ("LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG")}
    env.update(spec["env"], QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
               XDG_CONFIG_HOME=config_home)
    process = subprocess.Popen([app_path], env=env)
    try:
        app = find_application(process.pid)
        if app is None:
            fail("%s: Tintwell did not appear on the accessibility bus" % locale)
            return
        print("%s: %d nodes" % (locale, sum(1 for _ in nodes(app))))
        for node in nodes(app):
            if not showing(node) or node.get_role_name() not in NAMED_ROLES:
                continue
            text = name(node)
            if not text:
                fail("%s: a shown %s has no name" % (locale, node.get_role_name()))
            if locale == "English":
                for said in (text, fresh(node).get_description() or ""):
                    if HAN.search(said):
                        fail("English: %s %r says %r" % (node.get_role_name(), text, said))

        field = by_name(app, spec["field"])
        swatches = [by_name(app, n) for n in spec["swatches"]]
        if field is None or None in swatches:
            return
        # The large field tells its CSS name after the hex form; the swatches and slots the hex only.
        wait_for_description(field, "#FFFFFF white")
        for swatch, colour in zip(swatches, ["#FFFFFF", "#000000", "#FFFFFF", "#000000"]):
            wait_for_description(swatch, colour)
        for index in range(11):
            slot = by_name(app, spec["slot"] % (index + 1))
            if slot is not None:
                wait_for_description(slot, SLOTS.get(index, (None, "#FFFFFF"))[1])
        for text in spec["copy"]:
            node = by_name(app, text)
            if node is not None and node.get_role_name() != "push button":
                fail("%r is a %s" % (text, node.get_role_name()))
        if not any(name(n) == spec["pick"] and n.get_role_name() == "push button" for n in nodes(app)):
            fail("%s: no push button %r" % (locale, spec["pick"]))

        # Red to 0 through the scroll bar, as an assistive tool moves it: everything follows.
        red = by_name(app, spec["red"])
        if red is None or red.get_role_name() != "scroll bar":
            fail("%s: no red scroll bar" % locale)
            return
        Atspi.Value.set_current_value(red, 0.0)
        wait_for_description(field, "#00FFFF aqua")
        wait_for_description(swatches[0], "#00FFFF")
        wait_for_description(swatches[1], "#FF0000")
        wait_for_description(swatches[2], "#FFFFFF")
    finally:
        process.terminate()
        process.wait(timeout=20)


def main():
    app_path = sys.argv[1]
    config_home = os.path.join(os.environ.get("TMPDIR", "/tmp"), "walker-config")
    os.makedirs(os.path.join(config_home, "Tintwell"), exist_ok=True)
    with open(os.path.join(config_home, "Tintwell", "Tintwell.ini"), "w") as store:
        store.write("[Slots]\n")
        for index, (value, _) in SLOTS.items():
            store.write("Color%d=%d\n" % (index, value))
    for locale in LOCALES:
        check(locale, app_path, config_home)
    if failures:
        print("%d failures" % len(failures))
        return 1
    print("PASS: names and colours read through AT-SPI in the C and an English locale")
    return 0


if __name__ == "__main__":
    sys.exit(main())
