#!/usr/bin/env bash
# make bench: runs every bench/*.sh section with the build tree as $1, prints
# their tables and collects them in BUILD/bench.md.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
out="$build/bench.md"
{
  echo "# Packwright benchmarks"
  echo
  echo "$(date -u +%Y-%m-%d), $(nproc) cores, $(uname -m)"
  for section in "$here"/*.sh; do
    [ "$(basename "$section")" = run.sh ] && continue
    echo
    bash "$section" "$build"
  done
} | tee "$out"
echo
echo "written to $out"
