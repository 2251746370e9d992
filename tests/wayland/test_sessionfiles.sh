#!/bin/bash
# The Wayland session keeps what it writes at the top of /tmp to itself: the wlr backend's picture,
# /tmp/out.png, is neither left behind in the real /tmp nor written to another's file there.
#
#   test_sessionfiles.sh WITH_SWAY
set -u
with_sway=$1
picture=/tmp/out.png
before=absent
[ -e "$picture" ] && before=$(stat -c '%s %Y' "$picture")
folders_before=$(compgen -G "/tmp/tintwell-wayland.*" | sort)

if ! "$with_sway" -- sh -c 'echo session >/tmp/out.png && [ "$(cat /tmp/out.png)" = session ]'; then
  echo "FAIL: the session could not write its own /tmp/out.png"
  exit 1
fi

status=0
after=absent
[ -e "$picture" ] && after=$(stat -c '%s %Y' "$picture")
if [ "$after" != "$before" ]; then
  echo "FAIL: the real $picture was $before before the session and is $after after it"
  status=1
fi
folders_after=$(compgen -G "/tmp/tintwell-wayland.*" | sort)
if [ "$folders_after" != "$folders_before" ]; then
  echo "FAIL: the session left folders in /tmp: $(comm -13 <(echo "$folders_before") <(echo "$folders_after"))"
  status=1
fi
[ $status -ne 0 ] || echo "PASS: nothing of the session is left in /tmp"
exit $status
