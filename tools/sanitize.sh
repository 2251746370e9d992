#!/usr/bin/env bash
# Builds Tintwell and its whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ and runs every test there: offscreen tests directly, tests labelled xvfb on a
# private X server, tests labelled wm there under openbox, and on request
# (TINTWELL_SANITIZE_WAYLAND=1) tests labelled wayland each in its own headless sway session. Any sanitizer report fails its test: memory errors and undefined behaviour at
# once, leaks when the test process exits (LeakSanitizer). tools/lsan.supp lists the only leaks
# let through, each inside Qt, fontconfig or X libraries, with its reason.
#
#   tools/sanitize.sh [extra cmake arguments]
#   TINTWELL_TESTS=test_leaksession tools/sanitize.sh   # only the tests whose names match
#
# Prints how long the tests took.
set -uo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
set -e
tintwell_install_packages "${TINTWELL_TEST_PACKAGES[@]}"

build=build-asan
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTINTWELL_SANITIZE=ON -DTINTWELL_WERROR=ON \
  -DTINTWELL_BUILD_TESTS=ON -DTINTWELL_BUILD_BENCHMARKS=OFF "$@" >/dev/null
cmake --build "$build" -j"${TINTWELL_BUILD_JOBS:-$(nproc)}"
set +e

# strict_string_checks stays off: libxkbcommon-x11 reads X atom names with strndup, which is given
# a length and needs no terminating NUL, and that check would report it.
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:check_initialization_order=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp:print_suppressions=0

selection=()
[ -n "${TINTWELL_TESTS:-}" ] && selection=(-R "$TINTWELL_TESTS")

start=$(date +%s)
cd "$build"
# The slowest tests run several times slower under the sanitizers than in the normal build.
ctest -L offscreen "${selection[@]}" --output-on-failure -j"$(nproc)" --timeout 1800
offscreen=$?
xvfb-run -a -s "-screen 0 1920x1080x24" ctest -L xvfb "${selection[@]}" --output-on-failure --timeout 1800
xvfb=$?
xvfb-run -a -s "-screen 0 1920x1080x24" ../tests/with-openbox.sh \
  ctest -L wm "${selection[@]}" --output-on-failure --timeout 1800 --no-tests=ignore
wm=$?
# Qt's Wayland platform keeps libwayland objects for the life of the process that LeakSanitizer
# reports at exit; until they are told apart from ours, the Wayland tests run here only on request.
wayland=0
if [ "${TINTWELL_SANITIZE_WAYLAND:-0}" = 1 ]; then
  ctest -L '^wayland$' "${selection[@]}" --output-on-failure --timeout 1800 --no-tests=ignore
  wayland=$?
else
  echo "Wayland tests not run under the sanitizers (TINTWELL_SANITIZE_WAYLAND=1 runs them)."
fi
echo "Sanitizer test run took $(( $(date +%s) - start )) s."

if [ $offscreen -ne 0 ] || [ $xvfb -ne 0 ] || [ $wm -ne 0 ] || [ $wayland -ne 0 ]; then
  echo "Tests failed under the sanitizers (offscreen: $offscreen, xvfb: $xvfb, window manager: $wm, Wayland: $wayland)" >&2
  exit 1
fi
echo "All tests passed under AddressSanitizer and UndefinedBehaviorSanitizer."
