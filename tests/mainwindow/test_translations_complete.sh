#!/usr/bin/env bash
# Every text that goes through translation in the sources has a finished translation in every
# .ts, and no .ts keeps texts the sources no longer have: lupdate is run over the sources into a
# copy of each .ts, as a person adding a text would run it, and the copy must gain nothing.
# Usage: test_translations_complete.sh LUPDATE LRELEASE TS_FILE... -- SOURCE...
set -u
lupdate=$1; lrelease=$2; shift 2
ts_files=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do ts_files+=("$1"); shift; done
shift
failures=0
work=$(mktemp -d "${TMPDIR:-/tmp}/tintwell-ts.XXXXXX")
for ts in "${ts_files[@]}"; do
  copy="$work/$(basename "$ts")"
  cp "$ts" "$copy"
  out=$("$lupdate" -no-obsolete -locations none "$@" -ts "$copy" 2>&1) || { echo "FAIL: lupdate: $out"; failures=$((failures + 1)); continue; }
  if grep -q 'type="unfinished"\|type="vanished"\|type="obsolete"' "$copy"; then
    echo "FAIL: $(basename "$ts") lacks translations of:"
    grep -B2 'type="unfinished"' "$copy" | grep '<source>' | sed 's/^ */  /'
    failures=$((failures + 1))
  fi
  if ! diff -q "$ts" "$copy" >/dev/null; then
    echo "FAIL: lupdate changes $(basename "$ts"); run the update_translations target:"
    diff "$ts" "$copy" | head -20
    failures=$((failures + 1))
  fi
  out=$("$lrelease" "$ts" -qm "$work/out.qm" 2>&1)
  grep -q " 0 unfinished" <<<"$out" || { echo "FAIL: lrelease: $out"; failures=$((failures + 1)); }
done
rm -rf "$work"
[ $failures -eq 0 ] && echo "PASS: every text is translated" || exit 1
