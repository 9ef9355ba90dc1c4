#!/usr/bin/env bash
# Builds libsoxr and libebur128 as static MinGW-w64 libraries into
# build-deps/mingw/ (include/, lib/), for the Windows programs. Debian packages
# both, but only for Linux, so the upstream tarball of each Debian source
# package is fetched and cross-built here.
#
# apt is pointed at a sources list, package lists and cache of its own under
# build-deps/apt/, so the machine's apt configuration stays as it is and no
# root is needed. A finished build is kept: a second run checks the stamp and
# returns at once. Remove build-deps/ to build again.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
deps="$root/build-deps"
prefix="$deps/mingw"
packages=(libsoxr libebur128)
jobs="${JOBS:-3}"

# The stamp names what the libraries were built from and with; a change of
# this script or of the compiler builds them again.
key="$(sha256sum "$0" | cut -d' ' -f1) $(x86_64-w64-mingw32-gcc -dumpfullversion 2>/dev/null || echo none)"
if [ -f "$prefix/.built" ] && [ "$(cat "$prefix/.built")" = "$key" ]; then
  exit 0
fi
command -v x86_64-w64-mingw32-gcc >/dev/null ||
  { echo "setup: x86_64-w64-mingw32-gcc is missing; install gcc-mingw-w64-x86-64" >&2; exit 1; }

echo "setup: building ${packages[*]} for MinGW-w64 in $prefix"
apt_dir="$deps/apt"
work="$deps/work"
rm -rf "$work" "$prefix.partial"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts" "$work"

# Debian's release as the machine knows it, so the sources match its packages.
codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
cat >"$apt_dir/sources.list" <<EOF
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $codename main
EOF
apt_opts=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/parts"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
  -o "Debug::NoLocking=1"
)
apt-get "${apt_opts[@]}" -qq update

# Only the upstream tarball is taken: Debian's own changes to these two are
# about its shared-library packaging, which a static build does not use.
# apt-helper checks the tarball against the hash in Debian's signed index.
tarball() {
  local line uri name hash
  line="$(apt-get "${apt_opts[@]}" -qq source --print-uris "$1" | grep "\.orig\.tar\." | head -n1)"
  [ -n "$line" ] || { echo "setup: no source package $1 in Debian $codename" >&2; exit 1; }
  read -r uri name _ hash <<<"$line"
  uri="${uri//\'/}"
  /usr/lib/apt/apt-helper -qq download-file "$uri" "$work/$name" "$hash" >&2
  echo "$work/$name"
}

toolchain="$root/cmake/mingw-w64.cmake"
build() {  # build <source folder> <cmake options...>
  local src="$1"
  shift
  cmake -S "$src" -B "$src/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix.partial" \
    -DBUILD_SHARED_LIBS=OFF -Wno-dev "$@" >"$src/configure.log" 2>&1 ||
    { cat "$src/configure.log" >&2; exit 1; }
  cmake --build "$src/build" -j"$jobs" >"$src/build.log" 2>&1 || { cat "$src/build.log" >&2; exit 1; }
  cmake --install "$src/build" >/dev/null
}

for p in "${packages[@]}"; do
  file="$(tarball "$p")"
  mkdir -p "$work/$p"
  tar -xf "$file" -C "$work/$p" --strip-components=1
done

# No OpenMP (the program runs one resampler a sound) and no libsamplerate
# look-alike interface; neither is used.
build "$work/libsoxr" -DWITH_OPENMP=OFF -DWITH_LSR_BINDINGS=OFF -DBUILD_TESTS=OFF \
  -DBUILD_EXAMPLES=OFF -DWITH_DEV_TRACE=OFF
build "$work/libebur128"

# Linked into the Windows programs, so their licences go out with them
# (libsoxr's LGPL 2.1 asks for its text beside the program).
mkdir -p "$prefix.partial/licenses"
cp "$work/libsoxr/COPYING.LGPL" "$prefix.partial/licenses/LICENSE-libsoxr.txt"
cp "$work/libebur128/COPYING" "$prefix.partial/licenses/LICENSE-libebur128.txt"

echo "$key" >"$prefix.partial/.built"
rm -rf "$prefix"
mv "$prefix.partial" "$prefix"
rm -rf "$work"
echo "setup: $prefix ready"
