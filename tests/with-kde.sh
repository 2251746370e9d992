#!/bin/bash
# Runs a command in a private, headless KDE Plasma session, as on a person's Plasma desktop under
# Wayland: KWin with one virtual 1920x1080 output and Xwayland on an X display of its own, a session
# bus of its own, and the desktop portal with its KDE backend on it. The session ends with the
# command, whose exit status it returns.
#
#   tests/with-kde.sh --input-tool PATH [--no-pictures] [--screenshots-for PROGRAM]...
#                     [--] command [arguments...]
#
#   --input-tool PATH          the built kwininput (tests/desktops), given to the command as TW_INPUT
#   --no-pictures              the home folder has no Pictures folder (where KDE's portal saves
#                              screenshots)
#   --screenshots-for PROGRAM  KWin lets PROGRAM read the screen through its ScreenShot2 interface
#
# The command sees WAYLAND_DISPLAY, DISPLAY and XAUTHORITY (Xwayland), DBUS_SESSION_BUS_ADDRESS,
# XDG_RUNTIME_DIR, HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and TMPDIR (fresh folders in the session's
# folder), XDG_CURRENT_DESKTOP=KDE, XDG_SESSION_TYPE=wayland, KDE_FULL_SESSION=true and
# KDE_SESSION_VERSION=5, as Plasma sets them; QT_QPA_PLATFORM is left unset, as Plasma leaves it.
# For the tests it sees too:
#   TW_DESKTOP=kde
#   TW_SESSION       the session's folder; each service's log is there as NAME.log
#   TW_INPUT         the input tool: $TW_INPUT abs X Y click 1 key 1 ... (see kwininput.c)
#   TW_SCREENSHOT    $TW_SCREENSHOT OUT.png writes the whole screen, without the pointer, as PNG
#   TW_SCREEN_SIZE   1920x1080
#
# KWin gives its fake input and its screenshot interface only to programs whose desktop file in
# $XDG_DATA_HOME/applications has Exec= their absolute path and names the interface; the session
# writes those of its two tools, and of each PROGRAM given with --screenshots-for. KWin notices a
# desktop file written while it runs only a second or two later (about 1.3 s here), and one removed
# about half a second later: files written before it starts count from the start.
#
# When the session cannot start, the reason and the log of what failed are printed and the status
# is 1. Runs as root.
set -u

fail() {
  echo "with-kde.sh: $*" >&2
  exit 1
}

input_tool=
pictures=yes
screenshot_programs=()
while [ $# -gt 0 ]; do
  case "$1" in
    --input-tool) [ $# -ge 2 ] || fail "--input-tool takes a path"; input_tool=$2; shift 2 ;;
    --no-pictures) pictures=no; shift ;;
    --screenshots-for)
      [ $# -ge 2 ] && [ -f "$2" ] && [ -x "$2" ] || fail "--screenshots-for takes a program"
      screenshot_programs+=("$(readlink -f "$2")")
      shift 2 ;;
    --) shift; break ;;
    -*) fail "unknown option $1" ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || fail "no command given"
[ "$(id -u)" -eq 0 ] || fail "needs root, as the tests' KWin is a copy without its file capabilities"
[ -n "$input_tool" ] || fail "--input-tool is needed (the built kwininput)"
[ -f "$input_tool" ] && [ -x "$input_tool" ] || fail "the input tool $input_tool is not a program"
# KWin compares the canonical path of a client's executable with Exec=.
input_tool=$(readlink -f "$input_tool")

here=$(dirname "$(readlink -f "$0")")
source "$here/sessiontools.sh" # end_service
kwin=/usr/bin/kwin_wayland
portal=/usr/libexec/xdg-desktop-portal
portal_kde=/usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde
# Debian's own interpreter, which has python3-dbus, whatever else PATH finds first.
python=/usr/bin/python3
missing=()
for tool in Xwayland dbus-daemon dbus-send dbus-update-activation-environment xauth xdpyinfo; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
for tool in "$kwin" "$portal" "$portal_kde" "$python"; do
  [ -x "$tool" ] || missing+=("$tool")
done
[ ! -x "$python" ] || "$python" -c 'import dbus' 2>/dev/null || missing+=("python3-dbus")
[ ${#missing[@]} -eq 0 ] ||
  fail "cannot start the KDE session, missing: ${missing[*]} (tools/packages.sh lists the packages)"

session=$(mktemp -d /tmp/tintwell-kde.XXXXXX) || fail "cannot make the session's folder"
chmod 755 "$session"
services=()
display_number=
command_pid=
stop_session() {
  local i pid activated=() tries
  # A command still running when the session is stopped from outside goes first.
  if [ -n "$command_pid" ]; then
    kill "$command_pid" 2>/dev/null
    wait "$command_pid" 2>/dev/null
  fi
  # What the bus started on demand (the document portal, the permission store): by their process
  # ids, asked while the bus is still there.
  [ ${#services[@]} -eq 0 ] || mapfile -t activated < <(bus_peers)
  # Last started, first stopped: the portal before its backend, KWin, then the bus.
  for ((i = ${#services[@]} - 1; i >= 0; i--)); do
    end_service "${services[$i]}"
  done
  # Those end when the bus goes; the document portal unmounts its folder in the runtime folder
  # as it does.
  for pid in "${activated[@]}"; do
    for ((tries = 0; tries < 100; tries++)); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.02
    done
    kill "$pid" 2>/dev/null
  done
  mountpoint -q "$session/run/doc" 2>/dev/null && umount -l "$session/run/doc"
  # KWin's X display: its lock file names KWin's process, which reserved it.
  if [ -n "$display_number" ]; then
    rm -f "/tmp/.X$display_number-lock" "/tmp/.X11-unix/X$display_number"
  fi
  rm -rf "$session"
}
trap stop_session EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mkdir -p "$session/home" "$session/config" "$session/data/applications" "$session/run" "$session/tmp" \
  "$session/bin"
chmod 700 "$session/run"
[ "$pictures" = no ] || mkdir "$session/home/Pictures"

# The installed kwin_wayland carries the file capability cap_sys_resource, which root in a
# container may be refused to exec ("Operation not permitted"); a plain copy runs.
cp "$kwin" "$session/bin/kwin_wayland" || fail "cannot copy $kwin"
# The screen reader runs under an interpreter of its own name, which its desktop file can name:
# python3 itself belongs to another desktop file.
cp "$(readlink -f "$python")" "$session/bin/tintwell-kwinscreenshot" ||
  fail "cannot copy python3"
cat >"$session/bin/screenshot" <<EOF
#!/bin/sh
exec "$session/bin/tintwell-kwinscreenshot" -I "$here/desktops/kwinscreenshot.py" "\$@"
EOF
chmod 755 "$session/bin/screenshot"

# desktop_file NAME PROGRAM KEY=VALUE: lets PROGRAM use what KEY=VALUE names.
desktop_file() {
  printf '[Desktop Entry]\nType=Application\nName=%s\nExec=%s\nNoDisplay=true\n%s\n' "$1" "$2" "$3" \
    >"$session/data/applications/$1.desktop"
}
desktop_file tintwell-kwininput "$input_tool" X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input
desktop_file tintwell-kwinscreenshot "$session/bin/tintwell-kwinscreenshot" \
  X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2
for ((i = 0; i < ${#screenshot_programs[@]}; i++)); do
  desktop_file "tintwell-screenshots-$i" "${screenshot_programs[$i]}" \
    X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2
done

# start NAME command...: runs a service in the background, its output in NAME.log; $started is
# its process id.
started=
start() {
  local name=$1
  shift
  "$@" >"$session/$name.log" 2>&1 </dev/null &
  started=$!
  services+=("$started")
}

# until_ok TRIES command...: runs the command every 20 ms until it succeeds, at most TRIES times,
# and gives up at once when the service started last has ended.
until_ok() {
  local tries=$1
  shift
  local deadline=$((SECONDS + tries / 50 + 10))
  for ((try = 0; try < tries && SECONDS < deadline; try++)); do
    "$@" >/dev/null 2>&1 && return 0
    kill -0 "$started" 2>/dev/null || return 1
    sleep 0.02
  done
  return 1
}

# why NAME WHAT: fails, telling what did not happen and what the service said.
why() {
  echo "with-kde.sh: $2; the end of $1.log:" >&2
  tail -n 20 "$session/$1.log" >&2
  exit 1
}

unset DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET XAUTHORITY QT_QPA_PLATFORM DBUS_SESSION_BUS_ADDRESS \
  XDG_CACHE_HOME XDG_STATE_HOME XDG_DATA_DIRS XDG_CONFIG_DIRS XDG_SESSION_DESKTOP SESSION_MANAGER
export HOME=$session/home XDG_CONFIG_HOME=$session/config XDG_DATA_HOME=$session/data \
  XDG_RUNTIME_DIR=$session/run TMPDIR=$session/tmp
export XDG_CURRENT_DESKTOP=KDE XDG_SESSION_TYPE=wayland KDE_FULL_SESSION=true KDE_SESSION_VERSION=5
export NO_AT_BRIDGE=1

# A session bus of its own, as dbus-run-session starts one, with the session's services to
# activate; it is stopped by its process id like the rest.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$session/run/bus
start dbus dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS"
until_ok 250 [ -S "$session/run/bus" ] || why dbus "the session bus did not start"

# The process ids of the bus's clients that this script did not start.
bus_peers() {
  local name pid
  for name in $(dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListNames |
    sed -n 's/^ *string "\(:[0-9.]*\)"$/\1/p'); do
    pid=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
      org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" 2>/dev/null | sed -n 's/^ *uint32 //p')
    [ -n "$pid" ] && [ "$pid" != $$ ] && [[ " ${services[*]} " != *" $pid "* ]] && echo "$pid"
  done | sort -u
}

has_owner() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    "string:$1" | grep -q 'boolean true'
}

# X display numbers from 40 on, clear of the ones people and Xvfb usually take.
export WAYLAND_DISPLAY=wayland-kde
start kwin "$python" "$here/desktops/kwin-xdisplay.py" 40 "$session/display" "$session/xauthority" \
  "$session/bin/kwin_wayland" --virtual --width 1920 --height 1080 --socket "$WAYLAND_DISPLAY" \
  --xwayland --no-lockscreen --no-global-shortcuts --no-kactivities
until_ok 250 [ -s "$session/display" ] || why kwin "no X display could be reserved for Xwayland"
display_number=$(cat "$session/display")
export DISPLAY=:$display_number XAUTHORITY=$session/xauthority
until_ok 1000 [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] || why kwin "KWin opened no Wayland socket"
until_ok 1000 has_owner org.kde.KWin || why kwin "KWin did not come onto the session bus"
until_ok 1000 xdpyinfo || why kwin "Xwayland did not answer on $DISPLAY"
# Services the bus starts on demand see the session's displays.
dbus-update-activation-environment WAYLAND_DISPLAY DISPLAY XAUTHORITY ||
  fail "cannot give the session bus the session's environment"

# The portal looks for its backends once, when it starts: the backend comes first.
start xdg-desktop-portal-kde env QT_QPA_PLATFORM=wayland "$portal_kde"
until_ok 1000 has_owner org.freedesktop.impl.portal.desktop.kde ||
  why xdg-desktop-portal-kde "the portal's KDE backend did not start"
start xdg-desktop-portal "$portal"
until_ok 1000 has_owner org.freedesktop.portal.Desktop || why xdg-desktop-portal "the portal did not start"

# Ready when the screen can be read, which needs KWin to have found the reader's desktop file.
until_ok 50 "$session/bin/screenshot" "$session/tmp/ready.png" ||
  { "$session/bin/screenshot" "$session/tmp/ready.png" >"$session/screenshot.log" 2>&1
    why screenshot "the screen could not be read through KWin"; }
rm -f "$session/tmp/ready.png"

export TW_DESKTOP=kde TW_SESSION=$session TW_INPUT=$input_tool TW_SCREENSHOT=$session/bin/screenshot \
  TW_SCREEN_SIZE=1920x1080
# The command runs in the background, with this script's input, so that a signal to stop the
# session is handled at once rather than when the command ends.
"$@" <&0 &
command_pid=$!
wait "$command_pid"
status=$?
command_pid=
exit $status
