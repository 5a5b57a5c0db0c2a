#!/usr/bin/env bash
# Builds the Debian package from a finished build and checks what a packager
# and a player would: the control fields, the file list, a start of the game
# unpacked into a temporary root, and lintian. Usage: deb_package.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$work"/out/zentoquest_*.deb)
[ "$(basename "$deb")" = "zentoquest_${version}_$(dpkg --print-architecture).deb" ] || fail "file name $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zentoquest ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), expected $version"
depends=$(field Depends)
echo "Depends: $depends"
for lib in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 libpng16-16 fonts-ipafont-gothic fonts-liberation; do
    grep -q -E "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib"
done

dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's#^\./#/#' >"$work/files"
for f in /usr/games/zentoquest /usr/share/games/zentoquest/KT.DAT /usr/share/games/zentoquest/QZ.DAT \
    /usr/share/games/zentoquest/SE/title.mp3 /usr/share/games/zentoquest/pictures/title.bmp \
    /usr/share/applications/zentoquest.desktop /usr/share/icons/hicolor/64x64/apps/zentoquest.png \
    /usr/share/man/man6/zentoquest.6.gz /usr/share/doc/zentoquest/copyright \
    /usr/share/doc/zentoquest/changelog.gz /usr/share/doc/zentoquest/テンプレート.csv \
    /usr/share/doc/zentoquest/例題.csv; do
    grep -qx "$f" "$work/files" || fail "$f is not in the package"
done
if grep -v -E '^/usr/(games|share)/' "$work/files" | grep -v -x -E '/|/usr/'; then
    fail "files outside /usr/games and /usr/share"
fi

# The unpacked program finds its data in ../share/games/zentoquest and reaches the
# title (scene 9).
root=$work/root
dpkg-deb -x "$deb" "$root"
# Both licence texts, in the machine-readable copyright file, and no word
# left that the terms are yet to come.
bash "$(dirname "$0")/licence_terms.sh" "$root" "the Debian package"
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    "$root/usr/share/doc/zentoquest/copyright" || fail "the copyright file is not in the machine-readable format"
"$root/usr/games/zentoquest" --version | grep -qx "ZENTO QUEST $version" || fail "--version"
mkdir -p "$work/save"
"$root/usr/games/zentoquest" --headless --ticks 10 --save-dir "$work/save" --dump-state "$work/state.json" ||
    fail "the unpacked game did not run"
grep -q "\"scene\": 9," "$work/state.json" || { head -c 600 "$work/state.json" >&2; fail "not at the title"; }

# Started as an installed game is (no folder options; as root in CI, who could
# write anywhere), the game leaves the package's folders as installed: the save
# and its lock go to the user's data folder, $XDG_DATA_HOME when set.
data=$root/usr/share/games/zentoquest
listing() { (cd "$root" && find . -printf '%p %m %s\n' | LC_ALL=C sort && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum); }
listing >"$work/before"
mkdir -p "$work/home" "$work/xdg"
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$work/home" "$root/usr/games/zentoquest" --headless --ticks 10 ||
    fail "the installed game did not start as $(id -un)"
[ "$(wc -c <"$work/home/.local/share/zentoquest/KTSAVE.BIN")" -eq 2048 ] || fail "no save in ~/.local/share/zentoquest"
env XDG_DATA_HOME="$work/xdg" HOME="$work/home" "$root/usr/games/zentoquest" --headless --ticks 10 ||
    fail "the installed game did not start with XDG_DATA_HOME"
[ -f "$work/xdg/zentoquest/KTSAVE.BIN" ] || fail "no save in \$XDG_DATA_HOME/zentoquest"
listing >"$work/after"
diff "$work/before" "$work/after" >&2 || fail "the installed files changed ($(id -un) started the game)"
[ ! -e "$data/KTSAVE.BIN" ] && [ ! -e "$data/KTSAVE.BIN.lock" ] || fail "a save or lock beside the installed data"

# lintian: no errors and no warnings; the log lists everything it says.
if command -v lintian >/dev/null; then
    lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
    cat "$work/lintian.log"
    ! grep -q '^[EW]:' "$work/lintian.log" || fail "lintian reports errors or warnings"
else
    fail "lintian is not installed (scripts/install-deps.sh installs it)"
fi
echo "ok: $(basename "$deb") $(stat -c %s "$deb") bytes"
