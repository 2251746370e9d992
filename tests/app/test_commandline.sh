#!/usr/bin/env bash
# tintwell --help and --version answer without a display; anything else is refused.
set -u
app=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb # would fail at once if a window were tried

out=$(timeout 20 "$app" --help 2>&1); rc=$?
[ $rc -eq 0 ] || fail "--help exited $rc"
grep -q -- "--version" <<<"$out" || fail "--help does not list --version: $out"
grep -q "colour picker" <<<"$out" || fail "--help does not say what Tintwell is"

out=$(timeout 20 "$app" --version 2>&1); rc=$?
[ $rc -eq 0 ] || fail "--version exited $rc"
grep -Eq '^tintwell [0-9]+\.[0-9]+\.[0-9]+$' <<<"$out" || fail "--version printed: $out"

for args in "--bogus" "somefile.png" "-x" "--help=3"; do
  out=$(timeout 20 "$app" $args 2>&1); rc=$?
  [ $rc -eq 2 ] || fail "'$args' exited $rc, expected 2"
  grep -q "tintwell:" <<<"$out" || fail "'$args' gave no clear message: $out"
  grep -q "Try 'tintwell --help'" <<<"$out" || fail "'$args' does not point at --help"
done

# Qt's own options pass through to Qt; --version still answers first.
out=$(timeout 20 "$app" -platform offscreen --version 2>&1); rc=$?
[ $rc -eq 0 ] || fail "-platform offscreen --version exited $rc: $out"

# Without arguments the window opens (offscreen here) and the program keeps running.
QT_QPA_PLATFORM=offscreen timeout 3 "$app"; rc=$?
[ $rc -eq 124 ] || fail "without arguments the program ended with $rc instead of running"

[ $failures -eq 0 ] && echo "PASS: command line" || exit 1
