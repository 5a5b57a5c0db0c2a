#!/bin/sh
# Installs the game into a temporary prefix and plays it there as a player
# whose installed folders are read-only: a new game, a save from the field
# menu, quit; a second start continues from the save, which must live in the
# player's data directory. Usage: installed_game.sh BUILD_DIR
set -eu
build=$1
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
prefix=$work/prefix
home=$work/home
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/zentoquest share/zentoquest/KT.DAT share/zentoquest/QZ.DAT share/zentoquest/SE/ok.wav \
    share/zentoquest/SE/title.mp3 share/zentoquest/pictures/title.bmp share/applications/zentoquest.desktop \
    share/icons/hicolor/64x64/apps/zentoquest.png share/man/man6/zentoquest.6.gz share/doc/zentoquest/copyright share/doc/zentoquest/changelog.gz; do
    [ -f "$prefix/$f" ] || fail "$f was not installed"
done
grep -q '^Exec=zentoquest$' "$prefix/share/applications/zentoquest.desktop" || fail "desktop entry"

chmod -R a-w "$prefix/bin" "$prefix/share/zentoquest"
mkdir -p "$home"
chmod 755 "$work"
chmod 777 "$home"
# root writes anywhere, so the player is played by nobody.
if [ "$(id -u)" = 0 ]; then
    as="setpriv --reuid=65534 --regid=65534 --clear-groups"
else
    as=""
fi
play() {
    $as env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" "$prefix/bin/zentoquest" --headless "$@"
}

# Title, a new game in the first mode, the opening (Space until well after it
# ends; Space on the start cell examines nothing), a step left, the field
# menu's save into slot 1, then the menu's quit.
{
    printf '10 key SPACE\n30 key ENTER\n50 key ENTER\n'
    t=100
    while [ $t -le 900 ]; do
        echo "$t key SPACE"
        t=$((t + 40))
    done
    printf '1000 key LEFT\n1060 key ESC\n'
    for t in 1080 1100 1120 1140 1160 1180; do echo "$t key DOWN"; done
    printf '1220 key ENTER\n1260 key ENTER\n1300 key ENTER\n1360 key ESC\n'
    for t in 1380 1400 1420 1440 1460 1480 1500; do echo "$t key DOWN"; done
    printf '1540 key ENTER\n1540 answer ok\n'
} >"$home/save.txt"
printf '10 key SPACE\n30 key DOWN\n50 key DOWN\n70 key DOWN\n90 key ENTER\n' >"$home/continue.txt"

play --input "$home/save.txt" --ticks 5000 --dump-state "$home/first.json" || fail "first run"
save=$home/.local/share/zentoquest/KTSAVE.BIN
[ -f "$save" ] || fail "no save in the user's data directory"
[ ! -e "$prefix/share/zentoquest/KTSAVE.BIN" ] || fail "a save beside the installed data"
[ "$(wc -c <"$save")" -eq 2048 ] || fail "save is not 2048 bytes"
level=$(od -A n -t d2 -N 2 "$save" | tr -d ' ')
[ "$level" -ge 1 ] || fail "slot 1 is empty"
frames=$(sed -n 's/.*"frameCount": \([0-9]*\),.*/\1/p' "$home/first.json")
[ "$frames" -lt 5000 ] || fail "the menu's quit did not end the first run"
set -- $(od -A n -t d4 -j 120 -N 12 "$save")
x=$1 y=$2 map=$3

play --input "$home/continue.txt" --ticks 200 --dump-state "$home/second.json" || fail "second run"
for field in "\"scene\": 0," "\"heroX\": $x," "\"heroY\": $y," "\"mapNo\": $map,"; do
    grep -q "$field" "$home/second.json" || fail "continued game lacks $field"
done

# The settings command writes into the same save and opens no window.
out=$(play --speed 2 --easy on) || fail "settings command"
echo "$out" | grep -q "speed 2, easy on" || fail "settings report: $out"
[ "$(od -A n -t d4 -j 1540 -N 8 "$save" | tr -s ' ')" = " 2 1" ] || fail "settings block"
[ "$(od -A n -t d2 -N 2 "$save" | tr -d ' ')" = "$level" ] || fail "the settings command touched slot 1"
echo "installed game: saved at ($x, $y) on map $map and continued there"
