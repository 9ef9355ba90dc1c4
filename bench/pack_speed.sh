#!/usr/bin/env bash
# Packing and conversion against plain copies of the same bytes, interleaved
# over several rounds in one run; medians and their ratio, and peak memory.
set -euo pipefail
. "$(dirname "$0")/stats.bash"
build=$(cd "${1:-build}" && pwd)
pw="$build/packwright"
work="$build/bench-work"
rounds=${ROUNDS:-5}
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/cau"
mib() { du -sm "$1" | cut -f1; }
"$build/make_corpus" cau "$work/cau" 2000
mkdir -p "$work/wav" "$work/cau2" "$work/wav2" "$work/small"
"$build/make_corpus" wav "$work/wav" 2000
"$build/make_corpus" cau "$work/cau2" 4000
"$build/make_corpus" wav "$work/wav2" 4000
"$build/make_corpus" small "$work/small" 20000 1024

size_cau=$(mib "$work/cau") size_wav=$(mib "$work/wav") size_cau2=$(mib "$work/cau2") size_wav2=$(mib "$work/wav2")

# "seconds maxKiB" of one command, from GNU time.
measure() { /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>&1; cat "$work/time"; }

declare -A t m
# Each command starts with its outputs removed and the disk synced, and the
# order alternates between rounds, so neither pays for the other's writeback.
run_one() {  # name command cleanup
  bash -c "$3"
  sync
  read -r s k < <(measure bash -c "$2")
  t[$1]+="$s "
  m[$1]=$k
}
run_pair() {  # name-a name-b cmd-a cmd-b cleanup
  for ((r = 0; r < rounds; ++r)); do
    if ((r % 2 == 0)); then
      run_one "$1" "$3" "$5"; run_one "$2" "$4" "$5"
    else
      run_one "$2" "$4" "$5"; run_one "$1" "$3" "$5"
    fi
  done
  bash -c "$5"
}
med() { medianOf "${t[$1]}"; }
medratio() { medianRatio "${t[$1]}" "${t[$2]}"; }

clean="rm -rf $work/out $work/cau*/big* $work/small/small* $work/wav*/*.cau; mkdir -p $work/out"
run_pair pack cat "$pw pack $work/cau big.tpa" "cat $work/cau/*.cau > $work/out/big.cat" "$clean"
run_pair dir2caus cp "$pw dir2caus $work/wav" "cp $work/wav/*.wav $work/out/" "$clean"
run_pair pack2 cat2 "$pw pack $work/cau2 big.tpa" "cat $work/cau2/*.cau > $work/out/big.cat" "$clean"
run_pair dir2caus2 cp2 "$pw dir2caus $work/wav2" "cp $work/wav2/*.wav $work/out/" "$clean"
run_pair small smallcat "$pw pack $work/small small.tpa" "cat $work/small/*.cau > $work/out/small.cat" "$clean"

p=$(med pack) c=$(med cat) d=$(med dir2caus) k=$(med cp)
p2=$(med pack2) c2=$(med cat2) d2=$(med dir2caus2) k2=$(med cp2) s=$(med small) sc=$(med smallcat)
rp=$(medratio pack cat) rd=$(medratio dir2caus cp) rs=$(medratio small smallcat)
echo "## Packing and conversion speed"
echo
echo "$rounds rounds, the two commands alternating, each after a sync with its outputs removed;"
echo "times are medians, ratios the median of the per-round ratios. File sizes from 1 KiB to 4 MiB."
echo
echo "| job | corpus | Packwright s | baseline | baseline s | ratio | target | |"
echo "|---|---|---|---|---|---|---|---|"
echo "| pack | 2,000 CAU files, $size_cau MiB | $p | cat | $c | $rp | ≤ 1.05 | $(verdict "$rp" 1.05) |"
echo "| pack | 20,000 files of 1 KiB | $s | cat | $sc | $rs | ≤ 1.5 | $(verdict "$rs" 1.5) |"
echo "| dir2caus | 2,000 WAV files, $size_wav MiB | $d | cp | $k | $rd | ≤ 1.20 | $(verdict "$rd" 1.20) |"
echo "| pack | 4,000 CAU files, $size_cau2 MiB | $p2 | cat | $c2 | $(medratio pack2 cat2) | | |"
echo "| dir2caus | 4,000 WAV files, $size_wav2 MiB | $d2 | cp | $k2 | $(medratio dir2caus2 cp2) | | |"
echo
per=$(awk -v s="$s" 'BEGIN {printf "%.1f", s / 20000 * 1e6}')
perc=$(awk -v s="$sc" 'BEGIN {printf "%.1f", s / 20000 * 1e6}')
echo "Packing 20,000 small files costs $per µs per file; cat takes $perc µs."
echo
echo "| peak memory (max resident) | KiB | target |"
echo "|---|---|---|"
for job in pack dir2caus pack2 dir2caus2 small; do
  v=${m[$job]}
  echo "| $job | $v | $(awk -v v="$v" 'BEGIN {print (v < 32768) ? "< 32 MiB, met" : "MISSED"}') |"
done
