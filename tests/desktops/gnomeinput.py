#!/usr/bin/python3
# gnomeinput.py COMMAND...: a pointer and a keyboard for GNOME Shell, as a person's hands on the
# desktop.
#
#   abs X Y     moves the pointer to X Y on the monitor (pixels)
#   click B     presses button B, holds it 50 ms, releases it (1 left, 2 middle, 3 right)
#   down B      presses button B
#   up B        releases button B
#   key CODE    presses and releases the key with evdev code CODE
#   sleep MS    waits MS milliseconds
#
# The devices are those of one remote desktop session of mutter's, held for the whole desktop
# session by `gnomeinput.py --serve SOCKET` (tests/with-gnome.sh starts it): when a remote desktop
# session ends, its virtual pointer goes with it, and a seat without a pointer hides the pointer
# and takes it from every window; and a new virtual keyboard loses its first key. Each run hands
# its commands to the holder through the socket named by TW_INPUT_SOCKET and returns once they
# have been carried out.
import json
import os
import socket
import sys
import time

BUTTONS = {1: 0x110, 2: 0x112, 3: 0x111}  # BTN_LEFT, BTN_MIDDLE, BTN_RIGHT
KEY_LEFTSHIFT = 42
ARITY = {"abs": 2, "click": 1, "down": 1, "up": 1, "key": 1, "sleep": 1}


def parse(words):
    """The commands as (name, arguments) pairs; raises ValueError on anything else."""
    steps = []
    i = 0
    while i < len(words):
        name = words[i]
        if name not in ARITY or i + ARITY[name] >= len(words) + 1:
            raise ValueError("bad command at " + " ".join(words[i:]))
        args = words[i + 1:i + 1 + ARITY[name]]
        values = [float(a) for a in args] if name == "abs" else [int(a) for a in args]
        if name in ("click", "down", "up") and values[0] not in BUTTONS:
            raise ValueError("buttons are 1, 2 and 3")
        steps.append((name, values))
        i += 1 + ARITY[name]
    return steps


def serve(path):
    import dbus

    bus = dbus.SessionBus()
    remote = dbus.Interface(bus.get_object("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop"),
                            "org.gnome.Mutter.RemoteDesktop")
    session_object = bus.get_object("org.gnome.Mutter.RemoteDesktop", remote.CreateSession())
    session = dbus.Interface(session_object, "org.gnome.Mutter.RemoteDesktop.Session")
    session_id = dbus.Interface(session_object, dbus.PROPERTIES_IFACE).Get(
        "org.gnome.Mutter.RemoteDesktop.Session", "SessionId")
    # Absolute motion is relative to a screen cast stream of the same session; nobody reads it.
    cast = dbus.Interface(bus.get_object("org.gnome.Mutter.ScreenCast", "/org/gnome/Mutter/ScreenCast"),
                          "org.gnome.Mutter.ScreenCast")
    cast_session = dbus.Interface(
        bus.get_object("org.gnome.Mutter.ScreenCast", cast.CreateSession({"remote-desktop-session-id": session_id})),
        "org.gnome.Mutter.ScreenCast.Session")
    stream = cast_session.RecordMonitor("", {})  # "" is the primary monitor
    session.Start()
    # The keyboard's first key is lost: a Shift, which types nothing, goes first.
    time.sleep(0.3)
    session.NotifyKeyboardKeycode(KEY_LEFTSHIFT, True)
    time.sleep(0.03)
    session.NotifyKeyboardKeycode(KEY_LEFTSHIFT, False)
    time.sleep(0.2)

    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(path + ".new")
    os.rename(path + ".new", path)  # the socket appears ready to take commands
    listener.listen(4)
    while True:
        connection, _ = listener.accept()
        with connection:
            request = b""
            while not request.endswith(b"\n"):
                chunk = connection.recv(65536)
                if not chunk:
                    break
                request += chunk
            try:
                run(session, stream, parse(json.loads(request)))
                connection.sendall(b"ok\n")
            except Exception as error:  # the client reports it; the holder carries on
                connection.sendall(("error " + str(error) + "\n").encode())


def run(session, stream, steps):
    for name, values in steps:
        if name == "abs":
            session.NotifyPointerMotionAbsolute(stream, values[0], values[1])
        elif name == "down":
            session.NotifyPointerButton(BUTTONS[values[0]], True)
        elif name == "up":
            session.NotifyPointerButton(BUTTONS[values[0]], False)
        elif name == "click":
            session.NotifyPointerButton(BUTTONS[values[0]], True)
            time.sleep(0.05)
            session.NotifyPointerButton(BUTTONS[values[0]], False)
        elif name == "key":
            session.NotifyKeyboardKeycode(values[0], True)
            time.sleep(0.03)
            session.NotifyKeyboardKeycode(values[0], False)
        elif name == "sleep":
            time.sleep(values[0] / 1000)
        # Room for the shell to handle each event before the next, as between a person's moves.
        time.sleep(0.02)
    time.sleep(0.05)


def send(words):
    try:
        parse(words)
    except ValueError as error:
        sys.exit("gnomeinput.py: " + str(error))
    path = os.environ.get("TW_INPUT_SOCKET", "")
    if not path:
        sys.exit("gnomeinput.py: TW_INPUT_SOCKET names no input holder")
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
        connection.connect(path)
        connection.sendall((json.dumps(words) + "\n").encode())
        answer = b""
        while not answer.endswith(b"\n"):
            chunk = connection.recv(4096)
            if not chunk:
                break
            answer += chunk
    if answer != b"ok\n":
        sys.exit("gnomeinput.py: " + (answer.decode().strip() or "the input holder went away"))


if len(sys.argv) == 3 and sys.argv[1] == "--serve":
    serve(sys.argv[2])
else:
    send(sys.argv[1:])
