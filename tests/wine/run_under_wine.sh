#!/usr/bin/env bash
# Runs the Windows test driver under Wine on a private Xvfb screen of
# 1024 x 768 and passes on its exit code; arguments after the driver go to it.
# Usage: run_under_wine.sh BUILD_DIR DRIVER_EXE [ARG...]
set -uo pipefail

build_dir=$(cd "$1" && pwd)
driver=$2
shift 2

. "$(dirname "$0")/wine_env.sh" "${PW_WINEPREFIX:-$build_dir/wineprefix}" run_under_wine || exit 1
if ! command -v Xvfb >/dev/null; then
  echo "run_under_wine: Xvfb is needed (make setup installs it)" >&2
  exit 1
fi

xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number to fd 3.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  sleep 0.1
done
display_number=$(tr -dc '0-9' <"$display_file")
rm -f "$display_file"
if [ -z "$display_number" ]; then
  echo "run_under_wine: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$display_number"

# Xvfb has no window manager: Wine then draws title bars and frames itself,
# so the screenshot shows them.
if [ ! -f "$WINEPREFIX/.undecorated" ]; then
  "$wine_bin" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1 &&
    touch "$WINEPREFIX/.undecorated"
fi

# No sound device, whatever the machine has: the cases check that playing
# then says so and nothing else fails, and no run makes a noise.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winealsa.drv,winepulse.drv,wineoss.drv,winecoreaudio.drv="

# The archive window's picture of this run, compared with the stored one.
shot="$build_dir/archive-window.bmp"
rm -f "$shot"

# The file dialogs remark on the Z: drive having no volume label; noise here.
"$wine_bin" "$driver" "$@" 2> >(grep -v "FS volume label and serial are not available" >&2)
status=$?

# Let this prefix's wineserver finish before Xvfb goes.
wine_wait

# A broken layout (a control missing, moved or overlapping) fails the run.
# The picture is stored at tests/wine/archive-window.png; after a change to
# the window's looks, look at build/archive-window.png and copy it there.
if [ $# -eq 0 ]; then
  if [ ! -f "$shot" ]; then
    echo "run_under_wine: no screenshot of the archive window was taken" >&2
    status=1
  elif ! python3 "$(dirname "$0")/compare_shot.py" "$shot" "$(dirname "$0")/archive-window.png" \
    --write-png "$build_dir/archive-window.png"; then
    status=1
  fi
fi

for shot in screenshot job-strip; do
  if [ -f "$build_dir/$shot.bmp" ] && [ -x /usr/bin/python3 ]; then
    /usr/bin/python3 - "$build_dir/$shot.bmp" "$build_dir/$shot.png" <<'PY' 2>/dev/null || true
import sys
from PIL import Image
Image.open(sys.argv[1]).save(sys.argv[2])
PY
  fi
done
exit $status
