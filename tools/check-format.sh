#!/usr/bin/env bash
# Checks that every C++ file of the repository is laid out as .clang-format says, and names the
# ones that are not. tools/check-format.sh --fix lays them out.
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$formatter" ]; then
  echo "clang-format (14) is needed to check the layout" >&2
  exit 1
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = --fix ]; then
  "$formatter" -i "${files[@]}"
  exit 0
fi
bad=$("$formatter" --dry-run --Werror "${files[@]}" 2>&1 | grep -o '^[^:]*:[0-9]*:[0-9]*: error' | cut -d: -f1 | sort -u || true)
if [ -n "$bad" ]; then
  echo "These files are not laid out as .clang-format says (tools/check-format.sh --fix lays them out):" >&2
  echo "$bad" >&2
  exit 1
fi
echo "Layout: every C++ file follows .clang-format."
