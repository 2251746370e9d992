#!/usr/bin/env bash
# cmake --install puts the program, its desktop entry, icons and metainfo where a desktop looks,
# and the desktop's own validators accept them.
set -u
build=$1
id=$2 # the desktop id the build names everything it installs for
prefix=$(mktemp -d "${TMPDIR:-/tmp}/tintwell-install.XXXXXX")
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }

[ -x "$prefix/bin/tintwell" ] || fail "no bin/tintwell"
desktop="$prefix/share/applications/$id.desktop"
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
[ -f "$desktop" ] || fail "no desktop entry"
[ -f "$metainfo" ] || fail "no metainfo"

desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"

grep -qx 'Name=Tintwell' "$desktop" || fail "Name"
grep -q '^Comment=' "$desktop" || fail "English comment"
grep -q '^Comment\[zh_CN\]=' "$desktop" || fail "Chinese comment"
grep -qx 'Categories=Graphics;Development;' "$desktop" || fail "Categories"
grep -qx "Icon=$id" "$desktop" || fail "Icon"

for size in 16 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -f "$icon" ] || { fail "no ${size}px icon"; continue; }
  dims=$(python3 -c "import struct,sys; d=open(sys.argv[1],'rb').read(24); print('%dx%d' % struct.unpack('>II', d[16:24]))" "$icon")
  [ "$dims" = "${size}x${size}" ] || fail "${size}px icon is $dims"
done

rm -rf "$prefix"
[ $failures -eq 0 ] && echo "PASS: install" || exit 1
