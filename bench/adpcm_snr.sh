#!/usr/bin/env bash
# IMA ADPCM quality: the same 10-second test sounds encoded by packwright
# adpcm and by ffmpeg's adpcm_ima_wav (block size 1024 mono, 2048 stereo, the
# closest it writes to the game's 1028 and 2056), and the signal-to-noise
# ratio of each decode against the input. Both files are decoded by ffmpeg
# and by sox: ffmpeg's decoder rounds each step as (2n+1) x step / 8, while
# sox follows the reference decoder (step/8 + step/4 + step/2 + step, bit by
# bit), as Windows does; the two drift apart through a block, most in quiet
# passages. Encode speed is audio seconds per CPU second of the whole
# command, best of three.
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
names=$("$tool" gen "$work")

# CPU seconds (user + system) of a command, the least of three runs.
cpu() {
  local best=""
  for _ in 1 2 3; do
    /usr/bin/time -f '%U %S' -o "$work/time" "$@" >/dev/null 2>&1
    best=$(awk -v b="$best" '{s = $1 + $2; if (b == "" || s < b) b = s; print b}' "$work/time")
  done
  echo "$best"
}
speed() { awk -v s="$1" 'BEGIN { if (s < 0.01) s = 0.01; printf "%.0f", 10 / s }'; }

# "Packwright dB|ffmpeg dB|difference" for sound $1 decoded to files ending $2.
compare() {
  local a b d
  a=$("$tool" snr "$work/$1.wav" "$work/$1.pw.$2")
  b=$("$tool" snr "$work/$1.wav" "$work/$1.ff.$2")
  if [ "$a" = exact ] && [ "$b" = exact ]; then
    d="both exact"
  elif [ "$a" = exact ] || [ "$b" = exact ]; then
    d="one exact"
  else
    d=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%+.2f", a - b }')
  fi
  echo "$a|$b|$d"
}

echo "## IMA ADPCM quality"
echo
echo "| input | Packwright dB | ffmpeg dB | difference | decoded by sox: Packwright, ffmpeg, difference | Packwright × real time | ffmpeg × real time |"
echo "|---|---:|---:|---:|---:|---:|---:|"
for n in $names; do
  in="$work/$n.wav"
  case $n in *stereo) block=2048 ;; *) block=1024 ;; esac
  t_pw=$(cpu "$pw" adpcm "$in" -o "$work/$n.pw.wav")
  t_ff=$(cpu ffmpeg -v error -y -i "$in" -c:a adpcm_ima_wav -block_size $block "$work/$n.ff.wav")
  for enc in pw ff; do
    ffmpeg -v error -y -i "$work/$n.$enc.wav" -f s16le "$work/$n.$enc.ffraw"
    sox "$work/$n.$enc.wav" -t s16 "$work/$n.$enc.soxraw"
  done
  IFS='|' read -r a b d < <(compare "$n" ffraw)
  IFS='|' read -r sa sb sd < <(compare "$n" soxraw)
  if [ "$sd" = "both exact" ]; then sox_cell="both exact"; else sox_cell="$sa, $sb, $sd"; fi
  echo "| $n | $a | $b | $d | $sox_cell | $(speed "$t_pw") | $(speed "$t_ff") |"
done
