#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer on the
# targets and everything they use) in build-fuzz/, then runs each for a while on its corpus,
# build-fuzz/corpus/<target>/, which starts from the seeds in fuzz/seeds/<target>/ and keeps what
# each run adds. A crash, a hang of more than 10 s, a leak or a sanitizer report fails the run; the
# input that caused it is kept in build-fuzz/artifacts/<target>/.
#
#   fuzz/run.sh [-t SECONDS] [-j JOBS] [TARGET...]
#
#   -t SECONDS  how long each target runs (default 600)
#   -j JOBS     how many targets run at once (default 1)
#   TARGET      fuzz_hextext, fuzz_rgbtext, fuzz_leadingnumber, fuzz_setcolors, fuzz_slotvalue
#               (default: all)
#
# Prints, for each target, its executions and its coverage (libFuzzer's "cov:" figure, the
# number of code edges reached); the full output of each run is in build-fuzz/logs/<target>.log.
set -uo pipefail
cd "$(dirname "$0")/.."

all_targets=(fuzz_hextext fuzz_rgbtext fuzz_leadingnumber fuzz_setcolors fuzz_slotvalue)
seconds=600
jobs=1
while getopts "t:j:h" option; do
  case $option in
    t) seconds=$OPTARG ;;
    j) jobs=$OPTARG ;;
    *) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")
for target in "${targets[@]}"; do
  if [[ ! " ${all_targets[*]} " =~ " $target " ]]; then
    echo "Unknown fuzz target: $target (known: ${all_targets[*]})" >&2
    exit 2
  fi
done

# clang with its sanitizer and libFuzzer runtimes, beside what the build itself needs.
source tools/packages.sh
tintwell_install_packages "${TINTWELL_RUN_PACKAGES[@]}" clang-14 libclang-rt-14-dev || exit 1
compiler=$(command -v clang++-14 || command -v clang++) || {
  echo "The fuzz targets need clang++ (Debian: apt-get install clang-14 libclang-rt-14-dev)" >&2
  exit 1
}

build=build-fuzz
set -e
# The C sources (the generated Wayland protocol code) take the same instrumentation: clang for both.
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_C_COMPILER="${compiler%++*}${compiler##*++}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTINTWELL_FUZZ=ON -DTINTWELL_BUILD_TESTS=OFF -DTINTWELL_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"${TINTWELL_BUILD_JOBS:-2}" --target "${targets[@]}"
set +e

export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=detect_leaks=1
# The fuzz target that drives the main window reaches Qt's fonts; the leaks let through are
# listed, with their reasons, in tools/lsan.supp.
export LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp:print_suppressions=0
export QT_QPA_PLATFORM=offscreen

run_target() {
  local target=$1
  local corpus=$build/corpus/$target
  local artifacts=$build/artifacts/$target
  mkdir -p "$corpus" "$artifacts" "$build/logs"
  cp -n fuzz/seeds/"$target"/* "$corpus"/ 2>/dev/null
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$corpus" >"$build/logs/$target.log" 2>&1
  echo $? >"$build/logs/$target.status"
}

running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
  echo "Running $target for $seconds s"
  run_target "$target" &
  running=$((running + 1))
done
wait

failed=0
printf '\n%-20s %-8s %14s %8s\n' target result executions cov
for target in "${targets[@]}"; do
  log=$build/logs/$target.log
  status=$(cat "$build/logs/$target.status")
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
  result=passed
  if [ "$status" -ne 0 ]; then
    result=FAILED
    failed=1
  fi
  printf '%-20s %-8s %14s %8s\n' "$target" "$result" "${executions:-?}" "${coverage:-?}"
done
if [ $failed -ne 0 ]; then
  echo "A fuzz target failed: see build-fuzz/logs/ and the inputs in build-fuzz/artifacts/" >&2
  exit 1
fi
