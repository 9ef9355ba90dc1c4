#!/usr/bin/env bash
# Replacing one sound in a 1 GiB archive of 2,000 entries against cp of that
# archive, interleaved over several rounds in one run: medians, the median of
# the per-round ratios, and peak memory.
set -euo pipefail
. "$(dirname "$0")/stats.bash"
build=$(cd "${1:-build}" && pwd)
pw="$build/packwright"
work="$build/bench-edit-work"
rounds=${ROUNDS:-5}
rm -rf "$work"
mkdir -p "$work/cau" "$work/new"
trap 'rm -rf "$work"' EXIT

"$build/make_corpus" cau "$work/cau" 2000
"$pw" -q pack "$work/cau" -o "$work/big.tpa"
rm -rf "$work/cau"
# The new sound takes the id of entry 1000, at 200 KiB.
"$build/make_corpus" small "$work/new" 1 204800
mv "$work/new/s00000.cau" "$work/new/s01000.cau"
size=$(du -m "$work/big.tpa" | cut -f1)

measure() { /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>&1; cat "$work/time"; }

# The replace writes a whole new archive and puts it in the old one's place.
# cp does the same job onto a copy that exists (cp-over), and, for scale,
# onto a new name (cp-new), which frees and flushes nothing. Each run starts
# after a sync; the order turns each round.
declare -A t m
run_one() {  # name
  case $1 in
    replace) cmd="$pw add $work/big.tpa --replace $work/new/s01000.cau" ;;
    cp-over) cp "$work/big.tpa" "$work/copy.tpa"; cmd="cp $work/big.tpa $work/copy.tpa" ;;
    cp-new) rm -f "$work/copy.tpa"; cmd="cp $work/big.tpa $work/copy.tpa" ;;
  esac
  sync
  read -r s k < <(measure bash -c "$cmd")
  t[$1]+="$s "
  m[$1]=$k
}
jobs=(replace cp-over cp-new)
for ((r = 0; r < rounds; ++r)); do
  for ((j = 0; j < 3; ++j)); do run_one "${jobs[(r + j) % 3]}"; done
done
rm -f "$work/copy.tpa"
"$pw" -q verify "$work/big.tpa"

med() { medianOf "${t[$1]}"; }
medratio() { medianRatio "${t[$1]}" "${t[$2]}"; }

over=$(medratio replace cp-over) new=$(medratio replace cp-new) mem=${m[replace]}
echo "## Replacing one sound in a large archive"
echo
echo "An archive of 2,000 sounds ($size MiB): \`add --replace\` of one 200 KiB sound, against"
echo "\`cp\` of the archive onto an existing copy (the same job: a whole file written in the place"
echo "of another) and onto a new name. $rounds rounds, the order turning, each run after a sync;"
echo "times are medians, ratios the median of the per-round ratios. Load average at the end:"
echo "$(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores."
echo
echo "| job | s | peak memory KiB |"
echo "|---|---|---|"
for j in replace cp-over cp-new; do echo "| $j | $(med "$j") | ${m[$j]} |"; done
echo
echo "| measure | value | target | |"
echo "|---|---|---|---|"
echo "| replace against cp onto a copy | $over | ≤ 1.2 | $(verdict "$over" 1.2) |"
echo "| replace against cp to a new name | $new | | |"
echo "| peak memory of the replace (max resident) | $mem KiB | < 32 MiB | $(awk -v v="$mem" 'BEGIN {print (v < 32768) ? "met" : "MISSED"}') |"
