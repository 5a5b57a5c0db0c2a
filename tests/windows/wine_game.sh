#!/usr/bin/env bash
# Plays the Windows program under Wine as a player would and checks what
# the player sees and what the files hold.
#
#   wine_game.sh CASE WINDOWS_BIN NATIVE_BIN WINE WINEPREFIX
#
# program-file      the .exe: only Windows' own DLLs, a GUI program with an
#                   icon, --version answers
# same-replay       one replay (new game, a talk, a battle, a save; then
#                   continue) gives the same state, picture and save file
#                   on Linux and on Windows
# japanese-folder   unpacked into a folder with a Japanese name, the game
#                   finds its data, saves beside itself and continues
# japanese-bank     a Shift-JIS CSV (what a Japanese spreadsheet saves) in a
#                   folder with a Japanese name, given with --bank: the first
#                   battle asks its question
# read-only-folder  a read-only game folder sends the save to %APPDATA%
#                   and continues there (asked for a Japanese user name;
#                   Wine 8 keeps the Unix one)
set -euo pipefail
case=$1 winbin=$2 nativebin=$3 wine=$4 prefix=$5
here=$(cd "$(dirname "$0")" && pwd)
export LC_ALL=C.UTF-8 WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= DISPLAY=
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# Wine's drive Z: is the Unix root.
dos() { printf 'Z:%s' "$1"; }
clock=(--clock 1800000000)

# The replays: a new game, the opening, a talk with the king, out onto the
# fields and a battle, then the field menu's save into slot 1 and its quit
# (tick 6700); the second continues from slot 1.
first=$here/replays/talk_fight_save.txt
second=$here/replays/continue.txt

# A copy of the Windows program with its data in folder $1.
unpack() {
  mkdir -p "$1"
  cp "$winbin/zentoquest.exe" "$winbin/KT.DAT" "$winbin/QZ.DAT" "$1/"
  cp -r "$winbin/SE" "$winbin/pictures" "$winbin/fonts" "$1/"
}

# The position a save slot holds, as the state dump names it.
slot_position() {
  set -- $(od -A n -t d4 -j 120 -N 12 "$1")
  printf '"heroX": %s,\n"heroY": %s,\n"mapNo": %s,\n' "$1" "$2" "$3"
}
continued_at() {
  local json=$1 save=$2 line
  grep -q '"scene": 0,' "$json" || fail "the continued game is not on the field"
  while read -r line; do
    grep -q "$line" "$json" || fail "the continued game lacks $line (saved: $(slot_position "$save" | tr '\n' ' '))"
  done < <(slot_position "$save")
}

case $case in
program-file)
  exe=$winbin/zentoquest.exe
  dump=$(x86_64-w64-mingw32-objdump -p "$exe")
  # Windows' own DLLs only: nothing of SDL, the C++ runtime or pthreads.
  allowed=' kernel32.dll user32.dll gdi32.dll winmm.dll imm32.dll ole32.dll oleaut32.dll version.dll advapi32.dll
    setupapi.dll shell32.dll msvcrt.dll shlwapi.dll cfgmgr32.dll hid.dll '
  allowed=" $(echo $allowed) "
  dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump" | tr 'A-Z' 'a-z')
  [[ -n "$dlls" ]] || fail "no import table found"
  for dll in $dlls; do
    [[ "$allowed" == *" $dll "* || "$dll" == api-ms-win-* ]] || fail "imports $dll, which Windows does not have"
  done
  grep -q 'Subsystem.*(Windows GUI)' <<<"$dump" || fail "not a GUI program (a console window would open)"
  x86_64-w64-mingw32-objdump -h "$exe" | grep -q '\.rsrc' || fail "no resources (icon) in the program"
  version=$("$wine" "$exe" --version 2>&1 | tr -d '\r') || fail "--version failed"
  expected=$("$nativebin/zentoquest" --version)
  [[ "$version" == "$expected" ]] || fail "--version says '$version', the native build '$expected'"
  echo "imports: $(echo $dlls); $version"
  ;;

same-replay)
  # Three runs on each side: the first replay stopped in its battle, the
  # whole first replay, and the continued game.
  mkdir -p "$work/linux" "$work/windows"
  for side in linux windows; do
    out=$work/$side
    for run in battle first second; do
      replay=$first ticks=8000
      [[ $run == battle ]] && ticks=5000
      [[ $run == second ]] && replay=$second ticks=300
      args=(--headless "${clock[@]}" --ticks "$ticks")
      if [[ $side == linux ]]; then
        "$nativebin/zentoquest" "${args[@]}" --save-dir "$out/$run" --input "$replay" --dump-state "$out/$run.json" \
          --screenshot "$out/$run.png" || fail "linux $run run"
      else
        "$wine" "$winbin/zentoquest.exe" "${args[@]}" --save-dir "$(dos "$out/$run")" --input "$(dos "$replay")" \
          --dump-state "$(dos "$out/$run.json")" --screenshot "$(dos "$out/$run.png")" || fail "windows $run run"
      fi
      # The continued game starts from the first replay's save.
      [[ $run == first ]] && cp -r "$out/first" "$out/second"
    done
  done
  for f in battle.json first.json second.json; do
    diff <(grep -v '"appDir"' "$work/linux/$f") <(grep -v '"appDir"' "$work/windows/$f") >&2 ||
      fail "$f differs between Linux and Windows"
  done
  for f in battle.png first.png second.png first/KTSAVE.BIN; do
    cmp "$work/linux/$f" "$work/windows/$f" || fail "$f differs between Linux and Windows"
  done
  grep -q '"scene": 6,' "$work/linux/battle.json" || fail "the replay is not in a battle at tick 5000"
  grep -q '"questionsAsked": [1-9]' "$work/linux/battle.json" || fail "the battle asked no question"
  continued_at "$work/windows/second.json" "$work/windows/first/KTSAVE.BIN"
  echo "same state, pictures and save on Linux and Windows"
  ;;

japanese-folder)
  game="$work/ゲーム フォルダー/ゼントクエスト"
  unpack "$game"
  cp "$first" "$second" "$work/"
  # Started as from Explorer: no options naming folders; the program finds
  # its data beside itself and saves there.
  (cd "$game" && "$wine" ./zentoquest.exe --headless "${clock[@]}" --ticks 8000 --input "$(dos "$work/talk_fight_save.txt")" \
    --dump-state "$(dos "$work/first.json")") || fail "first run"
  [[ -f "$game/KTSAVE.BIN" ]] || fail "no save beside the program in the Japanese folder"
  [[ $(wc -c <"$game/KTSAVE.BIN") -eq 2048 ]] || fail "the save is not 2048 bytes"
  (cd "$game" && "$wine" ./zentoquest.exe --headless "${clock[@]}" --ticks 300 --input "$(dos "$work/continue.txt")" \
    --dump-state "$(dos "$work/second.json")") || fail "second run"
  continued_at "$work/second.json" "$game/KTSAVE.BIN"
  grep -q '"appDir": ".*ゼントクエスト/"' "$work/second.json" || fail "appDir does not name the Japanese folder"
  echo "saved and continued in $game"
  ;;

japanese-bank)
  game=$work/game
  unpack "$game"
  folder="$work/先生の問題 第3回"
  mkdir -p "$folder"
  printf '問題,正解,誤答1,誤答2,誤答3\r\n先生の問題は何問？,一問,二問,三問,四問\r\n' |
    iconv -f UTF-8 -t CP932 >"$folder/理科テスト.csv"
  "$wine" "$game/zentoquest.exe" --headless "${clock[@]}" --ticks 4500 --input "$(dos "$here/replays/bank-battle.txt")" \
    --bank "$(dos "$folder/理科テスト.csv")" --dump-state "$(dos "$work/bank.json")" 2>"$work/log" ||
    { cat "$work/log" >&2; fail "bank run"; }
  grep -q '"scene": 6,' "$work/bank.json" || fail "the replay is not in a battle at tick 4500"
  grep -q '"questionText": "先生の問題は何問？' "$work/bank.json" || fail "the battle's question is not the bank's"
  echo "the Shift-JIS bank from $folder played"
  ;;

read-only-folder)
  # A prefix of its own, for a player whose user name is Japanese; root
  # writes anywhere, so as root the player is played by nobody.
  game=$work/game
  unpack "$game"
  cp "$first" "$second" "$work/"
  chmod -R a-w "$game"
  chmod 755 "$work"
  chmod 644 "$work"/*.txt
  mkdir -m 777 "$work/out" "$work/home"
  own_prefix=$prefix-player
  as=()
  if [[ $(id -u) -eq 0 ]]; then
    as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    own_prefix=$work/home/prefix
    chown 65534:65534 "$work/home" "$work/out"
  fi
  play() {
    "${as[@]}" env HOME="$work/home" WINEPREFIX="$own_prefix" WINEUSERNAME=プレイヤー "$wine" "$game/zentoquest.exe" \
      --headless "${clock[@]}" "$@"
  }
  play --ticks 8000 --input "$(dos "$work/talk_fight_save.txt")" --dump-state "$(dos "$work/out/first.json")" >"$work/out/log" 2>&1 ||
    { cat "$work/out/log" >&2; fail "first run"; }
  [[ ! -e "$game/KTSAVE.BIN" ]] || fail "a save in the read-only folder"
  save=$(find "$own_prefix/drive_c/users" -path '*/AppData/Roaming/zentoquest/KTSAVE.BIN' | head -n 1)
  [[ -n "$save" ]] || fail "no save in %APPDATA%\\zentoquest"
  [[ "$save" == */users/プレイヤー/* ]] || echo "note: Wine kept its own user name: $save"
  play --ticks 300 --input "$(dos "$work/continue.txt")" --dump-state "$(dos "$work/out/second.json")" >>"$work/out/log" 2>&1 ||
    { cat "$work/out/log" >&2; fail "second run"; }
  continued_at "$work/out/second.json" "$save"
  echo "saved to and continued from ${save#"$own_prefix/"}"
  ;;

*)
  fail "unknown case $case"
  ;;
esac
