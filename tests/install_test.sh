#!/usr/bin/env bash
# The command line installed under a prefix (`cmake --install`): it finds
# missing.cau in share/packwright, takes one beside the program first, and
# warns only about one whose header is not the built-in one (the archive's
# bytes are the same without it). Usage: install_test.sh BUILD_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAILED: cmake --install" >&2; exit 1; }

failures=0
check() {  # what, then a test command
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what" >&2; failures=$((failures + 1)); fi
}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

check "installed files" test "$(cd "$prefix" && find . -type f | sort | tr '\n' ' ')" = \
  "./bin/packwright ./share/doc/packwright/LICENSE ./share/doc/packwright/README.txt ./share/packwright/missing.cau "
check "--version is the project's" test "$("$prefix/bin/packwright" --version)" = "$version"
check "README.txt names this version's archives" \
  grep -q "packwright-$version-windows-x64.zip" "$prefix/share/doc/packwright/README.txt"
check "README.txt keeps LF line ends here" \
  test "$(grep -c $'\r' "$prefix/share/doc/packwright/README.txt")" = 0

mkdir "$work/snd"
# pack takes only real CAU files; the built placeholder is one.
for n in a b c; do cp "$build/missing.cau" "$work/snd/$n.cau"; done
# Each missing.cau gets a header of its own letter, so entry 0 shows which was read.
fill() { printf "$2%.0s" $(seq 40) >"$1"; }
pack() { (cd "$work" && "$prefix/bin/packwright" pack snd x.tpa >/dev/null 2>err.txt); }
entry0_header() { tail -c +45 "$work/snd/x.tpa" | head -c 36; }
beside=$prefix/bin/missing.cau
shared=$prefix/share/packwright/missing.cau

fill "$shared" S
cp "$build/missing.cau" "$shared"
check "pack from the prefix" pack
check "the shipped missing.cau: no warning" test ! -s "$work/err.txt"

fill "$shared" S
pack
check "entry 0 header from share/packwright/missing.cau" test "$(entry0_header)" = "$(head -c 36 "$shared")"
check "one that differs is named" \
  grep -qF "the placeholder entry takes its header from $shared, which differs from the built-in one" "$work/err.txt"

fill "$beside" B
pack
check "one beside the program comes first" test "$(entry0_header)" = "$(head -c 36 "$beside")"

rm -f "$beside" "$shared"
pack
check "without missing.cau: the built-in header" \
  test "$(entry0_header | od -An -tx1)" = "$(head -c 36 "$build/missing.cau" | od -An -tx1)"
check "and no warning: the bytes are the same" test ! -s "$work/err.txt"

fill "$shared" S
truncate -s 10 "$shared"
pack
check "one too short to serve is named" \
  grep -qF "$shared is unreadable or too short; the placeholder entry uses the built-in header" "$work/err.txt"
[ "$failures" -eq 0 ]
