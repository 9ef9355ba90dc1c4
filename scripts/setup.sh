#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build and the tests need and
# the machine lacks. Safe to run again: it only installs what is missing.
set -euo pipefail

packages=(
  cmake make g++ pkg-config
  googletest libgtest-dev libcli11-dev nlohmann-json3-dev
  libsoxr-dev libebur128-dev
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
  wine wine64 xvfb xauth
  python3 python3-pil fonts-dejavu-core
  sox ffmpeg bsdutils zip unzip
  clang libclang-rt-14-dev llvm time
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The Windows programs link libsoxr and libebur128 statically, so the release
# zip needs nothing beside it. Debian ships neither for MinGW, so they are
# built here from the upstream tarballs of Debian's source packages.
bash "$(dirname "$0")/mingw_deps.sh"
