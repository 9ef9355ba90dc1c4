#!/usr/bin/env bash
# Resampling 44100 -> 22050 Hz: wav2cau --rate at libsoxr's very high quality
# against sox's own resampling of the same file at its default (high)
# quality, as CPU seconds (user + system), the least of three runs each,
# alternating; and the stop-band rejection of our set-up, measured with a sweep.
set -euo pipefail
. "$(dirname "$0")/stats.bash"
build=$(cd "${1:-build}" && pwd)
pw="$build/packwright"
work="$build/resample-bench-work"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

for t in sox "$pw" "$build/resample_tool"; do
  command -v "$t" >/dev/null || { echo "resample.sh: $t missing" >&2; exit 1; }
done

sox -D -n -r 44100 -b 16 -c 2 "$work/in.wav" synth 600 sine 440 sine 661 vol 0.5

pwbest="" soxbest=""
for r in 1 2 3; do
  for who in pw sox; do
    ((r % 2 == 0)) && who=$([ "$who" = pw ] && echo sox || echo pw)
    rm -f "$work/out.cau" "$work/out.wav"
    if [ "$who" = pw ]; then
      /usr/bin/time -f '%U %S' -o "$work/time" \
        "$pw" -q wav2cau --rate 22050 "$work/in.wav" -o "$work/out.cau" 2>/dev/null
      pwbest=$(least "$pwbest" "$(cpuSeconds "$work/time")")
    else
      /usr/bin/time -f '%U %S' -o "$work/time" sox "$work/in.wav" -r 22050 "$work/out.wav"
      soxbest=$(least "$soxbest" "$(cpuSeconds "$work/time")")
    fi
  done
done
rejection=$("$build/resample_tool")

ratio=$(awk -v a="$pwbest" -v b="$soxbest" 'BEGIN {printf "%.2f", (b > 0) ? a / b : 0}')
echo "## Resampling"
echo
echo "CPU seconds, least of three runs each, alternating."
echo
echo "| job | input | Packwright s | baseline | baseline s | ratio | target | |"
echo "|---|---|---|---|---|---|---|---|"
echo "| wav2cau --rate 22050, very high quality | 10 min, 44.1 kHz stereo, 16-bit | $pwbest |" \
  "sox in.wav -r 22050 out.wav | $soxbest | $ratio | ≤ 1.5 |" \
  "$(awk -v r="$ratio" 'BEGIN {print (r <= 1.5) ? "met" : "MISSED"}') |"
echo
echo "| stop-band rejection | sweep | dB | target | |"
echo "|---|---|---|---|---|"
echo "| 44100 -> 22050 Hz, worst 0.1 s window | 11025 to 21000 Hz, full scale | $rejection | ≥ 100 |" \
  "$(awk -v r="$rejection" 'BEGIN {print (r >= 100) ? "met" : "MISSED"}') |"
