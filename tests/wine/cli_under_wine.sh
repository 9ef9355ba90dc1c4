#!/usr/bin/env bash
# packwright-cli.exe under Wine: the command line on the Windows platform layer
# (FindFirstFileA, MoveFileExA, the program's own path) gives the same files as
# everywhere else. Usage: cli_under_wine.sh BUILD_DIR
set -uo pipefail

build_dir=$(cd "$1" && pwd)
. "$(dirname "$0")/wine_env.sh" "$build_dir/wineprefix-cli" cli_under_wine || exit 1

work="$build_dir/cli-under-wine"
rm -rf "$work"
mkdir -p "$work/snd"
cd "$work"
pw() { "$wine_bin" "$build_dir/packwright-cli.exe" "$@" 2>err.txt | tr -d '\r'; return "${PIPESTATUS[0]}"; }
failures=0
check() {  # what, then a test command
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what" >&2; failures=$((failures + 1)); fi
}

# A canonical PCM WAV: 8 data bytes, 16-bit stereo 22050 Hz.
printf 'RIFF\x2c\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x02\x00\x22\x56\x00\x00\x88\x58\x01\x00\x04\x00\x10\x00data\x08\x00\x00\x00ABCDEFGH' >snd/Door.WAV
printf 'z%.0s' $(seq 5) >snd/x.caux  # its 8.3 name ends in .CAU; not a CAU file

check "--version is the project's" test "$(pw --version)" = "$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")"
check "hash" test "$(pw hash Door)" = "8AE5542D  Door"
pw wav2cau snd/Door.WAV >/dev/null
check "wav2cau writes Door.cau" test "$(stat -c %s snd/Door.cau 2>/dev/null)" = 44
# pack takes only real CAU files.
cp snd/Door.cau snd/a.cau
cp snd/Door.cau snd/b.cau
for round in 1 2; do  # the second replaces the first
  pw pack snd x.tpa >/dev/null
  check "pack $round: 248 + 88236 + 3 x 44 bytes" test "$(stat -c %s snd/x.tpa 2>/dev/null)" = 88616
done
check "listing" test "$(od -An -c snd/x_SampleIDs.txt | tr -s ' ' | tr -d '\n')" = \
  "$(printf 'INGAME SAMPLE: a\r\nINGAME SAMPLE: b\r\nINGAME SAMPLE: Door\r\n' | od -An -c | tr -s ' ' | tr -d '\n')"
check "entry 0 header from missing.cau beside the exe" \
  cmp -s <(tail -c +45 snd/x.tpa | head -c 36) <(head -c 36 "$build_dir/missing.cau")
check "no temporary file left" test "$(ls -A snd | tr '\n' ' ')" = "Door.WAV Door.cau a.cau b.cau x.caux x.tpa x_SampleIDs.txt "
check "list reads it back" grep -q "4 entries, 88616 bytes" <(pw list snd/x.tpa)
wine_wait
[ "$failures" -eq 0 ]
