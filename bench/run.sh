#!/usr/bin/env bash
# Builds Tintwell in Release with its benchmarks (build-bench/) and runs every benchmark program:
# the offscreen ones directly, the screen capture under a private X server of 1920x1080. Prints
# the median of each case beside its goal and writes the full results as JSON to
# build-bench/bench-results/. Extra arguments go to every program, e.g.
#   bench/run.sh --benchmark_filter=ShowColors
# TINTWELL_BENCH_REPETITIONS sets the repetitions (default 5).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
tintwell_install_packages "${TINTWELL_TEST_PACKAGES[@]}"

build=build-bench
results=$build/bench-results
repetitions=${TINTWELL_BENCH_REPETITIONS:-5}
offscreen_programs=(bench_refresh bench_palette bench_startup)
xvfb_programs=(bench_capture)

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTINTWELL_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j2 --target "${offscreen_programs[@]}" "${xvfb_programs[@]}" >/dev/null
mkdir -p "$results"

run() {
  local program=$1
  shift
  echo "running $program" >&2
  "$@" "$build/bench/$program" \
    --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
    --benchmark_out="$results/$program.json" --benchmark_out_format=json \
    "${extra[@]}" >"$results/$program.txt" 2>"$results/$program.log" || {
    echo "$program failed; its messages are in $results/$program.log:" >&2
    tail -n 5 "$results/$program.log" >&2
    exit 1
  }
}

extra=("$@")
for program in "${offscreen_programs[@]}"; do
  run "$program"
done
for program in "${xvfb_programs[@]}"; do
  run "$program" xvfb-run -a -s "-screen 0 1920x1080x24"
done

# The console reports hold one line per aggregate: name_median, real time, unit, CPU time, unit.
for program in "${offscreen_programs[@]}" "${xvfb_programs[@]}"; do
  cat "$results/$program.txt"
done | awk '
  function us(value, unit) {
    if (unit == "ns") return value / 1000
    if (unit == "ms") return value * 1000
    if (unit == "s") return value * 1000000
    return value
  }
  function shown(v) { return v >= 1000 ? sprintf("%.2f ms", v / 1000) : sprintf("%.1f us", v) }
  BEGIN {
    goal["ShowColors/GridRedraw/CellChange"] = 100
    goal["ShowColors/GridRedraw/SameCell"] = 100
    goal["ShowColors/NoRedraw/BarsStand"] = 25
    goal["scColor_Change/BarStep"] = 100
    goal["pcMain_MouseMove/CellChange"] = 100
    goal["Capture/PointerMove/real_time"] = 100
    goal["ShowGradientPalette/FileRoundTrip"] = 2000
    goal["ShowGradient"] = 150
    printf "%-52s %12s %12s  %s\n", "case (median of the repetitions)", "real", "CPU", "goal"
  }
  $1 ~ /_median$/ {
    name = $1
    sub(/_median$/, "", name)
    real = us($2, $3)
    cpu = us($4, $5)
    median[name] = real
    note = (name in goal) ? sprintf("<= %s %s", shown(goal[name]), real <= goal[name] ? "met" : "MISSED") : ""
    printf "%-52s %12s %12s  %s\n", name, shown(real), shown(cpu), note
  }
  END {
    grab = "Capture/BareGrab/real_time"
    shownOverlay = "Capture/StartScreenPick/ToOverlayShown/real_time"
    if ((grab in median) && (shownOverlay in median) && median[grab] > 0) {
      ratio = median[shownOverlay] / median[grab]
      printf "capture to overlay shown / bare grab: %.2fx (goal <= 1.5x: %s)\n", ratio, ratio <= 1.5 ? "met" : "MISSED"
    }
    first = "Capture/StartScreenPick/ToOverlayShown/FirstPick/real_time"
    if ((grab in median) && (first in median) && median[grab] > 0)
      printf "first pick (overlay window made anew) / bare grab: %.2fx\n", median[first] / median[grab]
  }'
echo "JSON results and console reports: $results/"
