#!/usr/bin/env bash
# IMA ADPCM quality as the game hears it: the same 10-second test sounds
# encoded by packwright adpcm, by ffmpeg's adpcm_ima_wav and by it with
# -trellis 8 (block size 1024 mono, 2048 stereo, the closest it writes to the
# game's 1028 and 2056), every file decoded by sox, whose decoder the game's
# matches bit for bit. The target is Packwright at or above -trellis 8 on every
# sound, at 20 times real time or more. Encode speed is audio seconds per CPU
# second of the whole command, best of three.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
pw="$build/packwright"
tool="$build/adpcm_tool"
work="$build/adpcm-bench-work"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

for t in ffmpeg sox "$pw" "$tool"; do
  command -v "$t" >/dev/null || { echo "adpcm_snr.sh: $t missing" >&2; exit 1; }
done
seconds=10
"$tool" gen "$work" >/dev/null
# Pink noise and tones from sox; -R seeds its noise the same every run.
synth() { sox -R -n -r 22050 -b 16 -c "$1" "$work/$2.wav" synth $seconds "${@:3}"; }
synth 1 pink-mono pinknoise vol 0.5
synth 2 pink-stereo pinknoise pinknoise vol 0.5
synth 1 tones-mono sine 440 sine 1234 sine 3100 remix 1,2,3 vol 0.25
synth 2 tones-stereo sine 440 sine 3100 sine 1234 sine 6000 remix 1,2 3,4 vol 0.35
names="speech pink sweep10k drum tones silence"

# CPU seconds (user + system) of a command, the least of three runs.
cpu() {
  local best=""
  for _ in 1 2 3; do
    /usr/bin/time -f '%U %S' -o "$work/time" "$@" >/dev/null 2>&1
    best=$(awk -v b="$best" '{s = $1 + $2; if (b == "" || s < b) b = s; print b}' "$work/time")
  done
  echo "$best"
}
speed() { awk -v s="$1" -v n=$seconds 'BEGIN { if (s < 0.01) s = 0.01; printf "%.0f", n / s }'; }

echo "## IMA ADPCM quality"
echo
echo "SNR in dB of each encoder's file decoded by sox (\"exact\": no error at all);"
echo "Packwright's margin over ffmpeg -trellis 8; Packwright's encode speed in CPU time."
echo
echo "| sound | channels | Packwright dB | ffmpeg dB | ffmpeg -trellis 8 dB | margin | target | | Packwright × real time | target | |"
echo "|---|---|---:|---:|---:|---:|---|---|---:|---|---|"
for n in $names; do
  for layout in mono stereo; do
    s="$n-$layout" in="$work/$n-$layout.wav"
    case $layout in stereo) block=2048 ;; *) block=1024 ;; esac
    t_pw=$(cpu "$pw" adpcm "$in" -o "$work/$s.pw.wav")
    ffmpeg -v error -y -i "$in" -c:a adpcm_ima_wav -block_size $block "$work/$s.ff.wav"
    ffmpeg -v error -y -i "$in" -c:a adpcm_ima_wav -block_size $block -trellis 8 "$work/$s.t8.wav"
    for enc in pw ff t8; do
      sox "$work/$s.$enc.wav" -t s16 "$work/$s.$enc.raw"
      declare "db_$enc=$("$tool" snr "$in" "$work/$s.$enc.raw")"
    done
    # Exact counts as above any figure; two exact encodes are level.
    read -r margin verdict < <(awk -v a="$db_pw" -v b="$db_t8" 'BEGIN {
      if (a == "exact" && b == "exact") { print "level met"; exit }
      if (a == "exact") { print "exact met"; exit }
      if (b == "exact") { print "- MISSED"; exit }
      printf "%+.2f %s\n", a - b, (a >= b) ? "met" : "MISSED" }')
    x=$(speed "$t_pw")
    fast=$(awk -v x="$x" 'BEGIN {print (x >= 20) ? "met" : "MISSED"}')
    echo "| $n | $layout | $db_pw | $db_ff | $db_t8 | $margin | ≥ -trellis 8 | $verdict | $x | ≥ 20 | $fast |"
  done
done
