#!/usr/bin/env bash
# Making a WAV game-ready: a 10-minute 24-bit 48 kHz stereo file converted by
# wav2cau (TPDF dither to 16 bits) against sox's own conversion of the same
# file to 16 bits (which dithers too), as CPU seconds (user + system), the
# least of three runs each, alternating; and the peak memory of converting a
# file of over 1 GiB, which must not grow with the input.
set -euo pipefail
. "$(dirname "$0")/stats.bash"
build=$(cd "${1:-build}" && pwd)
pw="$build/packwright"
work="$build/game-ready-bench-work"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

for t in sox "$pw"; do
  command -v "$t" >/dev/null || { echo "game_ready.sh: $t missing" >&2; exit 1; }
done

sox -n -r 48000 -b 24 -c 2 "$work/ten.wav" synth 600 sine 440 sine 661 vol 0.5
# Seven of them end to end, cut at 1 GiB and a little of data.
t="$work/ten.wav"
sox -V1 "$t" "$t" "$t" "$t" "$t" "$t" "$t" "$work/big.wav" trim 0 3730

pwbest="" soxbest=""
for r in 1 2 3; do
  for who in pw sox; do
    ((r % 2 == 0)) && who=$([ "$who" = pw ] && echo sox || echo pw)
    rm -f "$work/out.cau" "$work/out.wav"
    if [ "$who" = pw ]; then
      /usr/bin/time -f '%U %S' -o "$work/time" "$pw" -q wav2cau "$work/ten.wav" -o "$work/out.cau" 2>/dev/null
      pwbest=$(least "$pwbest" "$(cpuSeconds "$work/time")")
    else
      /usr/bin/time -f '%U %S' -o "$work/time" sox "$work/ten.wav" -b 16 "$work/out.wav"
      soxbest=$(least "$soxbest" "$(cpuSeconds "$work/time")")
    fi
  done
done
rm -f "$work/out.cau" "$work/out.wav" "$work/ten.wav"

/usr/bin/time -f '%M' -o "$work/time" "$pw" -q wav2cau "$work/big.wav" -o "$work/big.cau" 2>/dev/null
peak=$(cat "$work/time")
bigmib=$(($(wc -c <"$work/big.wav") / 1048576))
rm -f "$work/big.wav" "$work/big.cau"

ratio=$(awk -v a="$pwbest" -v b="$soxbest" 'BEGIN {printf "%.2f", (b > 0) ? a / b : 0}')
echo "## Making WAV files game-ready"
echo
echo "CPU seconds, least of three runs each, alternating."
echo
echo "| job | input | Packwright s | baseline | baseline s | ratio | target | |"
echo "|---|---|---|---|---|---|---|---|"
echo "| wav2cau, 24-bit to 16-bit with dither | 10 min, 48 kHz stereo, 24-bit | $pwbest |" \
  "sox in.wav -b 16 out.wav | $soxbest | $ratio | ≤ 1.5 |" \
  "$(awk -v r="$ratio" 'BEGIN {print (r <= 1.5) ? "met" : "MISSED"}') |"
echo
echo "| peak memory (max resident) | input | KiB | target |"
echo "|---|---|---|---|"
echo "| wav2cau, 24-bit to 16-bit with dither | $bigmib MiB | $peak |" \
  "$(awk -v v="$peak" 'BEGIN {print (v < 32768) ? "< 32 MiB, met" : "MISSED"}') |"
