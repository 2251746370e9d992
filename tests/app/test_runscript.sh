#!/usr/bin/env bash
# The README's command to try Tintwell, ./run.sh, as a person runs it on a machine without a
# display: it builds, starts Tintwell on a private X server, and prints where the screenshot of its
# window is, saying nothing else on its way (no complaint from the tools it uses). The window it
# shows, in Chinese and with LANGUAGE=en in English, is pixel for pixel the README's screenshot.
set -u
source=$1
out=$(mktemp "${TMPDIR:-/tmp}/tintwell-run-out.XXXXXX")
err=$(mktemp "${TMPDIR:-/tmp}/tintwell-run-err.XXXXXX")
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run_script LANGUAGE SCREENSHOT: runs ./run.sh in that language and compares its screenshot with
# the README's.
run_script() {
  local language=$1 expected=$2 status shot dims differing
  rm -f "$source/tintwell-screenshot.png"
  env -u DISPLAY -u WAYLAND_DISPLAY LANGUAGE="$language" "$source/run.sh" >"$out" 2>"$err"
  status=$?
  [ $status -eq 0 ] || fail "run.sh ($language) exited $status"
  shot=$(tail -n 1 "$out")
  [ "$shot" = "$source/tintwell-screenshot.png" ] || fail "run.sh's last line is not the screenshot's path: $shot"
  # What the build prints goes to standard output; standard error stays empty on success.
  if [ -s "$err" ]; then
    fail "run.sh ($language) wrote to standard error:"
    sed 's/^/  /' "$err"
  fi
  [ -f "$shot" ] || { fail "no screenshot at $shot"; return; }
  differing=$(/usr/bin/python3 - "$shot" "$expected" <<'PY'
import sys
from PIL import Image, ImageChops
shot, expected = (Image.open(p).convert("RGB") for p in sys.argv[1:3])
if shot.size != expected.size:
    print("a %dx%d window, where the README shows %dx%d" % (*shot.size, *expected.size))
else:
    mask = ImageChops.difference(shot, expected).convert("L").point(lambda v: 255 if v else 0)
    count = mask.histogram()[255]
    if count:
        print("%d pixels in %s" % (count, mask.getbbox(),))
PY
)
  [ -z "$differing" ] || fail "the window ($language) differs from $expected: $differing"
}
run_script zh_CN "$source/docs/screenshot.png"
run_script en "$source/docs/screenshot-english.png"
rm -f "$out" "$err"
[ $failures -eq 0 ] && echo "PASS: run.sh" || exit 1
