#!/bin/sh
# Runs a command on the X server named by DISPLAY with a compositing manager running (picom,
# drawing through XRender, as on a desktop without a GPU), as many people's desktops have one:
# windows are then drawn by the compositor from pictures of their own, not straight to the
# screen. TINTWELL_COMPOSITED=1 tells the command so. The compositor is started before the
# command and ended after it.
if ! command -v picom >/dev/null 2>&1; then
  echo "picom is needed for the tests that run under a compositing manager" >&2
  exit 1
fi
dir=$(mktemp -d "${TMPDIR:-/tmp}/tintwell-compositor.XXXXXX") || exit 1
# No configuration file, no shadows or fading: every window is drawn as it is, at once.
picom --config /dev/null --backend xrender --no-fading-openclose \
  >"$dir/picom.log" 2>&1 &
compositor=$!
# The command waits for the compositor to take the screen (it owns _NET_WM_CM_S0 then).
TINTWELL_COMPOSITED=1 "$@"
status=$?
kill "$compositor" 2>/dev/null
wait "$compositor" 2>/dev/null
if [ $status -ne 0 ]; then
  echo "picom's messages:" >&2
  cat "$dir/picom.log" >&2
fi
rm -rf "$dir"
exit $status
