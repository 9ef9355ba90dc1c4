#!/usr/bin/env bash
# What the progress line costs: packwright adpcm on a 10-minute stereo file
# with stderr on a terminal (script(1)), against the same run piped. CPU
# seconds (user + system) of each, the two alternating; the median of the
# per-round ratios.
set -euo pipefail
. "$(dirname "$0")/stats.bash"
build=$(cd "${1:-build}" && pwd)
pw="$build/packwright"
work="$build/adpcm-progress-work"
rounds=${ROUNDS:-5}
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
for t in sox script "$pw"; do
  command -v "$t" >/dev/null || { echo "adpcm_progress.sh: $t missing" >&2; exit 1; }
done
sox -n -r 22050 -c 2 -b 16 "$work/ten.wav" synth 600 pinknoise vol 0.5

cpu() { /usr/bin/time -f '%U %S' -o "$work/time" "$@" >/dev/null 2>&1; awk '{print $1 + $2}' "$work/time"; }
tty_run() { cpu script -qec "$pw adpcm $work/ten.wav -o $work/tty.wav" /dev/null; }
pipe_run() { cpu "$pw" adpcm "$work/ten.wav" -o "$work/pipe.wav"; }

ratios="" tt="" tp=""
for ((r = 0; r < rounds; ++r)); do
  if ((r % 2 == 0)); then a=$(tty_run); b=$(pipe_run); else b=$(pipe_run); a=$(tty_run); fi
  tt+="$a " tp+="$b "
  ratios+="$(awk -v a="$a" -v b="$b" 'BEGIN {printf "%.4f", a / b}') "
done
ratio=$(medianOf "$ratios")
echo "## Progress while encoding"
echo
echo "packwright adpcm on a 10-minute stereo file (pink noise), CPU seconds; median of $rounds rounds."
echo
echo "| run | CPU s | ratio | target | |"
echo "|---|---:|---:|---|---|"
echo "| stderr piped | $(medianOf "$tp") | | | |"
echo "| stderr on a terminal, progress shown | $(medianOf "$tt") | $(printf '%.3f' "$ratio") | ≤ 1.02 | $(verdict "$ratio" 1.02) |"
