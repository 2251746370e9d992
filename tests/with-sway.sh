#!/bin/bash
# Runs a command in a private, headless Wayland session, as on a person's sway desktop: the sway
# compositor with virtual outputs and a keyboard, a session bus of its own with the desktop portal on it
# (xdg-desktop-portal with its wlr backend for screenshots and its gtk backend, which supplies the
# Access interface that the portal's Screenshot needs), and pipewire, which the wlr backend needs
# to start. Everything runs in a mount namespace with a /tmp of its own (tests/sessiontools.sh), so
# /tmp/out.png, where the wlr backend always writes its picture, is the session's own file: no
# other session sees it and none is left behind. The rest of /tmp shows as it is, since the
# project and its build may live there.
# The session ends with the command, whose exit status it returns.
#
#   tests/with-sway.sh [--outputs N] [--scale S[,S...]] [--size WxH] [--bar] [--titles]
#                      [--background RRGGBB] -- command [arguments...]
#
#   --outputs N       N outputs side by side, left to right (default 1)
#   --scale S,...     each output's scale, the last one given for the rest (default 1)
#   --size WxH        each output's mode in device pixels (default 1920x1080)
#   --bar             a swaybar along the top of every output
#   --titles          title bars on windows (default: no borders or title bars at all)
#   --background RGB  the desktop's colour as six hex digits (default 2c64b4)
#
# The command sees WAYLAND_DISPLAY (an absolute path), SWAYSOCK, DBUS_SESSION_BUS_ADDRESS,
# QT_QPA_PLATFORM=wayland, TINTWELL_WAYLAND_BACKGROUND (the six hex digits of the desktop's
# colour) and TINTWELL_WAYLAND_SESSION, a folder holding one file per started
# service named after it with its process id (tests stop the portal's backend that way), and
# the file "layout" with one line per output: name x y width height scale (logical pixels).
# HOME, TMPDIR, XDG_CONFIG_HOME and XDG_RUNTIME_DIR are fresh folders in the private /tmp.
#
# sway refuses to run as root; it runs as the unprivileged user nobody. The rest runs as the
# caller. When the session cannot start, the reason is printed and the status is 1.
set -u

fail() {
  echo "with-sway.sh: $*" >&2
  exit 1
}

if [ "${1:-}" != --in-namespace ]; then
  [ "$(id -u)" -eq 0 ] || fail "needs root, to give the session a private /tmp and to run sway as another user"
  command -v unshare >/dev/null || fail "unshare (util-linux) is needed"
  exec unshare --mount --propagation private "$0" --in-namespace "$@"
fi
shift

outputs=1
scales=1
size=1920x1080
bar=no
titles=no
background=2c64b4
while [ $# -gt 0 ]; do
  case "$1" in
    --outputs) outputs=$2; shift 2 ;;
    --scale) scales=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    --bar) bar=yes; shift ;;
    --titles) titles=yes; shift ;;
    --background) background=$2; shift 2 ;;
    --) shift; break ;;
    *) fail "unknown option $1" ;;
  esac
done
[ $# -gt 0 ] || fail "no command given"
[[ "$outputs" =~ ^[1-9]$ ]] || fail "--outputs takes 1 to 9"
[[ "$size" =~ ^[1-9][0-9]*x[1-9][0-9]*$ ]] || fail "--size takes WIDTHxHEIGHT"
[[ "$background" =~ ^[0-9a-fA-F]{6}$ ]] || fail "--background takes six hex digits"

portal=/usr/libexec/xdg-desktop-portal
portal_wlr=/usr/libexec/xdg-desktop-portal-wlr
portal_gtk=/usr/libexec/xdg-desktop-portal-gtk
missing=()
for tool in sway swaymsg swaybg dbus-daemon dbus-send pipewire grim wl-copy wtype setpriv; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
for tool in "$portal" "$portal_wlr" "$portal_gtk"; do
  [ -x "$tool" ] || missing+=("$tool")
done
[ "$bar" = no ] || command -v swaybar >/dev/null || missing+=(swaybar)
[ ${#missing[@]} -eq 0 ] ||
  fail "cannot start the Wayland session, missing: ${missing[*]} (tools/packages.sh lists the packages)"

# A /tmp of the session's own, in which the wlr backend's picture, which it always writes to
# /tmp/out.png, stays private to the session and goes with it.
source "$(dirname "$(readlink -f "$0")")/sessiontools.sh"
private_tmp tintwell-wayland-tmp out.png || fail "cannot give the session a /tmp of its own"
# The session's files live in a folder of its own in /tmp (reachable by the user sway runs as),
# on a file system that goes with the session.
session=$(mktemp -d /tmp/tintwell-wayland.XXXXXX) || fail "cannot make the session's folder"
mount -t tmpfs -o mode=755 tintwell-wayland "$session" || fail "cannot mount the session's folder"
mkdir -p "$session/sway" "$session/run" "$session/home" "$session/config" "$session/tmp" "$session/pids"
chown 65534:65534 "$session/sway"
chmod 700 "$session/sway" "$session/run"
chmod 755 "$session"

# The outputs, their places and scales; the layout in logical pixels.
width=${size%x*}
height=${size#*x}
IFS=, read -r -a scale_list <<<"$scales"
config="$session/sway.config"
{
  echo "xwayland disable"
  echo "focus_follows_mouse no"
  if [ "$titles" = yes ]; then
    echo "default_border normal"
    echo "default_floating_border normal"
  else
    echo "default_border none"
    echo "default_floating_border none"
  fi
  if [ "$bar" = yes ]; then
    echo "bar {"
    echo "  position top"
    echo "  status_command echo tintwell"
    echo "}"
  fi
} >"$config"
x=0
: >"$session/layout"
for ((i = 1; i <= outputs; i++)); do
  scale=${scale_list[$((i <= ${#scale_list[@]} ? i - 1 : ${#scale_list[@]} - 1))]}
  [[ "$scale" =~ ^[1-9]$ ]] || fail "--scale takes whole numbers from 1 to 9"
  echo "output HEADLESS-$i mode ${width}x${height} position $x 0 scale $scale bg #$background solid_color" >>"$config"
  echo "HEADLESS-$i $x 0 $((width / scale)) $((height / scale)) $scale" >>"$session/layout"
  x=$((x + width / scale))
done
chmod 644 "$config" "$session/layout"

services=()
stop_session() {
  local pid
  for pid in "${services[@]}"; do
    kill "$pid" 2>/dev/null
  done
  for pid in "${services[@]}"; do
    wait "$pid" 2>/dev/null
  done
  umount -l "$session" 2>/dev/null
  rmdir "$session" 2>/dev/null
}
trap stop_session EXIT
trap 'exit 130' INT TERM

# start NAME command...: runs a service in the background, its output in NAME.log.
start() {
  local name=$1
  shift
  "$@" >"$session/$name.log" 2>&1 &
  services+=($!)
  echo $! >"$session/pids/$name"
}

# until TRIES command...: runs the command every 10 ms until it succeeds, at most TRIES times.
until_ok() {
  local tries=$1
  shift
  for ((try = 0; try < tries; try++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.01
  done
  return 1
}

# why NAME WHAT: fails, telling what did not happen and what the service said.
why() {
  echo "with-sway.sh: $2; $1 said:" >&2
  tail -n 20 "$session/$1.log" >&2
  exit 1
}

# sway runs without direct scan-out: a full-screen window's buffer handed to the output as it is
# escapes the screen copy that grim (and the program) read outputs with, which then gives the
# last frame the compositor composed instead of what the output shows.
export HOME=$session/home XDG_CONFIG_HOME=$session/config TMPDIR=$session/tmp XDG_RUNTIME_DIR=$session/run
unset DISPLAY WAYLAND_SOCKET
start sway setpriv --reuid=65534 --regid=65534 --clear-groups \
  env -i PATH=/usr/bin:/bin HOME="$session/sway" XDG_RUNTIME_DIR="$session/sway" \
  WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS="$outputs" WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  sway -D noscanout --config "$config"
start dbus dbus-daemon --nofork --config-file="$(dirname "$(readlink -f "$0")")/wayland/sessionbus.conf" \
  --address="unix:path=$session/bus"
start pipewire pipewire

wayland_socket() {
  local socket
  for socket in "$session"/sway/wayland-[0-9]; do
    [ -S "$socket" ] && echo "$socket" && return 0
  done
  return 1
}
until_ok 1000 wayland_socket || why sway "sway did not start"
until_ok 500 compgen -G "$session/sway/sway-ipc.*.sock" || why sway "sway opened no IPC socket"
export WAYLAND_DISPLAY
WAYLAND_DISPLAY=$(wayland_socket)
SWAYSOCK=$(compgen -G "$session/sway/sway-ipc.*.sock")
export SWAYSOCK
export DBUS_SESSION_BUS_ADDRESS=unix:path=$session/bus
export XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE=wayland QT_QPA_PLATFORM=wayland
export NO_AT_BRIDGE=1 GTK_A11Y=none
until_ok 500 [ -S "$session/bus" ] || why dbus "the session bus did not start"
until_ok 500 [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] || why pipewire "pipewire did not start"

has_owner() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    "string:$1" | grep -q 'boolean true'
}
# The portal looks for its backends once, when it starts: they come first.
start xdg-desktop-portal-wlr "$portal_wlr"
start xdg-desktop-portal-gtk "$portal_gtk"
until_ok 1000 has_owner org.freedesktop.impl.portal.desktop.wlr ||
  why xdg-desktop-portal-wlr "the portal's wlr backend did not start"
until_ok 1000 has_owner org.freedesktop.impl.portal.desktop.gtk ||
  why xdg-desktop-portal-gtk "the portal's gtk backend did not start"
start xdg-desktop-portal "$portal" --verbose
until_ok 1000 has_owner org.freedesktop.portal.Desktop || why xdg-desktop-portal "the portal did not start"

# A keyboard on the seat, as every desktop has one: the headless seat has none, and a key typed
# from a keyboard that appears for that one key reaches no program (a program binds a keyboard
# only once the seat has one, after the key is gone). wtype holds its keyboard while it sleeps.
start keyboard wtype -s 3600000
has_keyboard() {
  swaymsg -t get_inputs | grep -q '"type": "keyboard"'
}
until_ok 500 has_keyboard || why keyboard "the session's keyboard did not appear"

# Ready when every output shows the background (its bottom-right pixel, clear of any bar).
shows_background() {
  local name ox oy w h s
  while read -r name ox oy w h s; do
    [ "$(grim -g "$((ox + w - 1)),$((oy + h - 1)) 1x1" -t ppm - | tail -c 3 | od -An -tx1 | tr -d ' \n')" \
      = "${background,,}" ] || return 1
  done <"$session/layout"
}
until_ok 1000 shows_background || why sway "the outputs do not show the background"

export TINTWELL_WAYLAND_SESSION=$session TINTWELL_WAYLAND_BACKGROUND=${background,,}
"$@"
status=$?
exit $status
