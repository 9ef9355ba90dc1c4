#!/usr/bin/env bash
# IMA ADPCM on every core: packwright adpcm of a 10-minute stereo sound with
# -j 1 against the default (all cores), the two alternating round by round;
# wall seconds, the median of the per-round speed-ups, and a check that every
# run wrote the same bytes. The target is 0.8 x the cores.
set -euo pipefail
. "$(dirname "$0")/stats.bash"
build=$(cd "${1:-build}" && pwd)
pw="$build/packwright"
work="$build/adpcm-cores-work"
rounds=${ROUNDS:-3}
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
for t in sox cmp "$pw"; do
  command -v "$t" >/dev/null || { echo "adpcm_cores.sh: $t missing" >&2; exit 1; }
done
cores=$(nproc)
sox -R -n -r 22050 -c 2 -b 16 "$work/ten.wav" synth 600 pinknoise pinknoise vol 0.5

# Wall and CPU seconds of one encode into $work/$1.wav; the rest are its options.
run() {
  local out=$1
  shift
  /usr/bin/time -f '%e %U %S' -o "$work/time" "$pw" adpcm "$work/ten.wav" -o "$work/$out.wav" "$@" \
    >/dev/null 2>&1
  awk '{printf "%s %.2f\n", $1, $2 + $3}' "$work/time"
}

w1="" wall="" c1="" call="" same=yes
for ((r = 0; r < rounds; ++r)); do
  if ((r % 2 == 0)); then
    read -r a ca < <(run one -j 1)
    read -r b cb < <(run all)
  else
    read -r b cb < <(run all)
    read -r a ca < <(run one -j 1)
  fi
  w1+="$a " wall+="$b " c1+="$ca " call+="$cb "
  cmp -s "$work/one.wav" "$work/all.wav" || same=no
done
speedup=$(medianRatio "$w1" "$wall")
target=$(awk -v c="$cores" 'BEGIN {printf "%.1f", 0.8 * c}')
echo "## IMA ADPCM on every core"
echo
echo "packwright adpcm of a 10-minute stereo file (pink noise, 22050 Hz) on one core (-j 1)"
echo "and on all $cores (the default); wall seconds, median of $rounds rounds; load average"
echo "$(cut -d' ' -f1-3 /proc/loadavg) at the end."
echo
echo "| run | wall s | CPU s | speed-up | target | | same bytes |"
echo "|---|---:|---:|---:|---|---|---|"
echo "| -j 1 | $(medianOf "$w1") | $(medianOf "$c1") | | | | |"
echo "| all $cores cores | $(medianOf "$wall") | $(medianOf "$call") | $speedup | ≥ $target | $(verdict "$speedup" "$target" ge) | $same |"
