#!/usr/bin/python3
# gnomeshot.py OUT.png: writes GNOME Shell's whole screen, without the pointer, as PNG, through
# the shell's own screenshot interface, which flashes nothing. The shell answers that interface
# only for a few bus names; this takes one of them (the screenshot tool's) first.
import os
import sys

import dbus

if len(sys.argv) != 2:
    sys.exit("usage: gnomeshot.py OUT.png")
bus = dbus.SessionBus()
if bus.request_name("org.gnome.Screenshot", dbus.bus.NAME_FLAG_DO_NOT_QUEUE) \
        != dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER:
    sys.exit("gnomeshot.py: the bus name org.gnome.Screenshot is taken")
shell = dbus.Interface(bus.get_object("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot"),
                       "org.gnome.Shell.Screenshot")
# include_cursor false, flash false
ok, _ = shell.Screenshot(False, False, os.path.abspath(sys.argv[1]))
if not ok:
    sys.exit("gnomeshot.py: GNOME Shell took no screenshot")
