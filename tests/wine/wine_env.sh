# Sourced by the scripts that run Windows programs under Wine. Sets $wine_bin
# to Wine's 64-bit program and exports a quiet environment on the prefix
# given; returns 1, saying so, when Wine is missing.
# Usage: . wine_env.sh PREFIX CALLER
# Afterwards wine_wait lets that prefix's wineserver finish.
wine_bin=""
for candidate in /usr/lib/wine/wine64 "$(command -v wine64 || true)" "$(command -v wine || true)"; do
  if [ -n "$candidate" ] && [ -x "$candidate" ]; then wine_bin=$candidate; break; fi
done
if [ -z "$wine_bin" ]; then
  echo "$2: Wine is needed (make setup installs it)" >&2
  return 1
fi
export WINEPREFIX=$1 WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko download prompts in a fresh prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="

wine_wait() {
  local server
  server=$(dirname "$wine_bin")/wineserver
  [ -x "$server" ] || server=$(command -v wineserver || true)
  [ -n "$server" ] && timeout 30 "$server" -w 2>/dev/null
  return 0
}
