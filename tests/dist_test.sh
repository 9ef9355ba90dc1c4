#!/usr/bin/env bash
# The release archives as a user gets them: unpacked into a clean folder, the
# Linux program run natively and the Windows ones under Wine, each converting,
# packing and verifying the example sounds. Also the archives' file lists,
# sizes and stored metadata, and that packing them again gives the same bytes.
# Usage: dist_test.sh DIST_DIR BUILD_DIR BUILD_WIN_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dist=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
build_win=$(cd "$3" && pwd)

failures=0
check() {  # what, then a test command
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what" >&2; failures=$((failures + 1)); fi
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
linux_name=packwright-$version-linux-$(uname -m)
windows_name=packwright-$version-windows-x64
tgz=$dist/$linux_name.tar.gz
zip=$dist/$windows_name.zip
[ -f "$tgz" ] && [ -f "$zip" ] || { echo "dist_test: no $tgz or $zip; run make dist" >&2; exit 1; }

work=$build/dist-test
rm -rf "$work"
mkdir -p "$work"

echo "== contents"
check "tar.gz file list" test "$(tar -tzf "$tgz" | tr '\n' ' ')" = \
  "$linux_name/ $linux_name/bin/ $linux_name/bin/packwright $linux_name/share/ $linux_name/share/doc/ $linux_name/share/doc/packwright/ $linux_name/share/doc/packwright/LICENSE $linux_name/share/doc/packwright/README.txt $linux_name/share/packwright/ $linux_name/share/packwright/missing.cau "
check "zip file list" test "$(unzip -Z1 "$zip" | tr '\n' ' ')" = \
  "LICENSE LICENSE-libebur128.txt LICENSE-libsoxr.txt README.txt missing.cau packwright-cli.exe packwright.exe "
python3 "$here/check_dist_archives.py" "$tgz" "$zip" || failures=$((failures + 1))

echo "== the same bytes again"
# Another time zone and umask must not show in the archives.
(umask 077 && TZ=Pacific/Kiritimati bash "$here/../scripts/dist.sh" "$build" "$build_win" "$work/again" >/dev/null)
check "tar.gz again" cmp "$tgz" "$work/again/$linux_name.tar.gz"
check "zip again" cmp "$zip" "$work/again/$windows_name.zip"

echo "== unpacked"
mkdir -p "$work/linux" "$work/windows"
tar -xzf "$tgz" -C "$work/linux"
unzip -q "$zip" -d "$work/windows"
linux=$work/linux/$linux_name
windows=$work/windows
# A cap that catches a debug or unstripped build; the Windows programs carry
# the resampler, the loudness meter and the thread library statically.
for exe in "$linux/bin/packwright" "$windows/packwright.exe" "$windows/packwright-cli.exe"; do
  check "$(basename "$exe") under 4 MB ($(stat -c %s "$exe") bytes)" test "$(stat -c %s "$exe")" -lt $((4 * 1024 * 1024))
done
check "Linux program stripped" bash -c "! readelf -S '$linux/bin/packwright' | grep -q symtab"
for exe in packwright.exe packwright-cli.exe; do
  check "$exe is the one the Wine tests ran" cmp "$windows/$exe" "$build_win/$exe"
done
check "README.txt has CR LF line ends" \
  test "$(grep -c $'\r$' "$windows/README.txt")" = "$(wc -l <"$windows/README.txt")"
check "README.txt names this version" grep -q "packwright-$version-windows-x64.zip" "$windows/README.txt"
check "the zip's README.txt speaks to Windows users first" \
  test "$(head -n 1 "$windows/README.txt")" = $'You have the Windows release of Packwright.\r'
linux_readme=$linux/share/doc/packwright/README.txt
check "the tarball's README.txt names the folder it unpacks to" \
  grep -qF "cp -r $linux_name/* " "$linux_readme"

# The demo's job on the example sounds, with the program that `run` calls.
job() {
  local sounds=$1
  run adpcm "$sounds/creak.wav" -o "$sounds/creak_ima.wav" >/dev/null
  check "$label: adpcm" test $? = 0
  run dir2caus "$sounds" >/dev/null
  check "$label: dir2caus" test -f "$work/$sounds/door.cau" -a -f "$work/$sounds/creak.cau" \
    -a -f "$work/$sounds/creak_ima.cau" -a -f "$work/$sounds/Step.cau"
  run wav2cau "$sounds/door.wav" -o "$sounds/door_said.cau" --caption $'Who\'s there?\nOnly the wind.' >/dev/null
  check "$label: wav2cau with a caption" test $? = 0
  run pack "$sounds" demo.tpa >/dev/null
  check "$label: pack" test $? = 0
  check "$label: pack found missing.cau" test ! -s "$work/err.txt"
  check "$label: verify" grep -q "demo.tpa: no problems" <(run verify "$sounds/demo.tpa")
  local entries=$(($(ls "$work/$sounds" | grep -c '\.cau$') + 1))
  check "$label: list shows $entries identifiers" \
    grep -q "demo.tpa: $entries identifiers, $entries sounds" <(run list "$sounds/demo.tpa")
}

echo "== Linux, natively"
label=linux
run() { (cd "$work" && "$linux/bin/packwright" "$@" 2>err.txt); }
mkdir "$work/linux-sounds" && "$build/make_examples" "$work/linux-sounds/" >/dev/null
job linux-sounds

echo "== Windows, under Wine"
# The prefix of the command line's Wine test, set up already when it has run.
. "$here/wine/wine_env.sh" "$build_win/wineprefix-cli" dist_test || exit 1
label=windows
run() { (cd "$work" && "$wine_bin" "$windows/packwright-cli.exe" "$@" 2>err.txt | tr -d '\r'; exit "${PIPESTATUS[0]}"); }
run --version >/dev/null 2>&1  # a fresh prefix talks while it is made
mkdir "$work/windows-sounds" && "$build/make_examples" "$work/windows-sounds/" >/dev/null
job windows-sounds
check "Windows and Linux pack the same archive" cmp "$work/linux-sounds/demo.tpa" "$work/windows-sounds/demo.tpa"
check "and the same listing" cmp "$work/linux-sounds/demo_SampleIDs.txt" "$work/windows-sounds/demo_SampleIDs.txt"
wine_wait

echo "== the window program, under Wine"
# The Wine driver, beside the unpacked program, in the prefix of its own test.
cp "$build_win/pw_wine_driver.exe" "$windows/"
PW_WINEPREFIX="$build_win/wineprefix" bash "$here/wine/run_under_wine.sh" "$windows" \
  "$windows/pw_wine_driver.exe" release >"$work/window.log" 2>&1
status=$?
check "window program: version record, conversion and packing ($(tail -n 1 "$work/window.log"))" \
  test "$status" = 0
[ "$status" = 0 ] || grep -v "^ok" "$work/window.log" >&2

[ "$failures" -eq 0 ] && echo "dist test: all checks passed"
[ "$failures" -eq 0 ]
