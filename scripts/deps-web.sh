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
stamp="$(sha256sum "$0" | cut -c1-16) $(emcc --version | sed -n 1p) $versions"
if [[ -f "$prefix/.stamp" && "$(cat "$prefix/.stamp")" == "$stamp" ]]; then
  echo "$prefix"
  exit 0
fi

# The sources and the objects stay while the versions stay; an object is
# named after its source and flags, so a changed flag compiles it again.
if [[ "$(cat "$work/src/.versions" 2>/dev/null)" != "$versions" ]]; then rm -rf "$work/src" "$work/obj"; fi
rm -rf "$prefix"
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
if [[ ! -f .versions ]]; then
  for dsc in *.dsc; do dpkg-source -x "$dsc" >/dev/null 2>&1 || dpkg-source -x "$dsc"; done
  echo "$versions" >.versions
fi
srcdir() { find "$work/src" -maxdepth 1 -type d -name "$1-[0-9]*" | sed -n 1p; }

# Each library is compiled file by file into a static archive: a configure
# step would run hundreds of Emscripten test compiles, and the sources carry
# what their Emscripten builds need (SDL its own SDL_config_emscripten.h).
export NODE_PATH=/usr/share/nodejs
mkdir -p "$prefix/include/SDL2" "$prefix/lib"
library() {  # name, then: flags... -- sources...
  local name=$1 flags=()
  shift
  while [[ "$1" != -- ]]; do flags+=("$1"); shift; done
  shift
  echo "deps-web: building $name ($# files)"
  # One compiler run per source folder (Emscripten's start is slow), named
  # after the folder and the flags, so a changed flag compiles it again.
  export ZQ_CC_FLAGS="${flags[*]}" ZQ_CC_OBJ="$work/obj/$name"
  mkdir -p "$ZQ_CC_OBJ"
  local -A groups=()
  local f
  for f in "$@"; do groups[$(dirname "$f")]+="$f "; done
  # shellcheck disable=SC2016
  for f in "${!groups[@]}"; do printf "%s\n" "${groups[$f]% }"; done | xargs -P "$jobs" -I{} sh -c \
    'd="$ZQ_CC_OBJ/$(printf "%s %s" "$1" "$ZQ_CC_FLAGS" | md5sum | cut -c1-16)"
     [ -f "$d/done" ] && exit 0
     rm -rf "$d" && mkdir -p "$d" && cd "$d" && emcc -O2 $ZQ_CC_FLAGS -c $1 && touch done' sh {} \
    >>"$work/$name.log" 2>&1 || { tail -30 "$work/$name.log"; exit 1; }
  rm -f "$prefix/lib/lib$name.a"
  # q, not r: two folders may hold files of one name.
  local objs=()
  for f in "${!groups[@]}"; do
    objs+=("$ZQ_CC_OBJ/$(printf "%s %s" "${groups[$f]% }" "$ZQ_CC_FLAGS" | md5sum | cut -c1-16)"/*.o)
  done
  emar qc "$prefix/lib/lib$name.a" "${objs[@]}"
  emranlib "$prefix/lib/lib$name.a"
}

# zlib and libpng (the screenshots of the test mode are PNG files).
z=$(srcdir zlib)
library z -DHAVE_UNISTD_H -DHAVE_STDARG_H -- "$z"/{adler32,compress,crc32,deflate,gzclose,gzlib,gzread,gzwrite,infback,inffast,inflate,inftrees,trees,uncompr,zutil}.c
cp "$z/zlib.h" "$z/zconf.h" "$prefix/include/"
png=$(srcdir libpng1.6)
cp "$png/scripts/pnglibconf.h.prebuilt" "$png/pnglibconf.h"
library png16 -I"$prefix/include" -- \
  "$png"/{png,pngerror,pngget,pngmem,pngpread,pngread,pngrio,pngrtran,pngrutil,pngset,pngtrans,pngwio,pngwrite,pngwtran,pngwutil}.c
cp "$png/png.h" "$png/pngconf.h" "$png/pnglibconf.h" "$prefix/include/"

# FreeType with its usual modules (its own copy of zlib for gzip).
ft=$(srcdir freetype)
ft_sources=("$ft"/src/base/{ftsystem,ftinit,ftdebug,ftbase,ftbbox,ftbdf,ftbitmap,ftcid,ftfstype,ftgasp,ftglyph,ftgxval,ftmm,ftotval,ftpatent,ftpfr,ftstroke,ftsynth,fttype1,ftwinfnt}.c
  "$ft"/src/{autofit/autofit,bdf/bdf,cff/cff,cid/type1cid,lzw/ftlzw,pcf/pcf,pfr/pfr,psaux/psaux,pshinter/pshinter,psnames/psnames,raster/raster,sdf/sdf,sfnt/sfnt,smooth/smooth,svg/svg,truetype/truetype,type1/type1,type42/type42,winfonts/winfnt}.c)
library freetype -DFT2_BUILD_LIBRARY -I"$ft/include" -- "${ft_sources[@]}"
# Its gzip support on the zlib above, not on a second copy of zlib's own.
library ftgzip -DFT2_BUILD_LIBRARY -DFT_CONFIG_OPTION_SYSTEM_ZLIB -I"$ft/include" -I"$prefix/include" -- \
  "$ft/src/gzip/ftgzip.c"
cp -r "$ft/include/freetype" "$ft/include/ft2build.h" "$prefix/include/"

# SDL2: the generic parts and the Emscripten drivers; a file of a driver the
# configuration leaves out compiles to nothing.
sdl=$(srcdir libsdl2)
mapfile -t sdl_sources < <(cd "$sdl" && find src -name '*.c' | grep -E \
  '^src/[^/]+\.c$|^src/[a-z]+/[^/]+\.c$|/(emscripten|dummy|disk|generic|dlopen|software|opengles2|yuv2rgb|virtual)/[^/]+\.c$|^src/(libm|stdlib)/|^src/timer/unix/' |
  grep -vE '^src/(test|main)/|^src/hidapi/|^src/video/khronos|/SDL_dynapi\.c$' | sed "s|^|$sdl/|")
library SDL2 -I"$sdl/include" -- "${sdl_sources[@]}"
cp "$sdl"/include/*.h "$prefix/include/SDL2/"

# SDL2_ttf on that FreeType; SDL2_mixer with WAV and its built-in MP3 decoder.
ttf=$(srcdir libsdl2-ttf)
library SDL2_ttf -I"$prefix/include/SDL2" -I"$prefix/include" -- "$ttf/SDL_ttf.c"
cp "$ttf/SDL_ttf.h" "$prefix/include/SDL2/"
mix=$(srcdir libsdl2-mixer)
library SDL2_mixer -DMUSIC_WAV -DMUSIC_MP3_DRMP3 -I"$mix/include" -I"$mix/src" -I"$mix/src/codecs" \
  -I"$prefix/include/SDL2" -- "$mix"/src/*.c "$mix"/src/codecs/{music_wav,music_drmp3,mp3utils,load_aiff,load_voc}.c
cp "$mix/include/SDL_mixer.h" "$prefix/include/SDL2/"

echo "$stamp" >"$prefix/.stamp"
echo "$prefix"
