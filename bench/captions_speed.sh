#!/usr/bin/env bash
# New captions for every one of 400 sounds in a 100 MiB Stream.tpa against cp
# of that archive, and the export of its captions against the apply,
# interleaved over several rounds in one run: medians, the median of the
# per-round ratios, and peak memory.
set -euo pipefail
. "$(dirname "$0")/stats.bash"
build=$(cd "${1:-build}" && pwd)
pw="$build/packwright"
work="$build/bench-captions-work"
rounds=${ROUNDS:-5}
rm -rf "$work"
mkdir -p "$work/cau"
trap 'rm -rf "$work"' EXIT

"$build/make_corpus" small "$work/cau" 400 262144
"$pw" -q pack "$work/cau" Stream.tpa -o "$work"
rm -rf "$work/cau"
size=$(du -m "$work/Stream.tpa" | cut -f1)
# Two caption files that each change every sound: a line of its own under
# every block, at two timings.
"$pw" captions "$work/Stream.tpa" --all -o "$work/empty.txt"
awk '/^\[/ {print; print "2.0 Welcome to Isla Sorna."; print "2.8 Please keep your hands inside."; next} {print}' \
  "$work/empty.txt" >"$work/a.txt"
sed 's/^2\.0 /1.6 /' "$work/a.txt" >"$work/b.txt"
"$pw" -q captions "$work/Stream.tpa" --apply "$work/a.txt"

# Seconds to the nanosecond of a command run as it is, with no shell or
# timer process between (GNU time's own figures are hundredths, and its start
# costs a third of an export); peak memory comes from a run of its own.
seconds() {
  local s e
  s=$(date +%s%N)
  "$@" >/dev/null 2>&1
  e=$(date +%s%N)
  awk -v s="$s" -v e="$e" 'BEGIN {printf "%.4f", (e - s) / 1e9}'
}
peakKiB() {
  /usr/bin/time -f '%M' -o "$work/time" "$@" >/dev/null 2>&1
  cat "$work/time"
}

# The apply writes a whole new archive in the old one's place, as cp onto a
# copy that exists does; the export reads each caption block once. Each run
# starts after a sync; the order turns each round, and each apply changes
# every sound. For scale, a rewrite that changes no sound (set of one id's
# volume) shows what the one writer costs on this machine.
declare -A t m
sheet=b
run_one() {  # name
  case $1 in
    apply) cmd="$pw -q captions $work/Stream.tpa --apply $work/$sheet.txt"
      sheet=$([ "$sheet" = a ] && echo b || echo a) ;;
    export) cmd="$pw -q captions $work/Stream.tpa -o $work/out.txt" ;;
    rewrite) cmd="$pw -q set $work/Stream.tpa s00001 --volume 0" ;;
    cp-over) cp "$work/Stream.tpa" "$work/copy.tpa"; cmd="cp $work/Stream.tpa $work/copy.tpa" ;;
  esac
  sync
  # The paths hold no spaces.
  # shellcheck disable=SC2086
  if [ "${2:-}" = memory ]; then m[$1]=$(peakKiB $cmd); else t[$1]+="$(seconds $cmd) "; fi
}
jobs=(apply export cp-over rewrite)
for ((r = 0; r < rounds; ++r)); do
  for ((j = 0; j < 4; ++j)); do run_one "${jobs[(r + j) % 4]}"; done
done
for j in "${jobs[@]}"; do run_one "$j" memory; done
rm -f "$work/copy.tpa"
"$pw" -q verify "$work/Stream.tpa"
changed=$(grep -c '^\[' "$work/out.txt")

med() { medianOf "${t[$1]}"; }
medratio() { medianRatio "${t[$1]}" "${t[$2]}"; }

over=$(medratio apply cp-over) speedup=$(medratio apply export) writer=$(medratio apply rewrite)
echo "## New captions for a whole archive"
echo
echo "A Stream.tpa of 400 sounds ($size MiB): \`captions --apply\` of a caption file that changes"
echo "all $changed captioned sounds, against \`cp\` of the archive onto an existing copy (the same"
echo "job: a whole file written in the place of another), and the export of its captions"
echo "(\`captions -o\`). $rounds rounds, the order turning, each run after a sync; times are"
echo "medians, ratios the median of the per-round ratios. Load average at the end:"
echo "$(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores."
echo
echo "| job | s | peak memory KiB |"
echo "|---|---|---|"
for j in apply export cp-over rewrite; do echo "| $j | $(med "$j") | ${m[$j]} |"; done
echo
echo "| measure | value | target | |"
echo "|---|---|---|---|"
echo "| apply against cp onto a copy | $over | ≤ 1.2 | $(verdict "$over" 1.2) |"
echo "| apply against export (times faster) | $speedup | ≥ 10 | $(verdict "$speedup" 10 ge) |"
echo "| apply against a rewrite that changes no sound | $writer | | |"
for j in apply export; do
  echo "| peak memory of the $j (max resident) | ${m[$j]} KiB | < 32 MiB | $(awk -v v="${m[$j]}" 'BEGIN {print (v < 32768) ? "met" : "MISSED"}') |"
done
