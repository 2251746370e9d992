"""Reserves a free X display for KWin's Xwayland and starts KWin with it, as KDE's own wrapper
of kwin_wayland does: the display's lock file and its two listening sockets (the file and the
abstract one) are made here and handed to KWin, which starts Xwayland on them when an X client
first connects.

    kwin-xdisplay.py FIRST NUMBER_FILE XAUTHORITY_FILE kwin_wayland [arguments...]

The first display from :FIRST on whose lock file can be created and whose sockets are free is
taken; its number is written to NUMBER_FILE and a fresh cookie for it to XAUTHORITY_FILE, then
this process becomes KWin (same process id, the one in the lock file) with --xwayland-fd for
each socket, --xwayland-display and --xwayland-xauthority added. Whoever started it removes the
lock file and the socket file once KWin has ended.
"""

import errno
import os
import socket
import subprocess
import sys

LAST = 999


def reserve(number):
    """The listening sockets of display :number, or None when it is taken."""
    lock = f"/tmp/.X{number}-lock"
    path = f"/tmp/.X11-unix/X{number}"
    if os.path.lexists(path):
        return None
    try:
        descriptor = os.open(lock, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444)
    except FileExistsError:
        return None
    os.write(descriptor, b"%10d\n" % os.getpid())
    os.close(descriptor)
    listening = []
    try:
        for address in (path, "\0" + path):
            server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            listening.append(server)
            server.bind(address)
            server.listen(64)
    except OSError as error:
        if error.errno != errno.EADDRINUSE:
            raise
        for server in listening:
            server.close()
        if len(listening) == 2:  # the file socket was made before the abstract one failed
            os.unlink(path)
        os.unlink(lock)
        return None
    return listening


def main():
    first, number_file, xauthority, command = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4:]
    os.makedirs("/tmp/.X11-unix", mode=0o1777, exist_ok=True)
    for number in range(first, LAST + 1):
        listening = reserve(number)
        if listening is not None:
            break
    else:
        sys.exit(f"kwin-xdisplay.py: no free X display from :{first} to :{LAST}")
    for server in listening:
        descriptor = server.detach()
        os.set_inheritable(descriptor, True)
        command += ["--xwayland-fd", str(descriptor)]
    command += ["--xwayland-display", f":{number}", "--xwayland-xauthority", xauthority]
    subprocess.run(["xauth", "-q", "-f", xauthority, "add", f":{number}", ".", os.urandom(16).hex()],
                   check=True)
    with open(number_file, "w") as out:
        out.write(f"{number}\n")
    os.execvp(command[0], command)


if __name__ == "__main__":
    main()
