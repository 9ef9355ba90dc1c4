# What the bench sections share, sourced by each: medians, the median of the
# per-round ratios, and a target's verdict.

# The median of numbers given one per line.
median() { sort -g | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
# The median of a list of numbers separated by spaces.
medianOf() { echo "$1" | tr ' ' '\n' | grep . | median; }
# The median of the ratios a/b of two lists taken round by round: each
# round's runs share the machine's load of the moment, which a ratio of
# medians would not.
medianRatio() {
  paste -d' ' <(echo "$1" | tr ' ' '\n' | grep .) <(echo "$2" | tr ' ' '\n' | grep .) |
    awk '{print ($2 > 0) ? $1 / $2 : 0}' | median | awk '{printf "%.2f", $1}'
}
# The smaller of two numbers; the second when the first is "".
least() { awk -v a="$1" -v b="$2" 'BEGIN {print (a == "" || b < a) ? b : a}'; }
# User plus system seconds from a file GNU time wrote with -f '%U %S'.
cpuSeconds() { awk '{printf "%.2f", $1 + $2}' "$1"; }
# "met" or "MISSED": VALUE TARGET [le|ge], at most the target by default.
verdict() {
  awk -v v="$1" -v t="$2" -v op="${3:-le}" 'BEGIN {ok = (op == "le") ? v <= t : v >= t; print ok ? "met" : "MISSED"}'
}
