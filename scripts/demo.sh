#!/usr/bin/env bash
# The main job on example sounds that the build makes itself: WAV files ->
# CAU files (one of them captioned, one IMA ADPCM) -> an archive with its
# listing, read back and checked.
set -euo pipefail
build=${1:-build}
build_win=${2:-build-win}
pw="$build/packwright"
demo="$build/demo"
rm -rf "$demo"
mkdir -p "$demo/sounds"

echo "== example sounds"
"$build/make_examples" "$demo/sounds/"
echo
echo "== $pw adpcm: a game-ready IMA ADPCM WAV from the creak"
"$pw" adpcm "$demo/sounds/creak.wav" -o "$demo/sounds/creak_ima.wav"
ls -l "$demo/sounds"

echo
echo "== $pw dir2caus --exact $demo/sounds   (odd.wav the game cannot play as it stands)"
"$pw" dir2caus --exact "$demo/sounds" || true

echo
echo "== $pw wav2cau with a two-line caption"
"$pw" wav2cau "$demo/sounds/door.wav" -o "$demo/sounds/door_said.cau" \
  --caption $'Who\'s there?\nOnly the wind.'

echo
echo "== $pw pack $demo/sounds demo.tpa"
"$pw" pack "$demo/sounds" demo.tpa
echo
cat "$demo/sounds/demo_SampleIDs.txt"

echo
echo "== $pw list $demo/sounds/demo.tpa"
"$pw" list "$demo/sounds/demo.tpa"
echo
echo "== $pw verify $demo/sounds/demo.tpa"
"$pw" verify "$demo/sounds/demo.tpa"

echo
echo "Results are in $demo/sounds: the CAU files, demo.tpa and demo_SampleIDs.txt."
if [ -f "$build_win/packwright.exe" ]; then
  echo "The Windows program is $build_win/packwright.exe (with packwright-cli.exe and missing.cau"
  echo "beside it): start it with 'wine $build_win/packwright.exe', or on Windows by double-click."
fi
