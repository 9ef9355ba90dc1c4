#!/usr/bin/env bash
# list and verify of an archive in the game's layout, 100,000 identifiers
# over 2,000 shared sounds with collision records, against plain tools that
# read the same bytes, interleaved over several rounds in one run: medians,
# the median of the per-round ratios, and peak memory.
set -euo pipefail
. "$(dirname "$0")/stats.bash"
build=$(cd "${1:-build}" && pwd)
pw="$build/packwright"
work="$build/bench-read-work"
rounds=${ROUNDS:-5}
ids=100000 sounds=2000 records=500
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

archive="$work/game.tpa"
"$build/make_corpus" game "$archive" "$ids" "$sounds" "$records"
size=$(du -m "$archive" | cut -f1)
index=$((56 * ids))

measure() { /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>&1; cat "$work/time"; }

# list reads the index and prints a line per identifier: od does the same
# with each identifier's 56 bytes as one line of hex. verify reads every
# sound once: cksum reads every byte of the file once. Output goes to a file,
# as a terminal would slow both alike; the order turns each round.
declare -A t m
run_one() {  # name
  case $1 in
    list) cmd="$pw list $archive > $work/out" ;;
    od) cmd="od -An -tx4 -w56 -j24 -N$index $archive > $work/out" ;;
    verify) cmd="$pw -q verify $archive > $work/out" ;;
    cksum) cmd="cksum $archive > $work/out" ;;
  esac
  read -r s k < <(measure bash -c "$cmd")
  t[$1]+="$s "
  m[$1]=$k
}
jobs=(list od verify cksum)
for ((r = 0; r < rounds; ++r)); do
  for ((j = 0; j < 4; ++j)); do run_one "${jobs[(r + j) % 4]}"; done
done
# The archive is sound: verify finds nothing (its notes on shared sounds
# aside), and list shows every identifier.
"$pw" -q verify "$archive" >/dev/null 2>&1 || { echo "verify found problems in $archive" >&2; exit 1; }
lines=$("$pw" list "$archive" | wc -l)

med() { medianOf "${t[$1]}"; }
medratio() { medianRatio "${t[$1]}" "${t[$2]}"; }
commas() { echo "$1" | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta'; }
under32() { awk -v v="$1" 'BEGIN {print (v < 32768) ? "met" : "MISSED"}'; }

echo "## Listing and verifying a large game archive"
echo
echo "An archive in the game's layout ($size MiB): $(commas $ids) identifiers over $(commas $sounds) shared"
echo "sounds (1 to 64 KiB each) and $records collision records. \`list\` against \`od\` printing each"
echo "identifier's 56 bytes as a line, \`verify\` against \`cksum\` of the file; output to a"
echo "file. $rounds rounds, the order turning; times are medians, ratios the median of the"
echo "per-round ratios. \`list\` printed $(commas "$lines") lines. Load average at the end:"
echo "$(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores."
echo
echo "| job | Packwright s | baseline | baseline s | ratio | peak memory KiB | target | |"
echo "|---|---|---|---|---|---|---|---|"
echo "| list | $(med list) | od | $(med od) | $(medratio list od) | ${m[list]} | < 32 MiB | $(under32 "${m[list]}") |"
echo "| verify | $(med verify) | cksum | $(med cksum) | $(medratio verify cksum) | ${m[verify]} | < 32 MiB | $(under32 "${m[verify]}") |"
