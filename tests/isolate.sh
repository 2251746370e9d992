#!/bin/sh
# Runs one test with private config, temporary and home folders, removed afterwards.
dir=$(mktemp -d "${TMPDIR:-/tmp}/tintwell-test.XXXXXX") || exit 1
mkdir -p "$dir/config" "$dir/tmp" "$dir/home" "$dir/runtime"
chmod 700 "$dir/runtime"
XDG_CONFIG_HOME="$dir/config" TMPDIR="$dir/tmp" HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime" "$@"
status=$?
rm -rf "$dir"
exit $status
