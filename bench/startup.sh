#!/usr/bin/env bash
# Start-up of Tintwell beside its floor, a Qt program of ours that opens only Qt's colour dialog,
# on a private X server of 1920x1080: the time from the start of the process to its window mapped
# and to its first painting done, its peak and steady resident memory after 2 s idle, and the
# processor time it uses while idle over 3 s (0 ticks expected). Median of 5 runs after a
# warm-up round; the programs take turns. Results also go to build-bench/bench-results/startup.json.
# Each program runs with private settings, temporary and runtime folders, removed afterwards.
# The probe keeps a client of its own on the X server, so that the server does not reset between
# programs (pass --let-server-reset through TINTWELL_STARTUP_ARGS to let it).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
tintwell_install_packages "${TINTWELL_BENCH_PACKAGES[@]}"

build=build-bench
results=$build/bench-results
runs=${TINTWELL_STARTUP_RUNS:-5}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTINTWELL_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j2 --target tintwell colordialogfloor startupprobe >/dev/null
mkdir -p "$results"

private=$(mktemp -d "${TMPDIR:-/tmp}/tintwell-startup.XXXXXX")
trap 'rm -rf "$private"' EXIT
mkdir -p "$private/config" "$private/tmp" "$private/runtime"
chmod 700 "$private/runtime"

XDG_CONFIG_HOME="$private/config" TMPDIR="$private/tmp" XDG_RUNTIME_DIR="$private/runtime" \
  xvfb-run -a -s "-screen 0 1920x1080x24" \
  "$build/bench/startupprobe" --runs "$runs" --warmup 1 --idle-ms 2000 --cpu-ms 3000 ${TINTWELL_STARTUP_ARGS:-} \
  --floor colordialogfloor --json "$results/startup.json" \
  tintwell="$PWD/$build/app/tintwell" colordialogfloor="$PWD/$build/bench/colordialogfloor"
