#!/usr/bin/env bash
# Installs what Tintwell needs (Debian 12), builds it and starts it.
# Without a display it starts Tintwell on a private Xvfb, saves a screenshot of its window and
# prints the PNG's path.
set -euo pipefail
cd "$(dirname "$0")"
source tools/packages.sh
tintwell_install_packages "${TINTWELL_RUN_PACKAGES[@]}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTINTWELL_BUILD_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  # KWin reads the screen only for a program whose desktop entry, found by its absolute path,
  # names KWin's screenshot interface: on KDE Plasma this build's entry is registered for the user.
  if [[ ":${XDG_CURRENT_DESKTOP:-}:" == *:KDE:* ]]; then
    applications=${XDG_DATA_HOME:-$HOME/.local/share}/applications
    mkdir -p "$applications"
    cp build/app/org.example.Tintwell.desktop "$applications/"
    echo "Registered $applications/org.example.Tintwell.desktop, so that KWin lets Tintwell read the screen"
  fi
  exec build/app/tintwell "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tintwell-run.XXXXXX")
xvfb_pid=""
app_pid=""
cleanup() {
  local pid
  for pid in "$app_pid" "$xvfb_pid"; do
    if [ -n "$pid" ]; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP
# The folder goes on exit, so a failure shows the log it points at.
fail_with_log() {
  echo "$1" >&2
  [ -s "$2" ] && sed 's/^/  /' "$2" >&2
  exit 1
}

# Only clients holding this run's cookie may connect to the private X server. The entry is not
# tied to a display number or host, since Xvfb picks the number itself.
export XAUTHORITY="$work/Xauthority"
# The file exists before xauth writes it, so that xauth does not say it did not.
(umask 077 && : >"$XAUTHORITY")
cookie_name_hex=$(printf MIT-MAGIC-COOKIE-1 | od -An -tx1 | tr -d ' \n')
echo "ffff 0000  0000  0012 $cookie_name_hex 0010 $(mcookie)" | xauth -q -f "$XAUTHORITY" nmerge -

# Xvfb picks a free display number and writes it to the file.
Xvfb -displayfd 3 -auth "$XAUTHORITY" -screen 0 1920x1080x24 -nolisten tcp \
  3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 300); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
display_number=$(head -n 1 "$work/display" 2>/dev/null || true)
if [ -z "$display_number" ]; then
  fail_with_log "Xvfb did not start:" "$work/xvfb.log"
fi
export DISPLAY=":$display_number"

QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work" build/app/tintwell >"$work/tintwell.log" 2>&1 &
app_pid=$!

window=""
for _ in $(seq 1 300); do
  window=$(xwininfo -root -tree 2>/dev/null | awk '/"Tintwell/ && / 617x353/ {print $1; exit}')
  [ -n "$window" ] && break
  if ! kill -0 "$app_pid" 2>/dev/null; then
    fail_with_log "Tintwell exited early:" "$work/tintwell.log"
  fi
  sleep 0.1
done
if [ -z "$window" ]; then
  fail_with_log "Tintwell's window did not appear:" "$work/tintwell.log"
fi
sleep 0.5 # let the first paint land
shot="$PWD/tintwell-screenshot.png"
import -display "$DISPLAY" -window "$window" "$shot"
echo "Tintwell started on a private X server (no DISPLAY was set). Screenshot of its window:"
echo "$shot"
