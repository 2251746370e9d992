#!/usr/bin/env bash
# Installs what the tests need (Debian 12), builds Tintwell with its tests and benchmarks, and runs
# every test: offscreen tests directly, tests labelled xvfb on a private X server, tests labelled wm
# on a private X server with the openbox window manager, tests labelled wayland, each in a
# private headless sway session of its own that the test starts (tests/with-sway.sh), and tests
# labelled gnome and kde in headless GNOME Shell and KWin sessions (tests/with-gnome.sh,
# tests/with-kde.sh); and checks
# that the C++ files are laid out as .clang-format says (tools/check-format.sh).
set -uo pipefail
cd "$(dirname "$0")"
source tools/packages.sh
set -e
tintwell_install_packages "${TINTWELL_TEST_PACKAGES[@]}"

cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTINTWELL_BUILD_TESTS=ON -DTINTWELL_WERROR=ON \
  -DTINTWELL_BUILD_BENCHMARKS=ON "$@" >/dev/null
cmake --build build-test -j"$(nproc)"
set +e

cd build-test
ctest -L offscreen --output-on-failure -j"$(nproc)" --timeout 300
offscreen=$?
xvfb-run -a -s "-screen 0 1920x1080x24" ctest -L xvfb --output-on-failure --timeout 300
xvfb=$?
xvfb-run -a -s "-screen 0 1920x1080x24" ../tests/with-openbox.sh ctest -L wm --output-on-failure --timeout 300
wm=$?
ctest -L '^wayland$' --output-on-failure --timeout 300
wayland=$?
# The desktops most people run, each in a private headless session of the real shell. The
# headless GNOME Shell 43 now and then stops answering (it spins, in about one session of ten):
# a session whose cases failed is started once more, saying so, and the run fails only when the
# second session fails too. Each session takes well under a minute; one that hangs is ended
# after four.
desktop_tests() {
  local label=$1 status
  ctest -L "^$label\$" --output-on-failure --timeout 240
  status=$?
  if [ "$status" -ne 0 ]; then
    echo "The $label cases failed (above); their session is started once more."
    ctest -L "^$label\$" --output-on-failure --timeout 240
    status=$?
  fi
  return "$status"
}
desktop_tests gnome
gnome=$?
desktop_tests kde
kde=$?
../tools/check-format.sh
layout=$?

if [ $offscreen -ne 0 ] || [ $xvfb -ne 0 ] || [ $wm -ne 0 ] || [ $wayland -ne 0 ] || [ $gnome -ne 0 ] ||
  [ $kde -ne 0 ] || [ $layout -ne 0 ]; then
  echo "Tests failed (offscreen: $offscreen, xvfb: $xvfb, window manager: $wm, Wayland: $wayland," \
    "GNOME: $gnome, KDE: $kde, layout: $layout)" >&2
  exit 1
fi
echo "All tests passed."

# CI also runs the whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer.
if [ "${TINTWELL_WITH_SANITIZERS:-0}" = 1 ]; then
  cd ..
  tools/sanitize.sh || { echo "Sanitizer run failed" >&2; exit 1; }
fi
