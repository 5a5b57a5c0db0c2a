#!/usr/bin/env bash
# Builds the libraries the Windows program links statically (zlib, libpng,
# FreeType, SDL2, SDL2_ttf, SDL2_mixer) from Debian's own source packages
# with the mingw-w64 cross compiler, into build-deps/windows/prefix.
#
# The result is kept: it is built again only when this script or one of the
# source versions changes. Installs the cross tools and adds source entries
# for the archive the machine already uses when they are missing.
#
#   bash scripts/deps-windows.sh          # prints the prefix on its last line
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache="$root/build-deps/windows"
prefix="$cache/prefix"
host=x86_64-w64-mingw32
jobs=$(nproc)
sources=(zlib libpng1.6 freetype libsdl2 libsdl2-ttf libsdl2-mixer)

as_root() {
  if [[ $(id -u) -eq 0 ]]; then "$@"; else sudo "$@"; fi
}

need_packages() { bash "$root/scripts/install-deps.sh" "$@"; }

# Source entries for the Debian archive the machine installs from, in a file
# of our own; the machine's own lists are left as they are.
add_source_entries() {
  if apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Package:'; then return; fi
  local out=/etc/apt/sources.list.d/zentoquest-deb-src.sources tmp f
  # Entries that exist but were never fetched only need an update.
  if grep -qsE '^(Types:.*deb-src|deb-src[[:space:]])' /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
    /etc/apt/sources.list.d/*.sources; then
    as_root apt-get update -qq
    if apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Package:'; then return; fi
  fi
  tmp=$(mktemp)
  # deb822 files: every binary stanza of a Debian archive, as deb-src.
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -e "$f" && "$f" != "$out" ]] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[ \t]*deb[ \t]*(\n|$)/ && /debian\.org/ {
           sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >>"$tmp"
  done
  # One-line lists.
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -e "$f" ]] || continue
    grep -E '^deb[[:space:]]+[^[]*debian\.org' "$f" 2>/dev/null | while read -r _ uri suite components; do
      printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n\n' "$uri" "$suite" "$components" >>"$tmp"
    done
  done
  if [[ ! -s "$tmp" ]]; then
    echo "deps-windows: no Debian archive found in /etc/apt to take sources from" >&2
    exit 1
  fi
  echo "Adding source entries: $out"
  as_root install -m 644 "$tmp" "$out"
  rm -f "$tmp"
  as_root apt-get update -qq
}

need_packages g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
  mingw-w64-tools dpkg-dev make autoconf automake libtool pkg-config cmake googletest
add_source_entries

# The stamp: this script and the source versions on offer.
available() { apt-cache showsrc --only-source "$1" 2>/dev/null | awk '/^Version:/ { print $2 }' | sort -Vru; }
versions=""
for s in "${sources[@]}"; do
  v=$(available "$s" | tr '\n' ' ')
  [[ -n "$v" ]] || { echo "deps-windows: no source package $s" >&2; exit 1; }
  versions+="$s=$v"
done
if [[ -f "$cache/stamp" && "$(cat "$cache/stamp")" == "$(sha256sum "$0" | cut -d' ' -f1) $versions" ]]; then
  echo "$prefix"
  exit 0
fi

# The sources are fetched again only when the archive offers other versions;
# then everything is built afresh.
if [[ "$(cat "$cache/src/versions" 2>/dev/null)" != "$versions" ]]; then
  rm -rf "$cache/src" "$cache/done" "$prefix"
  mkdir -p "$cache/src"
  cd "$cache/src"
  # The newest version the archive serves (a security update's source may
  # be missing from a mirror that carries its binaries).
  for s in "${sources[@]}"; do
    got=""
    for v in $(available "$s"); do
      if apt-get source -qq --only-source "$s=$v" >"$cache/fetch.log" 2>&1; then
        got=$v
        break
      fi
    done
    [[ -n "$got" ]] || { cat "$cache/fetch.log" >&2; echo "deps-windows: cannot fetch the source of $s" >&2; exit 1; }
    echo "source $s $got"
  done
  echo "$versions" >"$cache/src/versions"
fi
mkdir -p "$prefix/lib/pkgconfig" "$prefix/include" "$prefix/licenses" "$cache/done"
srcdir() { find "$cache/src" -maxdepth 1 -type d -name "$1-*" | sort | head -n 1; }

export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
export PKG_CONFIG_PATH=""
export CPPFLAGS="-I$prefix/include"
export LDFLAGS="-L$prefix/lib"
cross=(--host="$host" --prefix="$prefix" --disable-shared --enable-static)
cmake_cross=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DZQ_WINDOWS_DEPS="$prefix"
  -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF)

# A pkg-config file for a library built without one.
pc() { # name version requires libs
  printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\nName: %s\nDescription: %s\nVersion: %s\nRequires: %s\nLibs: -L${libdir} %s\nCflags: -I${includedir} -I${includedir}/SDL2\n' \
    "$prefix" "$1" "$1" "$2" "$3" "$4" >"$prefix/lib/pkgconfig/$1.pc"
}

build_zlib() {
  cd "$(srcdir zlib)"
  mkdir -p "$cache/zlib"
  for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees \
    uncompr zutil; do
    "$host-gcc" -O2 -c "$c.c" -o "$cache/zlib/$c.o"
  done
  "$host-ar" rcs "$prefix/lib/libz.a" "$cache"/zlib/*.o
  cp zlib.h zconf.h "$prefix/include/"
  pc zlib "$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' zlib.h)" "" -lz
  cp debian/copyright "$prefix/licenses/zlib.txt"
}

build_libpng() {
  cd "$(srcdir libpng1.6)"
  ./configure -q "${cross[@]}"
  make -s -j"$jobs"
  make -s install
  cp LICENSE "$prefix/licenses/libpng.txt"
}

build_freetype() {
  cd "$(srcdir freetype)"
  # With the zlib libpng needs anyway: "without zlib" would build FreeType's
  # own copy of it, whose symbols clash with the real one.
  make -s distclean >/dev/null 2>&1 || true
  ./configure -q "${cross[@]}" --with-zlib=yes --without-png --without-harfbuzz --without-bzip2 --without-brotli
  make -s -j"$jobs"
  make -s install
  cp docs/FTL.TXT "$prefix/licenses/FreeType.txt"
}

build_sdl2() {
  cd "$(srcdir libsdl2)"
  ./configure -q "${cross[@]}"
  make -s -j"$jobs"
  make -s install
  cp LICENSE.txt "$prefix/licenses/SDL2.txt"
}

build_sdl2_ttf() {
  cd "$(srcdir libsdl2-ttf)"
  cmake -S . -B "$cache/build-ttf" "${cmake_cross[@]}" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF \
    -DSDL2TTF_HARFBUZZ=OFF >/dev/null
  cmake --build "$cache/build-ttf" -j"$jobs" >/dev/null
  cmake --install "$cache/build-ttf" >/dev/null
  lib=$(basename "$(ls "$prefix"/lib/libSDL2_ttf*.a | head -n 1)" .a)
  pc SDL2_ttf 2.20.1 "sdl2 freetype2" "-l${lib#lib}"
  cp LICENSE.txt "$prefix/licenses/SDL2_ttf.txt"
}

# Music as WAV and MP3 (the built-in dr_mp3), no outside codec libraries.
build_sdl2_mixer() {
  cd "$(srcdir libsdl2-mixer)"
  cmake -S . -B "$cache/build-mixer" "${cmake_cross[@]}" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
    -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON \
    -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_WAVE=ON >/dev/null
  cmake --build "$cache/build-mixer" -j"$jobs" >/dev/null
  cmake --install "$cache/build-mixer" >/dev/null
  lib=$(basename "$(ls "$prefix"/lib/libSDL2_mixer*.a | head -n 1)" .a)
  pc SDL2_mixer 2.6.2 sdl2 "-l${lib#lib} -lwinmm"
  cp LICENSE.txt "$prefix/licenses/SDL2_mixer.txt"
}

# GoogleTest for the Windows build of the tests, from Debian's googletest.
build_googletest() {
  cmake -S /usr/src/googletest -B "$cache/build-googletest" "${cmake_cross[@]}" -DBUILD_GMOCK=OFF >/dev/null
  cmake --build "$cache/build-googletest" -j"$jobs" >/dev/null
  cmake --install "$cache/build-googletest" >/dev/null
}

# Each step runs again only when its recipe or the versions change, so that
# mending one step does not rebuild the others.
for step in zlib libpng freetype sdl2 sdl2_ttf sdl2_mixer googletest; do
  key=$(printf '%s\n%s\n' "$versions" "$(declare -f "build_$step")" | sha256sum | cut -d' ' -f1)
  [[ "$(cat "$cache/done/$step" 2>/dev/null)" == "$key" ]] && continue
  echo "Building $step for Windows"
  (set -e; "build_$step")
  echo "$key" >"$cache/done/$step"
done
echo "$(sha256sum "$0" | cut -d' ' -f1) $versions" >"$cache/stamp"
echo "$prefix"
