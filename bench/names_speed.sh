#!/usr/bin/env bash
# Recovering names from level files, on one processor: 1 GiB of stand-in level
# files (half binary, half script text) scanned for the ids of a 2,000-sound
# archive. The verdict is on MiB per second of CPU time (user plus system);
# grep over the same bytes, alternating with names round by round, is shown
# beside it as the baseline of the same run.
set -euo pipefail
. "$(dirname "$0")/stats.bash"
build=$(cd "${1:-build}" && pwd)
pw="$build/packwright"
work="$build/bench-names"
rounds=${ROUNDS:-5}
mib=${NAMES_MIB:-1024}
rm -rf "$work"
mkdir -p "$work/cau"
trap 'rm -rf "$work"' EXIT

"$build/make_corpus" small "$work/cau" 2000 64
"$pw" -q pack "$work/cau" ids.tpa
rm "$work/cau/ids_SampleIDs.txt"
"$build/make_level_bytes" "$work/levels.bin" "$mib" 2000
cat "$work/levels.bin" >/dev/null  # both start from the page cache

# Both commands run on one and the same processor where taskset is found, so
# that every round of each meets the same share of a shared machine: unpinned,
# rounds of one binary on the same bytes differed by up to half.
pin=""
cpu=$(($(nproc) - 1))
if taskset -c "$cpu" true 2>/dev/null; then pin="taskset -c $cpu"; fi

# "wall user+sys" seconds of one command, from GNU time. grep runs in the C
# locale, its output to a file, as a fair baseline.
measure() {
  /usr/bin/time -f '%e %U %S' -o "$work/time" $pin bash -c "$1" >/dev/null 2>&1
  awk '{printf "%s %.2f\n", $1, $2 + $3}' "$work/time"
}

names="$pw -q names $work/cau/ids.tpa $work/levels.bin -o $work/found.txt --force"
# grep's output goes to a file: with /dev/null it stops at the first match.
grep="LC_ALL=C grep -c -a -E '[[:print:]]{3,}' $work/levels.bin >$work/grep.out"
nw="" nc="" gw="" gc=""
load0=$(cut -d' ' -f1 /proc/loadavg 2>/dev/null || echo "?")
for ((r = 0; r < rounds; ++r)); do
  if ((r % 2 == 0)); then
    read -r w c < <(measure "$names"); nw+="$w " nc+="$c "
    read -r w c < <(measure "$grep"); gw+="$w " gc+="$c "
  else
    read -r w c < <(measure "$grep"); gw+="$w " gc+="$c "
    read -r w c < <(measure "$names"); nw+="$w " nc+="$c "
  fi
done
load1=$(cut -d' ' -f1 /proc/loadavg 2>/dev/null || echo "?")
rc=$(medianRatio "$nc" "$gc")
nw=$(medianOf "$nw") nc=$(medianOf "$nc") gw=$(medianOf "$gw") gc=$(medianOf "$gc")
found=$(grep -c "^INGAME SAMPLE: " "$work/found.txt" || true)
speed() { awk -v m="$mib" -v s="$1" 'BEGIN {printf "%.0f", (s > 0) ? m / s : 0}'; }

echo "## Recovering names from level files"
echo
echo "$mib MiB, half pseudo-random binary and half script text naming the sounds, against an"
echo "archive of 2,000 ids; median of $rounds rounds, the two commands alternating. names"
echo "runs on one processor; the target is on its CPU time (user plus system), and grep's"
echo "is the baseline of the same run, as a ratio (load average $load0 before, $load1"
echo "after). $found of 2,000 entries named.${pin:+ Both commands on processor ${pin##* }.}"
echo
echo "| measure | names | grep -c -a -E '[[:print:]]{3,}' | names / grep | target | |"
echo "|---|---|---|---|---|---|"
echo "| MiB/s (CPU) | $(speed "$nc") | $(speed "$gc") | | ≥ 200 | $(verdict "$(speed "$nc")" 200 ge) |"
echo "| CPU s | $nc | $gc | $rc | | |"
echo "| wall s | $nw | $gw | | | |"
