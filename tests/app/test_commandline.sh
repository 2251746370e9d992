#!/usr/bin/env bash
# tintwell --help and --version answer without a display; anything else is refused; --pick without a
# display fails as a capture does.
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
grep -q -- "--pick" <<<"$out" || fail "--help does not document --pick: $out"
grep -q -- "--history" <<<"$out" || fail "--help does not document --history: $out"
joined=$(tr -s ' \n' ' ' <<<"$out")
for form in "hex (#rrggbb)" "HEX (#RRGGBB, the default)" "rgb (rgb(r, g, b))" "hsl (hsl(h, s%, l%))" \
            "decimal (red + 256" "channels (r,g,b)"; do
  grep -qF -- "$form" <<<"$joined" || fail "--help does not give the format $form"
done
grep -q "depth" <<<"$out" || fail "--help does not say the depth options do not apply to --pick"
LANG=en_US.UTF-8 timeout 20 "$app" --help | grep -q -- "--pick" || fail "the English --help does not document --pick"

out=$(timeout 20 "$app" --version 2>&1); rc=$?
[ $rc -eq 0 ] || fail "--version exited $rc"
grep -Eq '^tintwell [0-9]+\.[0-9]+\.[0-9]+$' <<<"$out" || fail "--version printed: $out"

for args in "--bogus" "somefile.png" "-x" "--help=3"; do
  out=$(timeout 20 "$app" $args 2>&1); rc=$?
  [ $rc -eq 2 ] || fail "'$args' exited $rc, expected 2"
  grep -q "tintwell:" <<<"$out" || fail "'$args' gave no clear message: $out"
  grep -q "Try 'tintwell --help'" <<<"$out" || fail "'$args' does not point at --help"
done

# The pick's usage errors are refused as the others are: a clear line, status 2, nothing printed.
refused() { # description, word the message must hold, then the arguments
  local what=$1 word=$2
  shift 2
  local out err rc
  out=$(timeout 20 "$app" "$@" 2>"$errfile"); rc=$?
  err=$(cat "$errfile")
  [ $rc -eq 2 ] || fail "$what: exited $rc, expected 2 ($err)"
  grep -q "^tintwell: " <<<"$err" || fail "$what: no clear message: $err"
  grep -qF -- "$word" <<<"$err" || fail "$what: the message does not name $word: $err"
  grep -q "Try 'tintwell --help'" <<<"$err" || fail "$what: does not point at --help"
  [ -z "$out" ] || fail "$what: wrote to standard output: $out"
}
errfile=$(mktemp "${TMPDIR:-/tmp}/tintwell-stderr.XXXXXX")
refused "unknown format" "'Hex'" --pick --format Hex
refused "the formats listed" "hex, HEX, rgb, hsl, decimal, channels" --pick --format=rgba
refused "empty format" "''" --pick --format ""
refused "--format without a value" "format" --pick --format
refused "--format without --pick" "--pick" --format hex
refused "--pick with a file" "picture.png" --pick picture.png
refused "--history, unknown format" "'Hex'" --history --format Hex
refused "--history, the formats listed" "hex, HEX, rgb, hsl, decimal, channels" --history --format=rgba
refused "--pick with --history" "--history" --pick --history
rm -f "$errfile"

# --history reads the store alone, with no display: the colours last picked, newest first, in any
# of the pick's formats; an empty or missing history prints nothing.
errfile=$(mktemp "${TMPDIR:-/tmp}/tintwell-stderr.XXXXXX")
store_folder="$XDG_CONFIG_HOME/Tintwell"
history_prints() { # description, expected output, then the arguments
  local what=$1 expected=$2
  shift 2
  local out rc
  out=$(timeout 20 "$app" --history "$@" 2>"$errfile"); rc=$?
  [ $rc -eq 0 ] || fail "--history $what: exited $rc ($(cat "$errfile"))"
  [ "$out" = "$expected" ] || fail "--history $what: printed '$out', expected '$expected'"
  [ ! -s "$errfile" ] || fail "--history $what: wrote to standard error: $(cat "$errfile")"
}
rm -rf "$store_folder"
history_prints "without a store" ""
mkdir -p "$store_folder"
printf '[Slots]\nColor0=5\n' >"$store_folder/Tintwell.ini"
history_prints "of a store without a history" ""
# A damaged value and a repeat are left out.
printf '[Slots]\nColor0=5\n\n[History]\nColor0=10842677\nColor1=nonsense\nColor2=255\nColor3=10842677\nColor4=0\n' \
  >"$store_folder/Tintwell.ini"
history_prints "in the default format" $'#3572A5\n#FF0000\n#000000'
history_prints "--format hex" $'#3572a5\n#ff0000\n#000000' --format hex
history_prints "--format HEX" $'#3572A5\n#FF0000\n#000000' --format HEX
history_prints "--format=rgb" $'rgb(53, 114, 165)\nrgb(255, 0, 0)\nrgb(0, 0, 0)' --format=rgb
history_prints "--format hsl" $'hsl(207, 51%, 43%)\nhsl(0, 100%, 50%)\nhsl(0, 0%, 0%)' --format hsl
history_prints "--format decimal" $'10842677\n255\n0' --format decimal
history_prints "--format channels" $'53,114,165\n255,0,0\n0,0,0' --format channels
history_prints "with Qt's options" $'#3572A5\n#FF0000\n#000000' -platform offscreen
out=$(timeout 20 "$app" --history 2>"$errfile" >/dev/full); rc=$?
[ $rc -eq 2 ] || fail "--history to a full device: exited $rc, expected 2"
grep -q "^tintwell: cannot write" "$errfile" || fail "--history to a full device: $(cat "$errfile")"
out=$(timeout 20 "$app" --history 2>"$errfile" >&-); rc=$?
[ $rc -eq 2 ] || fail "--history to a closed output: exited $rc, expected 2"
grep -q "^tintwell: .*closed" "$errfile" || fail "--history to a closed output: $(cat "$errfile")"
# A store that exists and cannot be read is an error, not an empty history.
rm -f "$store_folder/Tintwell.ini"
mkdir "$store_folder/Tintwell.ini"
out=$(timeout 20 "$app" --history 2>"$errfile"); rc=$?
[ $rc -eq 2 ] || fail "--history of an unreadable store: exited $rc, expected 2"
grep -qF "tintwell: cannot read the recent colours: $store_folder/Tintwell.ini" "$errfile" ||
  fail "--history of an unreadable store: $(cat "$errfile")"
[ -z "$out" ] || fail "--history of an unreadable store: printed $out"
rm -rf "$store_folder" "$errfile"

# Qt's own options pass through to Qt; --version still answers first.
out=$(timeout 20 "$app" -platform offscreen --version 2>&1); rc=$?
[ $rc -eq 0 ] || fail "-platform offscreen --version exited $rc: $out"

# Without arguments the window opens (offscreen here) and the program keeps running.
QT_QPA_PLATFORM=offscreen timeout 3 "$app"; rc=$?
[ $rc -eq 124 ] || fail "without arguments the program ended with $rc instead of running"

# Without a window system to open on, one line on standard error says what is missing and how to
# run Tintwell, and the program exits with 1: no abort, no core, no Qt plugin advice.
no_display() { # description, word the line must hold, then the command
  local what=$1 word=$2
  shift 2
  local out err rc
  out=$(timeout 20 "$@" 2>"$errfile"); rc=$?
  err=$(cat "$errfile")
  [ $rc -eq 1 ] || fail "$what: exited $rc, expected 1 ($err)"
  [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "$what: not one line: $err"
  grep -q "^tintwell: " <<<"$err" || fail "$what: the line does not start with 'tintwell: ': $err"
  grep -qiF -- "$word" <<<"$err" || fail "$what: the line does not name $word: $err"
  grep -q "xvfb-run\|unset it" <<<"$err" || fail "$what: the line does not say how to run it: $err"
  grep -qi "reinstall" <<<"$err" && fail "$what: Qt's plugin advice: $err"
  [ -z "$out" ] || fail "$what: wrote to standard output: $out"
}
errfile=$(mktemp "${TMPDIR:-/tmp}/tintwell-stderr.XXXXXX")
free_display=":$((RANDOM % 1000 + 3000))"
while [ -e "/tmp/.X11-unix/X${free_display#:}" ]; do free_display=":$((${free_display#:} + 1))"; done
no_display "no DISPLAY, default platform" DISPLAY env -u QT_QPA_PLATFORM "$app"
no_display "unreachable DISPLAY, default platform" "$free_display" \
  env -u QT_QPA_PLATFORM DISPLAY="$free_display" "$app"
no_display "no DISPLAY, xcb" DISPLAY "$app"
no_display "unreachable DISPLAY, xcb" "$free_display" env DISPLAY="$free_display" "$app"
no_display "-display to nowhere" "$free_display" "$app" -display "$free_display"
no_display "unknown QT_QPA_PLATFORM" nosuchsystem env QT_QPA_PLATFORM=nosuchsystem "$app"
no_display "unknown -platform" nosuchsystem env QT_QPA_PLATFORM=offscreen "$app" -platform nosuchsystem
no_display "a list of which none can be used" nosuchsystem env "QT_QPA_PLATFORM=nosuchsystem;xcb" "$app"
no_display "wayland without WAYLAND_DISPLAY" wayland env QT_QPA_PLATFORM=wayland "$app"
# A Wayland display that is named but not there is found out by Qt itself, which then gives up.
no_display "wayland display that is not there" wayland \
  env QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=tintwell-nowhere-0 XDG_RUNTIME_DIR="${TMPDIR:-/tmp}" "$app"
# For a script, a pick without a screen to read is a failed capture: status 2, and no colour.
pick_no_display() { # description, then the command
  local what=$1
  shift
  local out err rc
  out=$(timeout 20 "$@" 2>"$errfile"); rc=$?
  err=$(cat "$errfile")
  [ $rc -eq 2 ] || fail "--pick, $what: exited $rc, expected 2 ($err)"
  [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "--pick, $what: not one line: $err"
  grep -q "^tintwell: " <<<"$err" || fail "--pick, $what: the line does not start with 'tintwell: ': $err"
  [ -z "$out" ] || fail "--pick, $what: wrote to standard output: $out"
}
pick_no_display "no DISPLAY" env -u QT_QPA_PLATFORM "$app" --pick
pick_no_display "unreachable DISPLAY" env DISPLAY="$free_display" "$app" --pick --format hex
pick_no_display "wayland display that is not there" \
  env QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=tintwell-nowhere-0 XDG_RUNTIME_DIR="${TMPDIR:-/tmp}" "$app" --pick
# A platform that shows no screen has nothing to pick from: refused at once, not a pick that never ends.
pick_no_display "offscreen platform" env QT_QPA_PLATFORM=offscreen "$app" --pick
pick_no_display "-platform offscreen" env -u QT_QPA_PLATFORM "$app" -platform offscreen --pick --format rgb
pick_no_display "minimal platform" env QT_QPA_PLATFORM=minimal "$app" --pick
grep -q "nothing can be picked on the minimal platform" "$errfile" || fail "--pick, minimal: $(cat "$errfile")"
rm -f "$errfile"
# One usable entry of a list is enough.
QT_QPA_PLATFORM="nosuchsystem;offscreen" timeout 3 "$app"; rc=$?
[ $rc -eq 124 ] || fail "with 'nosuchsystem;offscreen' the program ended with $rc instead of running"

[ $failures -eq 0 ] && echo "PASS: command line" || exit 1
