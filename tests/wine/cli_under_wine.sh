#!/usr/bin/env bash
# packwright-cli.exe under Wine: the command line on the Windows platform layer
# (FindFirstFileA, MoveFileExA, the program's own path) gives the same files as
# everywhere else. Usage: cli_under_wine.sh BUILD_DIR
set -uo pipefail

build_dir=$(cd "$1" && pwd)
. "$(dirname "$0")/wine_env.sh" "$build_dir/wineprefix-cli" cli_under_wine || exit 1
# Wine reads file names and arguments from here as UTF-8; ls sorts by byte.
export LC_ALL=C.UTF-8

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
check "list reads it back" grep -q "4 identifiers, 4 sounds, 0 collision records, 88616 bytes" <(pw list snd/x.tpa)

# Captions: the export on stdout keeps its LF line ends, and an apply renames
# the new archive and its listing over the old ones.
mkdir -p cap && cp snd/x.tpa snd/x_SampleIDs.txt cap/
printf '[a]\n1.0 Knock knock.\n' >cap/c.txt
pw captions cap/x.tpa --apply cap/c.txt >/dev/null
"$wine_bin" "$build_dir/packwright-cli.exe" captions cap/x.tpa >cap/out.txt 2>err.txt
printf '# captions of x.tpa: 1 captioned sound of 3\n[a]\n1.0 Knock knock.\n' >cap/want.txt
check "captions: the export is the block applied, byte for byte" cmp -s cap/out.txt cap/want.txt
cp cap/x.tpa cap/before.tpa
pw captions cap/x.tpa --apply cap/out.txt >/dev/null
check "captions: an unchanged file leaves the archive as it was" cmp -s cap/x.tpa cap/before.tpa
check "captions: no temporary file left" test "$(ls -A cap | tr '\n' ' ')" = "before.tpa c.txt out.txt want.txt x.tpa x_SampleIDs.txt "

# The command line as Windows users type it. typed runs a line through
# cmd.exe, which hands it over as it stands, quotes and all.
exe_win="Z:$(printf '%s' "$build_dir/packwright-cli.exe" | tr '/' '\\')"
typed() {
  printf '@"%s" %s\r\n' "$exe_win" "$1" >typed.bat
  "$wine_bin" cmd /c typed.bat 2>err.txt | tr -d '\r'
}
check "help names the program as started" grep -q "packwright-cli \[OPTIONS\] SUBCOMMAND" <(pw --help)
mkdir -p globbed
cp snd/Door.WAV globbed/a.wav && cp snd/Door.WAV globbed/B.WAV && cp snd/Door.WAV globbed/c.wavx
typed 'wav2cau globbed\*.wav' >/dev/null
check "wav2cau *.wav converts each match, and only those" \
  test "$(ls globbed | tr '\n' ' ')" = "B.WAV B.cau a.cau a.wav c.wavx "
typed 'wav2cau "globbed\*.wav"' >/dev/null
check "a quoted pattern is a name" grep -q 'globbed\\\*.wav' err.txt

# The C runtime would read the final \" as a quote and take -q into the name.
mkdir -p "My Sounds" && cp snd/Door.WAV "My Sounds/Door.wav"
typed 'dir2caus "My Sounds\" -q' >/dev/null
check "a quoted folder ending in a backslash is that folder" test -f "My Sounds/Door.cau"

# Names outside any ANSI code page, through the wide API.
cp snd/Door.WAV "снег.wav" && cp snd/Door.WAV "音.wav"
pw wav2cau "снег.wav" "音.wav" >/dev/null
check "Unicode names convert" test -f "снег.cau" -a -f "音.cau"
mkdir -p uni && cp "снег.cau" "音.cau" snd/a.cau uni/  # an archive takes three or more
pw pack uni u.tpa >/dev/null
check "and pack under their names, in UTF-8" grep -q "INGAME SAMPLE: снег" uni/u_SampleIDs.txt

# A path past 260 characters.
long=$(printf 'd%.0s' $(seq 100))
deep="L/$long/$long/$long"
mkdir -p "$deep" && cp snd/Door.WAV "$deep/Door.wav"
pw wav2cau "$(printf '%s' "$deep/Door.wav" | tr '/' '\\')" >/dev/null
check "a path of ${#deep}+ characters converts" test -f "$deep/Door.cau"

# One separator style in messages: the folder's own.
mkdir -p sep && printf 'RIFF\x04\x00\x00\x00WAVE' >sep/odd.wav
pw dir2caus sep >/dev/null
check "messages join folder and name with a backslash" grep -q 'sep\\odd.wav' err.txt

# IMA ADPCM on several threads writes what one does: std::thread on the
# posix thread model, linked in statically.
sox -R -n -r 22050 -c 2 -b 16 noise.wav synth 2 pinknoise pinknoise vol 0.5
pw adpcm noise.wav -o one.wav -j 1 >/dev/null
pw adpcm noise.wav -o four.wav -j 4 >/dev/null
check "adpcm -j 4 writes 22 blocks" test "$(stat -c %s four.wav 2>/dev/null)" = $((60 + 22 * 2056))
check "the bytes of -j 1" cmp -s one.wav four.wav
# Resampling (libsoxr) and loudness (libebur128), linked into the exe.
sox -D -n -r 44100 -b 16 -c 2 tone.wav synth 2 sine 1000 vol 0.5
pw wav2cau --mono --adpcm --rate 22050 --loudness -23 tone.wav -o tone.cau >/dev/null
check "--rate writes 22050 Hz mono IMA ADPCM" \
  test "$(od -An -j24 -N8 -tu1 tone.cau | tr -s ' ')" = " 34 86 0 0 16 1 1 0"
check "--rate says the new rate" grep -q 'IMA ADPCM mono 22050 Hz' err.txt
check "--loudness says the gain" grep -q 'loudness -9.0 LUFS, peak -6.0 dBFS; gain -14.0 dB' err.txt
check "loudness measures it at -23 LUFS" grep -q '^ *-23.0 .* 22050   1     2.000  tone.cau$' <(pw loudness tone.cau)
pw wav2cau --exact --rate 22050 tone.wav -o exact.cau >/dev/null
check "--exact refuses another rate" grep -q '44100 Hz, not the 22050 Hz asked' err.txt
# A first day on Windows: each mistake, with the message and exit code it gives.
mistake() {  # what, expected exit code, text that stderr must hold, then the command line
  local what=$1 code=$2 says=$3
  shift 3
  pw "$@" >/dev/null
  local got=$?
  check "$what (exit $code)" test "$got" = "$code"
  check "$what says so" grep -qF -- "$says" err.txt
}
mistake "a typo" 2 'unknown command "wavtocau"; did you mean wav2cau?' wavtocau snd/Door.WAV
mistake "arguments swapped" 1 'snd\Door.WAV is a WAV file, not a TPA archive; the archive comes first' \
  add 'snd\Door.WAV' snd/x.tpa
mistake "a missing output folder" 1 'the folder nodir\ does not exist' wav2cau snd/Door.WAV -o 'nodir\d.cau'
check "help pack is pack's help" grep -q "packwright-cli pack \[OPTIONS\] DIR" <(pw help pack)
check "version" test "$(pw version)" = "$(pw --version)"
check "help shows the Command Prompt form" grep -qF 'packwright-cli dir2caus sounds\' <(pw dir2caus --help)
# The id of the UTF-8 bytes, and of the bytes a Windows editor saves.
check "hash shows both ids of a name outside ASCII" \
  grep -q "^421D792D  Türe  (as UTF-8; as Windows-1252: 5916ECC0)$" <(pw hash "Türe")

wine_wait
[ "$failures" -eq 0 ]
