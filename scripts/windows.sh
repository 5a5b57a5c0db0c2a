#!/usr/bin/env bash
# Builds the Windows release on this Debian machine: installs what is
# missing, builds the static libraries from Debian's sources (kept in
# build-deps/windows/), the game's data with a native build (build/), the
# Windows program (build-windows/), and packs
# dist/zentoquest-<version>-windows-x64.zip.
#
#   bash scripts/windows.sh            # the zip
#   bash scripts/windows.sh --test     # the zip, then the Windows tests under Wine
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
run_tests=0
[[ "${1:-}" == --test ]] && run_tests=1

"$root/scripts/install-deps.sh"
"$root/scripts/install-deps.sh" wine wine64 zip unzip xvfb xauth
prefix=$(bash "$root/scripts/deps-windows.sh" | tail -n 1)

# The data (and the native program the tests compare with) from a native build.
if [[ ! -f "$root/build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQ_BUILD_BENCH=OFF
fi
cmake --build "$root/build" -j"$jobs" --target zq_data zq_example_data zentoquest

cmake -S "$root" -B "$root/build-windows" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DZQ_BUILD_BENCH=OFF -DZQ_WINDOWS_DEPS="$prefix" -DZQ_HOST_BUILD="$root/build" \
  -DZQ_WINDOWS_UNIT_TESTS=ON
cmake --build "$root/build-windows" -j"$jobs"

version=$(sed -n 's/^project(zentoquest VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
name=zentoquest-$version-windows-x64
stage="$root/build-windows/dist/$name"
bin="$root/build-windows/bin"
rm -rf "$stage"
mkdir -p "$stage/licenses" "$root/dist"
x86_64-w64-mingw32-strip -o "$stage/zentoquest.exe" "$bin/zentoquest.exe"
cp "$bin/KT.DAT" "$bin/QZ.DAT" "$stage/"
cp -r "$bin/SE" "$bin/pictures" "$bin/fonts" "$stage/"
# The question-bank template and example in banks/, the folder the game's
# F2 lists (under ASCII names, like every file of the zip).
mkdir -p "$stage/banks"
cp "$root/banks/テンプレート.csv" "$stage/banks/template.csv"
cp "$root/banks/例題.csv" "$stage/banks/example.csv"
# Texts for Notepad: UTF-8 with a byte-order mark, CRLF line ends.
text() { { printf '\xef\xbb\xbf'; sed 's/\r*$/\r/' "$1"; } >"$2"; }
sed "s/@VERSION@/$version/g" "$root/packaging/windows/README.txt.in" >"$stage/README.tmp"
text "$stage/README.tmp" "$stage/README.txt"
rm "$stage/README.tmp"
text "$root/CREDITS.md" "$stage/CREDITS.txt"
# The game's own terms: the program (MIT) and its content (CC BY 4.0).
text "$root/LICENSE" "$stage/licenses/LICENSE.txt"
text "$root/content/LICENSE" "$stage/licenses/content-LICENSE.txt"
for f in "$prefix"/licenses/*.txt; do text "$f" "$stage/licenses/$(basename "$f")"; done
text /usr/share/doc/fonts-ipafont-gothic/copyright "$stage/licenses/IPAGothic.txt"
text /usr/share/doc/fonts-liberation/copyright "$stage/licenses/LiberationSerif.txt"
text /usr/share/doc/mingw-w64-common/copyright "$stage/licenses/mingw-w64-runtime.txt"
text /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licenses/gcc-runtime-libstdc++.txt"
# File names inside the zip stay ASCII; the check is here so that no
# later addition slips through.
if (cd "$stage/.." && find "$name" | LC_ALL=C grep -q '[^ -~]'); then
  echo "windows.sh: a file name in the zip is not ASCII" >&2
  exit 1
fi
zip_file="$root/dist/$name.zip"
rm -f "$zip_file"
(cd "$stage/.." && TZ=UTC zip -q -r -X "$zip_file" "$name")
echo "$zip_file"

if ((run_tests)); then
  ctest --test-dir "$root/build-windows" --output-on-failure -j"$jobs" --timeout 900
fi
