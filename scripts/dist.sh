#!/usr/bin/env bash
# The release archives of `make dist`: each build tree installed into a fresh
# staging folder, then packed so that one commit gives the same bytes (times
# fixed to the commit's, entries sorted, modes fixed, no owner names).
# Usage: dist.sh BUILD_DIR BUILD_WIN_DIR OUT_DIR
set -euo pipefail
build=$1
build_win=$2
out=$3

version_of() { sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt"; }
version=$(version_of "$build")
[ -n "$version" ] || { echo "dist: $build is not a configured build tree; run make build" >&2; exit 1; }
if [ "$(version_of "$build_win")" != "$version" ]; then
  echo "dist: $build_win is not built from this version ($version); run make build-win" >&2
  exit 1
fi
for f in "$build/packwright" "$build_win/packwright.exe" "$build_win/packwright-cli.exe" \
  "$build_win/missing.cau"; do
  [ -f "$f" ] || { echo "dist: $f is missing; run make build build-win" >&2; exit 1; }
done

epoch=${SOURCE_DATE_EPOCH:-$(git -C "$(dirname "$0")" log -1 --format=%ct 2>/dev/null || echo 315532800)}
epoch=$((epoch - epoch % 2))  # zip keeps times to 2 s; both archives say the same
export TZ=UTC LC_ALL=C  # zip stores local times; sort order by bytes
linux_name=packwright-$version-linux-$(uname -m)
windows_name=packwright-$version-windows-x64

mkdir -p "$out"
out=$(cd "$out" && pwd)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# Modes and times as a release has them, whatever the umask and the build's.
normalise() {
  find "$1" -type d -exec chmod 755 {} +
  find "$1" -type f -exec chmod 644 {} +
  find "$1" -type f \( -path '*/bin/*' -o -name '*.exe' \) -exec chmod 755 {} +
  find "$1" -exec touch -h -d "@$epoch" {} +
}

# Linux: bin/ and share/ under one top folder, which also serves as a prefix.
cmake --install "$build" --prefix "$stage/$linux_name" --strip >/dev/null
normalise "$stage/$linux_name"
tar -C "$stage" --sort=name --format=gnu --mtime="@$epoch" --owner=0 --group=0 --numeric-owner \
  -cf - "$linux_name" | gzip -9n >"$out/.$linux_name.tar.gz.part"
mv "$out/.$linux_name.tar.gz.part" "$out/$linux_name.tar.gz"

# Windows: one flat folder. Its programs are linked stripped already.
cmake --install "$build_win" --prefix "$stage/$windows_name" >/dev/null
normalise "$stage/$windows_name"
rm -f "$out/.$windows_name.zip.part"
(cd "$stage/$windows_name" && find . -type f | sed 's|^\./||' | sort |
  zip -X -D -9 -q -@ "$out/.$windows_name.zip.part")
mv "$out/.$windows_name.zip.part" "$out/$windows_name.zip"

echo "$out/$windows_name.zip"
echo "$out/$linux_name.tar.gz"
