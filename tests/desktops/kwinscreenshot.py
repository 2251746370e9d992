"""The whole screen of a KWin session as a PNG file, without the pointer, read through KWin's
ScreenShot2 interface in the screen's own device pixels.

    kwinscreenshot.py OUT.png

KWin answers only a program whose installed desktop file has Exec= its absolute path and lists
org.kde.KWin.ScreenShot2 in X-KDE-DBUS-Restricted-Interfaces. The program KWin sees is the
interpreter, so tests/with-kde.sh runs this from a copy of python3 of the session's own with a
desktop file for that copy. Status 0 when the file was written, 1 otherwise.
"""

import os
import struct
import sys
import zlib

import dbus


def read_all(descriptor):
    parts = []
    while True:
        part = os.read(descriptor, 1 << 20)
        if not part:
            return b"".join(parts)
        parts.append(part)


def capture():
    """Width, height and the rows as RGB bytes, each led by PNG's filter byte 0."""
    bus = dbus.SessionBus()
    screenshot = dbus.Interface(bus.get_object("org.kde.KWin", "/org/kde/KWin/ScreenShot2"),
                                "org.kde.KWin.ScreenShot2")
    read_end, write_end = os.pipe()
    try:
        try:
            meta = screenshot.CaptureWorkspace({"include-cursor": False, "native-resolution": True},
                                               dbus.types.UnixFd(write_end), signature="a{sv}h")
        finally:
            # KWin holds its own copy of the write end; the pipe ends when KWin closes it.
            os.close(write_end)
        data = read_all(read_end)
    finally:
        os.close(read_end)
    width, height, stride = int(meta["width"]), int(meta["height"]), int(meta["stride"])
    # The formats KWin sends (QImage's RGB32, ARGB32 and ARGB32_Premultiplied, numbers 4 to 6)
    # all hold a pixel as the bytes blue, green, red, alpha on this little-endian machine. An
    # opaque screen has the same colours premultiplied or not.
    if int(meta["format"]) not in (4, 5, 6):
        sys.exit(f"kwinscreenshot: unexpected pixel format {int(meta['format'])}")
    if width <= 0 or height <= 0 or stride < width * 4 or len(data) < stride * (height - 1) + width * 4:
        sys.exit(f"kwinscreenshot: {len(data)} bytes for {width}x{height} (stride {stride})")
    rows = []
    row = bytearray(1 + width * 3)
    for y in range(height):
        line = data[y * stride:y * stride + width * 4]
        row[1::3] = line[2::4]
        row[2::3] = line[1::4]
        row[3::3] = line[0::4]
        rows.append(bytes(row))
    return width, height, b"".join(rows)


def png(width, height, rows):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 1))
            + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: kwinscreenshot.py OUT.png")
    try:
        width, height, rows = capture()
    except dbus.DBusException as error:
        sys.exit(f"kwinscreenshot: {error.get_dbus_name()}: {error.get_dbus_message()}")
    with open(sys.argv[1], "wb") as out:
        out.write(png(width, height, rows))


if __name__ == "__main__":
    main()
