#!/usr/bin/env bash
# Builds the browser version into dist/web/, a static folder any web server
# can host; installs what is missing first.
#   bash scripts/web.sh            # build dist/web/
#   bash scripts/web.sh --serve    # build, then serve it on 127.0.0.1 and print the address
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
serve=0
port=${ZQ_WEB_PORT:-8000}
for a in "$@"; do
  case "$a" in
    --serve) serve=1 ;;
    *) echo "usage: bash scripts/web.sh [--serve]" >&2; exit 2 ;;
  esac
done
jobs=$(nproc)

"$root/scripts/install-deps.sh"
prefix=$(bash "$root/scripts/deps-web.sh" | tail -1)
export NODE_PATH=/usr/share/nodejs

# The game's data comes from the native tools.
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j"$jobs" --target zq_data zq_sounds

# The game itself, as WebAssembly.
cmake -S "$root" -B "$root/build-web" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/emscripten.cmake" \
  -DZQ_WEB_DEPS="$prefix" -DCMAKE_BUILD_TYPE=Release -DZQ_BUILD_TESTS=OFF -DZQ_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build-web" -j"$jobs" --target zentoquest

# dist/web: the page, the module, the data package and KT.DAT loaded before
# the first frame, and beside them what the page fetches when the game first needs
# it: the music on a piece's first play, the fonts at once (the title does
# not wait for them). late-files.json lists those.
bin="$root/build/bin"
dist="$root/dist/web"
stage="$root/build-web/stage"
rm -rf "$dist" "$stage"
mkdir -p "$dist/data/SE" "$dist/data/fonts" "$stage/SE"
cp "$bin/QZ.DAT" "$stage/"
# KT.DAT beside the package, packed; the page unpacks it (the plain file is
# for browsers that cannot).
cp "$bin/KT.DAT" "$dist/data/"
gzip -9nc "$bin/KT.DAT" >"$dist/data/KT.DAT.gz"
cp -r "$bin/pictures" "$stage/"
cp "$bin"/SE/*.wav "$stage/SE/"
python3 /usr/share/emscripten/tools/file_packager.py "$dist/game.data" \
  --preload "$stage@/data" --js-output="$dist/game-data.js" >/dev/null
cp /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf \
  /usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf "$dist/data/fonts/"
cp "$bin"/SE/*.mp3 "$dist/data/SE/"
late="{"
sep=""
for f in "$dist"/data/fonts/*.ttf "$dist"/data/SE/*.mp3; do
  late+="$sep\"${f#"$dist/data/"}\": $(stat -c %s "$f")"
  sep=", "
done
echo "$late}" >"$dist/late-files.json"
cp "$root/build-web/bin/zentoquest.js" "$root/build-web/bin/zentoquest.wasm" "$dist/"
cp "$root"/web/index.html "$root"/web/page.js "$root"/web/bank.js "$root"/web/page.css "$dist/"
cp "$root"/web/saves.js "$root"/web/offline.js "$root"/web/manifest.webmanifest "$dist/"
cp "$root/data/zentoquest.png" "$dist/icon.png"
# The question-bank template and example, downloadable from the page (ASCII
# names in the folder; the link saves the template under its Japanese name).
mkdir -p "$dist/banks"
cp "$root/banks/テンプレート.csv" "$dist/banks/template.csv"
cp "$root/banks/例題.csv" "$dist/banks/example.csv"
# The icons of the installed app, from the game's icon.
mkdir -p "$dist/icons"
python3 "$root/web/icons.py" "$root/data/zentoquest.png" "$dist/icons" 192 512
# The licences, listed by licenses/index.html (the page links to it): the
# program's (MIT) and the content's (CC BY 4.0), with a byte-order mark so
# that a browser reads them as UTF-8 whatever the server says; the fonts,
# which travel whole; the libraries built into zentoquest.wasm from
# Debian's sources, and Emscripten's runtime, as Debian describes them.
mkdir -p "$dist/licenses"
utf8() { { printf '\xef\xbb\xbf'; cat "$1"; } >"$2"; }
utf8 "$root/LICENSE" "$dist/licenses/LICENSE.txt"
utf8 "$root/content/LICENSE" "$dist/licenses/content-LICENSE.txt"
cp "$root/web/licenses.html" "$dist/licenses/index.html"
cp /usr/share/doc/fonts-ipafont-gothic/copyright "$dist/licenses/IPA-font.txt"
cp /usr/share/doc/fonts-liberation/copyright "$dist/licenses/Liberation-fonts.txt"
for lib in libsdl2-2.0-0:SDL2 libsdl2-ttf-2.0-0:SDL2_ttf libsdl2-mixer-2.0-0:SDL2_mixer \
  libfreetype6:FreeType libpng16-16:libpng zlib1g:zlib emscripten:Emscripten; do
  cp "/usr/share/doc/${lib%%:*}/copyright" "$dist/licenses/${lib#*:}.txt"
done
cp "$root/CREDITS.md" "$dist/licenses/CREDITS.md"

# The service worker keeps every file of this release but the plain KT.DAT
# (for browsers that cannot unpack, which are online) and fetches the music
# beside them. Its cache is named by the game's version and a digest of the
# files, so each release (and each rebuild) gets a cache of its own.
version=$(sed -n 's/^project(zentoquest VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
(
  cd "$dist"
  files=$(find . -type f ! -name sw.js ! -path ./data/KT.DAT ! -path './data/SE/*' -printf '%P\n' | LC_ALL=C sort)
  music=$(find data/SE -type f -name '*.mp3' | LC_ALL=C sort)
  digest=$(printf '%s\n' $files $music | xargs sha256sum | sha256sum | cut -c1-12)
  list() { printf "'%s', " "$@" | sed 's/, $//'; }
  sed -e "s|'@RELEASE@'|'$version-$digest'|" -e "s|'@FILES@'|'./', $(list $files)|" \
    -e "s|'@MUSIC@'|$(list $music)|" "$root/web/sw.js" >sw.js
)

echo "dist/web:"
(cd "$dist" && for f in index.html page.js zentoquest.js zentoquest.wasm game-data.js game.data data/KT.DAT.gz; do
  printf '  %-16s %9d bytes, %9d gzip\n' "$f" "$(stat -c %s "$f")" "$(gzip -9c "$f" | wc -c)"
done
printf '  %-16s %9d bytes, %9d gzip\n' "fonts" "$(cat data/fonts/*.ttf | wc -c)" \
  "$(cat data/fonts/*.ttf | gzip -9c | wc -c)"
printf '  %-16s %9d bytes, %9d gzip\n' "music (data/SE)" "$(cat data/SE/*.mp3 2>/dev/null | wc -c)" \
  "$(cat data/SE/*.mp3 2>/dev/null | gzip -9c | wc -c)")

if ((serve)); then
  echo "Serving on http://127.0.0.1:$port/ (Ctrl+C stops)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$dist"
fi
