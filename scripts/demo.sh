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
echo
echo "== ls -l $demo/sounds   (the WAV files to convert)"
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
echo "== $demo/sounds/demo_SampleIDs.txt   (the listing: the sample name of each sound)"
cat "$demo/sounds/demo_SampleIDs.txt"

echo
echo "== $pw list $demo/sounds/demo.tpa"
"$pw" list "$demo/sounds/demo.tpa"
echo
echo "== $pw verify $demo/sounds/demo.tpa"
"$pw" verify "$demo/sounds/demo.tpa"

game="$demo/game"
mkdir -p "$game"
"$build/make_game_archive" "$game/"
echo
echo "== $pw list $game/Effects.tpa   (laid out as the game's own archives are)"
"$pw" list "$game/Effects.tpa"
echo
echo "== $pw list $game/Effects.tpa --collisions"
"$pw" list "$game/Effects.tpa" --collisions
echo
echo "== $pw verify $game/Effects.tpa"
"$pw" verify "$game/Effects.tpa"

echo
echo "== a new dinosaur vocal: add it as mono, then give it its level and fall-off"
echo "== $pw add $game/Effects.tpa --mono $game/raptor_call.wav"
cp "$demo/sounds/door.wav" "$game/raptor_call.wav"
"$pw" add "$game/Effects.tpa" --mono "$game/raptor_call.wav"
echo "== $pw set $game/Effects.tpa raptor_call --attenuation 0.5 --volume -3"
"$pw" set "$game/Effects.tpa" raptor_call --attenuation 0.5 --volume -3

echo
echo "== extract, edit the manifest (the far roar 3 dB louder), pack"
echo "== $pw extract $game/Effects.tpa -o $game/fx"
"$pw" extract "$game/Effects.tpa" -o "$game/fx"
sed -i 's/^volume -9$/volume -6/' "$game/fx/manifest.txt"
mkdir -p "$game/mod"
echo "== $pw pack $game/fx -o $game/mod/Effects.tpa   (packed by the edited manifest)"
"$pw" pack "$game/fx" -o "$game/mod/Effects.tpa"
echo "== $pw list $game/mod/Effects.tpa"
"$pw" list "$game/mod/Effects.tpa"

echo
echo "== results"
echo "Results are in $demo/sounds: the CAU files, demo.tpa and demo_SampleIDs.txt;"
echo "and in $demo/game: Effects.tpa and, in fx/ and mod/, its round trip."
if [ -f "$build_win/packwright.exe" ]; then
  echo "The Windows program is $build_win/packwright.exe (with packwright-cli.exe and missing.cau"
  echo "beside it): start it with 'wine $build_win/packwright.exe', or on Windows by double-click."
fi
