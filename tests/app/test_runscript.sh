#!/usr/bin/env bash
# The README's command to try Tintwell, ./run.sh, as a person runs it on a machine without a
# display: it builds, starts Tintwell on a private X server, and prints where the screenshot of its
# window is, saying nothing else on its way (no complaint from the tools it uses).
set -u
source=$1
out=$(mktemp "${TMPDIR:-/tmp}/tintwell-run-out.XXXXXX")
err=$(mktemp "${TMPDIR:-/tmp}/tintwell-run-err.XXXXXX")
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

rm -f "$source/tintwell-screenshot.png"
env -u DISPLAY -u WAYLAND_DISPLAY "$source/run.sh" >"$out" 2>"$err"
status=$?
[ $status -eq 0 ] || fail "run.sh exited $status"
shot=$(tail -n 1 "$out")
[ "$shot" = "$source/tintwell-screenshot.png" ] || fail "run.sh's last line is not the screenshot's path: $shot"
if [ -f "$shot" ]; then
  dims=$(python3 -c "import struct,sys; d=open(sys.argv[1],'rb').read(24); print('%dx%d' % struct.unpack('>II', d[16:24]))" "$shot")
  [ "$dims" = 617x353 ] || fail "the screenshot is $dims, not the window's 617x353"
else
  fail "no screenshot at $shot"
fi
# What the build prints goes to standard output; standard error stays empty on success.
if [ -s "$err" ]; then
  fail "run.sh wrote to standard error:"
  sed 's/^/  /' "$err"
fi
rm -f "$out" "$err"
[ $failures -eq 0 ] && echo "PASS: run.sh" || exit 1
