#!/usr/bin/env bash
# Builds Tintwell in Release with its benchmarks (build-bench/) and runs every benchmark program:
# the offscreen ones directly, the screen capture under a private X server of 1920x1080 and again
# of 3840x2160 (its case names carry the size). Prints the median of each case beside its goal,
# and for each size the pick's times against the MIT-SHM read of the whole screen, and writes
# the full results as JSON to build-bench/bench-results/. Extra arguments go to every program, e.g.
#   bench/run.sh --benchmark_filter=ShowColors
# Then the pick as a person sees it, from outside the programs (bench/pickprobe.cpp), at both
# sizes, beside Qt's colour dialog, gpick and the MIT-SHM read, with the ratios to their goals.
# TINTWELL_BENCH_REPETITIONS sets the repetitions (default 5), TINTWELL_PICKPROBE_RUNS the
# outside observer's rounds (default 7).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
tintwell_install_packages "${TINTWELL_BENCH_PACKAGES[@]}"

build=build-bench
results=$build/bench-results
repetitions=${TINTWELL_BENCH_REPETITIONS:-5}
offscreen_programs=(bench_refresh bench_palette bench_startup)
xvfb_programs=(bench_capture)
xvfb_sizes=(1920x1080 3840x2160)

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTINTWELL_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j2 --target "${offscreen_programs[@]}" "${xvfb_programs[@]}" \
  tintwell colordialogfloor pickprobe >/dev/null
mkdir -p "$results"

# run <program> <name of its results> [command that runs it...]
run() {
  local program=$1
  local name=$2
  shift 2
  echo "running $name" >&2
  "$@" "$build/bench/$program" \
    --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
    --benchmark_out="$results/$name.json" --benchmark_out_format=json \
    "${program_flags[@]}" "${extra[@]}" >"$results/$name.txt" 2>"$results/$name.log" || {
    echo "$name failed; its messages are in $results/$name.log:" >&2
    tail -n 5 "$results/$name.log" >&2
    exit 1
  }
}

extra=("$@")
reports=()
shuffled_reports=()
program_flags=()
for program in "${offscreen_programs[@]}"; do
  run "$program" "$program"
  reports+=("$results/$program.txt")
done
# The repetitions of the cases run in a random order, so that a reference read and the pick
# compared with it meet the same load on the machine and the X server.
program_flags=(--benchmark_enable_random_interleaving=true)
for program in "${xvfb_programs[@]}"; do
  for size in "${xvfb_sizes[@]}"; do
    run "$program" "$program-$size" xvfb-run -a -s "-screen 0 ${size}x24"
    shuffled_reports+=("$results/$program-$size.txt")
  done
done

# The console reports hold one line per aggregate: name_median, real time, unit, CPU time, unit.
# Those whose cases ran in a random order are sorted by name.
{
  cat "${reports[@]}"
  sort "${shuffled_reports[@]}"
} | awk '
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
    goal["ShowGradientPalette/FileRoundTrip"] = 2000
    goal["ShowGradient"] = 150
    printf "%-62s %12s %12s  %s\n", "case (median of the repetitions)", "real", "CPU", "goal"
  }
  $1 ~ /_median$/ {
    name = $1
    sub(/_median$/, "", name)
    sub(/\/iterations:[0-9]+/, "", name) # a case run a fixed number of times
    real = us($2, $3)
    cpu = us($4, $5)
    median[name] = real
    if (name ~ /^Capture\/[0-9]+x[0-9]+\/PointerMove\/MagnifierPainted\/real_time$/)
      goal[name] = 200
    if (name ~ /^Capture\/[0-9]+x[0-9]+\//) {
      size = name
      sub(/^Capture\//, "", size)
      sub(/\/.*/, "", size)
      if (!(size in seen)) {
        seen[size] = 1
        sizes[++sizeCount] = size
      }
    }
    note = (name in goal) ? sprintf("<= %s %s", shown(goal[name]), real <= goal[name] ? "met" : "MISSED") : ""
    printf "%-62s %12s %12s  %s\n", name, shown(real), shown(cpu), note
  }
  function versus(size, label, name, limit,   reference, ratio) {
    reference = "Capture/" size "/MitShmRead/real_time"
    name = "Capture/" size "/" name "/manual_time"
    if (!(reference in median) || !(name in median) || median[reference] <= 0)
      return
    ratio = median[name] / median[reference]
    printf "%s %-38s %6.2fx the MIT-SHM read  (goal <= %dx: %s)\n", size, label, ratio, limit, ratio <= limit ? "met" : "MISSED"
  }
  END {
    for (i = 1; i <= sizeCount; ++i) {
      versus(sizes[i], "later pick, click to overlay painted:", "ClickToOverlayPainted/LaterPick", 2)
      versus(sizes[i], "first pick, click to overlay painted:", "ClickToOverlayPainted/FirstPick", 4)
    }
  }'

# The pick as a person sees it, timed from outside the programs through the X server: each
# program runs with private settings, temporary and runtime folders, removed afterwards.
private=$(mktemp -d "${TMPDIR:-/tmp}/tintwell-pickprobe.XXXXXX")
trap 'rm -rf "$private"' EXIT
for size in "${xvfb_sizes[@]}"; do
  rm -rf "${private:?}"/*
  mkdir -p "$private/home" "$private/config" "$private/tmp" "$private/runtime"
  chmod 700 "$private/runtime"
  echo "running pickprobe-$size" >&2
  HOME="$private/home" XDG_CONFIG_HOME="$private/config" TMPDIR="$private/tmp" XDG_RUNTIME_DIR="$private/runtime" \
    xvfb-run -a -s "-screen 0 ${size}x24" "$build/bench/pickprobe" --runs "${TINTWELL_PICKPROBE_RUNS:-7}" \
    "$PWD/$build/app/tintwell" "$PWD/$build/bench/colordialogfloor" \
    >"$results/pickprobe-$size.txt" 2>"$results/pickprobe-$size.log" || {
    echo "pickprobe at $size failed; its messages are in $results/pickprobe-$size.log:" >&2
    tail -n 5 "$results/pickprobe-$size.log" >&2
    exit 1
  }
  cat "$results/pickprobe-$size.txt"
done
echo "JSON results and console reports: $results/"
