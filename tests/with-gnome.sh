#!/bin/bash
# Runs a command in a private, headless GNOME Shell session, as on a person's GNOME desktop: GNOME
# Shell on Wayland with one virtual monitor and its Xwayland, a session bus of its own with the
# desktop portal and its GNOME backend on it, and pipewire with wireplumber, which the portal's
# screen cast streams through. The session ends with the command, whose exit status it returns.
#
#   tests/with-gnome.sh [--screenshot-permission yes|no] [--] command [arguments...]
#
#   --screenshot-permission yes|no   stores the answer to GNOME's question whether programs may
#                                    take screenshots, as if the person had given it (default: not
#                                    asked yet)
#
# Everything runs in namespaces of its own: a PID namespace, so that whatever the session starts
# ends with it; a network namespace, so that its Xwayland's abstract sockets meet no one else's;
# and a mount namespace with a /tmp of its own, so that mutter, which chooses its X display
# number itself, finds every number free. That /tmp shows every folder and file of the real /tmp
# (the project and its build may live there) but none of its X server sockets and locks. GNOME
# Shell also needs a system bus; an empty one stands in, and an empty /run/systemd keeps it from
# looking for logind.
#
# The command sees WAYLAND_DISPLAY, DISPLAY and XAUTHORITY (the session's Xwayland),
# DBUS_SESSION_BUS_ADDRESS, XDG_CURRENT_DESKTOP=GNOME, XDG_SESSION_TYPE=wayland,
# XDG_SESSION_DESKTOP=gnome, and fresh folders as XDG_RUNTIME_DIR, HOME, XDG_CONFIG_HOME,
# XDG_DATA_HOME and TMPDIR. QT_QPA_PLATFORM is not set, as a person's session does not set it.
# For tests:
#   TW_DESKTOP=gnome
#   TW_SESSION       the session's folder: one file per started service in pids/, named after it,
#                    holding its process id, and each service's log NAME.log
#   TW_INPUT         the pointer and keyboard: TW_INPUT abs X Y | click B | down B | up B |
#                    key CODE | sleep MS ... (B 1 left, 2 middle, 3 right; CODE an evdev key code);
#                    it needs TW_INPUT_SOCKET, the socket of the session's input holder
#   TW_SCREENSHOT    TW_SCREENSHOT OUT.png writes the whole screen, without the pointer, as PNG
#   TW_SCREEN_SIZE   the monitor's size in pixels, 1920x1080
#
# Needs root, for the namespaces. When the session cannot start, the reason is printed and the
# status is 1.
set -u

fail() {
  echo "with-gnome.sh: $*" >&2
  exit 1
}

if [ "${1:-}" != --in-namespace ]; then
  [ "$(id -u)" -eq 0 ] || fail "needs root, to give the session namespaces of its own"
  command -v unshare >/dev/null || fail "unshare (util-linux) is needed"
  exec unshare --mount --net --pid --fork --mount-proc --propagation private "$0" --in-namespace "$@"
fi
shift

screenshot_permission=
while [ $# -gt 0 ]; do
  case "$1" in
    --screenshot-permission) screenshot_permission=${2:-}; shift 2 ;;
    --) shift; break ;;
    -*) fail "unknown option $1" ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || fail "no command given"
case "$screenshot_permission" in
  "" | yes | no) ;;
  *) fail "--screenshot-permission takes yes or no" ;;
esac

here=$(dirname "$(readlink -f "$0")")
portal=/usr/libexec/xdg-desktop-portal
portal_gnome=/usr/libexec/xdg-desktop-portal-gnome
permission_store=/usr/libexec/xdg-permission-store
missing=()
for tool in gnome-shell Xwayland dbus-daemon dbus-send gdbus gsettings pipewire pw-cli wireplumber ip; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
for tool in "$portal" "$portal_gnome" "$permission_store"; do
  [ -x "$tool" ] || missing+=("$tool")
done
/usr/bin/python3 -c "import dbus" 2>/dev/null || missing+=("the dbus module of /usr/bin/python3")
[ ${#missing[@]} -eq 0 ] ||
  fail "cannot start the GNOME session, missing: ${missing[*]} (tools/packages.sh lists the packages)"

# The private /tmp, without the X server's sockets and locks.
source "$here/sessiontools.sh"
private_tmp tintwell-gnome-tmp .X11-unix .ICE-unix .XIM-unix .font-unix '.X*-lock' ||
  fail "cannot give the session a /tmp of its own"
cd / || exit 1
mkdir -p /tmp/.X11-unix /tmp/.ICE-unix
chmod 1777 /tmp/.X11-unix /tmp/.ICE-unix
if [ -d /run/systemd ]; then
  mount -t tmpfs -o mode=755 tintwell-nosystemd /run/systemd || fail "cannot hide /run/systemd"
fi
mkdir -p /run/dbus || fail "cannot make /run/dbus"
mount -t tmpfs -o mode=755 tintwell-sysbus /run/dbus || fail "cannot give the session a system bus of its own"
ip link set lo up 2>/dev/null

session=$(mktemp -d /tmp/tintwell-gnome.XXXXXX) || fail "cannot make the session's folder"
chmod 755 "$session"
mkdir -p "$session/run" "$session/home" "$session/config" "$session/data" "$session/tmp" "$session/pids"
chmod 700 "$session/run"

services=()
stop_session() {
  local i
  for ((i = ${#services[@]} - 1; i >= 0; i--)); do
    end_service "${services[$i]}"
  done
  # Whatever the services started themselves ends with this namespace's first process, which is
  # this shell; the session's files go with the private /tmp.
}
trap stop_session EXIT
trap 'exit 130' INT TERM

# start NAME command...: runs a service in the background, its output in NAME.log.
start() {
  local name=$1
  shift
  "$@" >"$session/$name.log" 2>&1 </dev/null &
  services+=($!)
  echo $! >"$session/pids/$name"
}

# until_ok TRIES command...: runs the command every 10 ms until it succeeds, at most TRIES times
# and for at most TRIES / 100 + 10 seconds in all, however long each try takes (a busy shell may
# take its time to answer the bus).
until_ok() {
  local tries=$1
  shift
  local deadline=$((SECONDS + tries / 100 + 10))
  for ((try = 0; try < tries && SECONDS < deadline; try++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.01
  done
  return 1
}

# why NAME WHAT: fails, telling what did not happen and what the service said.
why() {
  echo "with-gnome.sh: $2; $1 said:" >&2
  tail -n 30 "$session/$1.log" >&2
  exit 1
}

unset DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET XAUTHORITY DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM
unset SESSION_MANAGER DESKTOP_SESSION GDMSESSION
export HOME=$session/home XDG_CONFIG_HOME=$session/config XDG_DATA_HOME=$session/data
export TMPDIR=$session/tmp XDG_RUNTIME_DIR=$session/run
export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland XDG_SESSION_DESKTOP=gnome
export NO_AT_BRIDGE=1 GTK_A11Y=none

start sysbus dbus-daemon --nofork --nopidfile --config-file="$here/desktops/gnomesystembus.conf"
until_ok 500 [ -S /run/dbus/system_bus_socket ] || why sysbus "the stand-in system bus did not start"
# The session bus starts services on demand (the portal's permission store, the shell's helpers),
# as a person's does; they are this namespace's processes and end with it.
start dbus dbus-daemon --session --nofork --nopidfile --address="unix:path=$session/bus"
export DBUS_SESSION_BUS_ADDRESS=unix:path=$session/bus
until_ok 500 [ -S "$session/bus" ] || why dbus "the session bus did not start"

start pipewire pipewire
until_ok 500 [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] || why pipewire "pipewire did not start"
# The session manager links a screen cast's stream to the program that reads it. Its Bluetooth
# monitor wants logind, which is not there, and without it the session manager gives up at once.
mkdir -p "$XDG_CONFIG_HOME/wireplumber/bluetooth.lua.d"
echo "bluez_monitor.enabled = false" >"$XDG_CONFIG_HOME/wireplumber/bluetooth.lua.d/60-no-bluetooth.lua"
start wireplumber wireplumber
session_manager_ready() {
  kill -0 "$(cat "$session/pids/wireplumber")" && timeout 5 pw-cli ls Metadata | grep -q '"default"'
}
until_ok 500 session_manager_ready || why wireplumber "the session manager did not start"

has_owner() {
  dbus-send --session --print-reply --reply-timeout=2000 --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.NameHasOwner \
    "string:$1" | grep -q 'boolean true'
}

# Notification banners ("logged in as a privileged user", "screen lock disabled") would cover the
# top of the screen for seconds at the start; they stay in the message list instead.
gsettings set org.gnome.desktop.notifications show-banners false >>"$session/gsettings.log" 2>&1 ||
  why gsettings "the session's settings cannot be written"

export WAYLAND_DISPLAY=tintwell-gnome
start gnome-shell gnome-shell --headless --wayland --virtual-monitor 1920x1080 --wayland-display "$WAYLAND_DISPLAY"
until_ok 3000 has_owner org.gnome.Shell.Screenshot || why gnome-shell "GNOME Shell did not start"
until_ok 500 [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] || why gnome-shell "GNOME Shell opened no Wayland socket"
until_ok 1000 compgen -G "/tmp/.X11-unix/X*" || why gnome-shell "GNOME Shell started no Xwayland"
x_socket=$(compgen -G "/tmp/.X11-unix/X*" | head -n 1)
export DISPLAY=:${x_socket##*/X}
until_ok 500 compgen -G "$XDG_RUNTIME_DIR/.mutter-Xwaylandauth.*" || why gnome-shell "Xwayland has no authority file"
XAUTHORITY=$(compgen -G "$XDG_RUNTIME_DIR/.mutter-Xwaylandauth.*" | head -n 1)
export XAUTHORITY
# What services started on demand from now on see.
dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.UpdateActivationEnvironment \
  "dict:string:string:WAYLAND_DISPLAY,$WAYLAND_DISPLAY,DISPLAY,$DISPLAY,XAUTHORITY,$XAUTHORITY" >/dev/null ||
  fail "cannot hand the display to the session bus"

# The portal looks for its backends once, when it starts: the backend comes first.
start xdg-desktop-portal-gnome "$portal_gnome"
until_ok 1000 has_owner org.freedesktop.impl.portal.desktop.gnome ||
  why xdg-desktop-portal-gnome "the portal's GNOME backend did not start"
start xdg-desktop-portal "$portal" --verbose
until_ok 1000 has_owner org.freedesktop.portal.Desktop || why xdg-desktop-portal "the portal did not start"

if [ -n "$screenshot_permission" ]; then
  gdbus call --session --dest org.freedesktop.impl.portal.PermissionStore \
    --object-path /org/freedesktop/impl/portal/PermissionStore \
    --method org.freedesktop.impl.portal.PermissionStore.SetPermission \
    screenshot true screenshot '' "['$screenshot_permission']" >/dev/null ||
    fail "cannot store the screenshot permission"
fi

export TW_DESKTOP=gnome TW_SESSION=$session TW_SCREEN_SIZE=1920x1080
export TW_INPUT=$here/desktops/gnomeinput.py TW_SCREENSHOT=$here/desktops/gnomeshot.py

# GNOME Shell starts in the Overview; Escape leaves it for the desktop. Ready once the shell
# says the Overview is closed.
overview_closed() {
  gdbus call --session --timeout 2 --dest org.gnome.Shell --object-path /org/gnome/Shell \
    --method org.freedesktop.DBus.Properties.Get org.gnome.Shell OverviewActive | grep -q false
}
# The pointer and keyboard, held for the whole session (see gnomeinput.py).
export TW_INPUT_SOCKET=$session/input.sock
start input /usr/bin/python3 "$TW_INPUT" --serve "$TW_INPUT_SOCKET"
until_ok 1000 [ -S "$TW_INPUT_SOCKET" ] || why input "the pointer and keyboard did not appear"
"$TW_INPUT" key 1 >>"$session/input.log" 2>&1 || why input "the desktop takes no keys"
until_ok 500 overview_closed || why gnome-shell "the Overview did not close"

"$@"
status=$?
exit $status
