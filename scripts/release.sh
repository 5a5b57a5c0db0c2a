#!/usr/bin/env bash
# Makes every download of one commit in a fresh tree and writes them to dist/:
# the Debian package, the Windows zip, the web folder as a zip, the source
# archive and SHA256SUMS. Refuses a work tree with uncommitted changes, so the
# files always match the commit they are named after.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if [ -n "$(git status --porcelain --untracked-files=normal)" ]; then
    echo "release: the work tree has uncommitted changes; commit or stash them first:" >&2
    git status --short >&2
    exit 1
fi
version=$(sed -n 's/^project(zentoquest VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || { echo "release: no version in CMakeLists.txt" >&2; exit 1; }
commit=$(git rev-parse HEAD)
echo "release: ZENTO QUEST $version from $commit"

"$root/scripts/install-deps.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/zentoquest-release.XXXXXX")
trap 'rm -rf "$work"' EXIT
src=$work/zentoquest-$version
git clone -q --no-hardlinks "$root" "$src"
git -C "$src" checkout -q "$commit"
# The libraries built from Debian's sources for the cross builds are kept
# between runs in the main tree's cache (they depend only on the scripts and
# the package versions, not on the game).
if [ -d "$root/build-deps" ]; then
    ln -s "$root/build-deps" "$src/build-deps"
fi

dist=$root/dist
mkdir -p "$dist"
name=zentoquest-$version

# Debian package.
cmake -S "$src" -B "$src/build-release" -DCMAKE_BUILD_TYPE=Release -DZQ_BUILD_TESTS=OFF -DZQ_BUILD_BENCH=OFF
cmake --build "$src/build-release" -j"$(nproc)"
(cd "$src/build-release" && cpack -G DEB -B "$work/deb")
deb=$(basename "$(ls "$work"/deb/zentoquest_*.deb)")
cp "$work/deb/$deb" "$dist/"

# Windows zip and web folder, each made by its own script in the fresh tree.
bash "$src/scripts/windows.sh"
cp "$src/dist/$name-windows-x64.zip" "$dist/"
bash "$src/scripts/web.sh"
rm -f "$dist/$name-web.zip"
(cd "$src/dist" && mv web "$name-web" && zip -q -r -X "$dist/$name-web.zip" "$name-web")

# Source.
git -C "$root" archive --format=tar.gz --prefix="$name/" -o "$dist/$name-source.tar.gz" "$commit"

files=("$deb" "$name-windows-x64.zip" "$name-web.zip" "$name-source.tar.gz")
(cd "$dist" && sha256sum "${files[@]}" >SHA256SUMS)
echo "release: ZENTO QUEST $version ($commit) in $dist:"
(cd "$dist" && ls -l "${files[@]}" SHA256SUMS)
