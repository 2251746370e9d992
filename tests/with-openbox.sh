#!/bin/sh
# Runs a command on the X server named by DISPLAY with the openbox window manager running, as on
# a person's desktop: it places, stacks and focuses windows, and refuses what it refuses.
# The window manager is started before the command and ended after it.
if ! command -v openbox >/dev/null 2>&1; then
  echo "openbox is needed for the tests that run under a window manager" >&2
  exit 1
fi
dir=$(mktemp -d "${TMPDIR:-/tmp}/tintwell-wm.XXXXXX") || exit 1
openbox --sm-disable --config-file /etc/xdg/openbox/rc.xml >"$dir/openbox.log" 2>&1 &
wm=$!
# The window manager announces itself on the root window once it manages the screen.
up=no
for _ in $(seq 1 100); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    up=yes
    break
  fi
  sleep 0.05
done
if [ "$up" != yes ]; then
  echo "openbox did not start:" >&2
  cat "$dir/openbox.log" >&2
  kill "$wm" 2>/dev/null
  rm -rf "$dir"
  exit 1
fi
"$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
rm -rf "$dir"
exit $status
