#!/usr/bin/env bash
# Builds the libraries of the web build with Emscripten from Debian's source
# packages: zlib, libpng, FreeType, SDL2, SDL2_ttf and SDL2_mixer (WAV and
# the built-in MP3 decoder only). Emscripten's own ports cannot be used, as
# Debian's Emscripten keeps its cache read-only.
#
# The result goes to build-deps/web/prefix (outside git) and is rebuilt only
# when this script or a package version changes.
#   bash scripts/deps-web.sh               # prints the prefix on its last line
#   bash scripts/deps-web.sh --test-tools  # only installs Chromium and Node for tests/web
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work="$root/build-deps/web"
prefix="$work/prefix"
jobs=$(nproc)

need_root() {
  if [[ $(id -u) -ne 0 ]]; then sudo "$@"; else "$@"; fi
}

if [[ "${1:-}" == --test-tools ]]; then
  # The browser tests drive Debian's Chromium; npm ci fetches playwright-core.
  missing=()
  command -v chromium >/dev/null || missing+=(chromium)
  command -v node >/dev/null || missing+=(nodejs)
  command -v npm >/dev/null || missing+=(npm)
  if ((${#missing[@]})); then
    need_root apt-get -o DPkg::Lock::Timeout=900 update -qq
    DEBIAN_FRONTEND=noninteractive need_root apt-get -o DPkg::Lock::Timeout=900 install -y -qq "${missing[@]}"
  fi
  exit 0
fi

# Tools: Emscripten and what apt-get source needs.
missing=()
for pkg in emscripten dpkg-dev cmake; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if ((${#missing[@]})); then
  need_root apt-get -o DPkg::Lock::Timeout=900 update -qq
  DEBIAN_FRONTEND=noninteractive need_root apt-get -o DPkg::Lock::Timeout=900 install -y -qq "${missing[@]}"
fi

# Source entries for the archive the machine already uses, in a file of our
# own beside the machine's sources (never rewriting those).
if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  list=/etc/apt/sources.list.d/zentoquest-src.sources
  tmp=$(mktemp)
  shopt -s nullglob
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ "$f" == "$list" ]] && continue
    # deb822 stanzas of Debian's own archive, turned into source stanzas.
    awk 'BEGIN{RS=""; ORS="\n\n"} /Types:[ \t]*deb([ \t]|\n)/ && /debian/ {gsub(/Types:[^\n]*/, "Types: deb-src"); print}' "$f" >>"$tmp"
  done
  if [[ -f /etc/apt/sources.list ]]; then
    while read -r _ opts uri suite comps; do
      [[ "$opts" != \[* ]] && { comps="$suite $comps"; suite="$uri"; uri="$opts"; }
      printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n\n' "$uri" "$suite" "$comps" >>"$tmp"
    done < <(grep -E '^deb +' /etc/apt/sources.list | grep -i debian || true)
  fi
  if [[ ! -s "$tmp" ]]; then
    echo "deps-web: no Debian archive found in the apt sources to add source entries for" >&2
    exit 1
  fi
  echo "deps-web: adding source entries in $list"
  need_root install -m 644 "$tmp" "$list"
  rm -f "$tmp"
fi
if ! apt-cache showsrc zlib 2>/dev/null | grep -q '^Version:'; then
  need_root apt-get -o DPkg::Lock::Timeout=900 update -qq
fi

packages=(zlib libpng1.6 freetype libsdl2 libsdl2-ttf libsdl2-mixer)
versions=""
for p in "${packages[@]}"; do
  v=$(apt-cache showsrc "$p" 2>/dev/null | awk '/^Version:/{print $2}' | sort -Vru | tr '\n' ',')
  [[ -n "$v" ]] || { echo "deps-web: no source package $p" >&2; exit 1; }
  versions+="$p=$v "
done
stamp="$(sha256sum "$0" | cut -c1-16) $(emcc --version | head -1) $versions"
if [[ -f "$prefix/.stamp" && "$(cat "$prefix/.stamp")" == "$stamp" ]]; then
  echo "$prefix"
  exit 0
fi

# The downloaded sources stay while the versions stay.
if [[ "$(cat "$work/src/.versions" 2>/dev/null)" != "$versions" ]]; then rm -rf "$work/src"; fi
rm -rf "$prefix" "$work"/b-* "$work"/src/*/
mkdir -p "$work/src" "$prefix"
cd "$work/src"
# The newest version a mirror really holds (a security archive may list a
# source it does not serve).
for p in "${packages[@]}"; do
  compgen -G "${p}_*.dsc" >/dev/null && continue
  got=0
  for v in $(apt-cache showsrc "$p" | awk '/^Version:/{print $2}' | sort -Vru); do
    if apt-get source -qq --download-only "$p=$v" >/dev/null 2>&1; then
      got=1
      break
    fi
    rm -f "${p}_"*
  done
  ((got)) || { echo "deps-web: cannot download the source of $p" >&2; exit 1; }
done
echo "$versions" >.versions
for dsc in *.dsc; do dpkg-source -x --skip-patches "$dsc" >/dev/null 2>&1 || dpkg-source -x "$dsc" >/dev/null; done
srcdir() { find "$work/src" -maxdepth 1 -type d -name "$1-[0-9]*" | head -1; }

export NODE_PATH=/usr/share/nodejs
export CFLAGS="-O2" CXXFLAGS="-O2"
common=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF)
build() {  # name source-dir cmake-options...
  local name=$1 dir=$2
  shift 2
  echo "deps-web: building $name"
  emcmake cmake -S "$dir" -B "$work/b-$name" "${common[@]}" "$@" >"$work/$name.log" 2>&1 ||
    { tail -30 "$work/$name.log"; exit 1; }
  cmake --build "$work/b-$name" -j"$jobs" >>"$work/$name.log" 2>&1 || { tail -30 "$work/$name.log"; exit 1; }
  cmake --install "$work/b-$name" >>"$work/$name.log" 2>&1 || { tail -30 "$work/$name.log"; exit 1; }
}

build zlib "$(srcdir zlib)"
rm -f "$prefix"/lib/libz.so* 2>/dev/null || true
build png "$(srcdir libpng1.6)" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" -DM_LIBRARY=
build freetype "$(srcdir freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build sdl2 "$(srcdir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF \
  -DSDL2_DISABLE_SDL2MAIN=ON
build sdl2-ttf "$(srcdir libsdl2-ttf)" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_VENDORED=OFF \
  -DSDL2_DIR="$prefix/lib/cmake/SDL2" -Dfreetype_DIR="$prefix/lib/cmake/freetype" \
  -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2"
build sdl2-mixer "$(srcdir libsdl2-mixer)" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
  -DSDL2MIXER_WAVE=ON -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF \
  -DSDL2MIXER_OGG=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_WAVPACK=OFF -DSDL2_DIR="$prefix/lib/cmake/SDL2"

echo "$stamp" >"$prefix/.stamp"
echo "$prefix"
