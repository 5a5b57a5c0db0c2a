#!/usr/bin/env bash
# Plays the whole-game recordings of this folder (checkpoints.txt names them
# and their ticks) with the real program, headless, each from the start to
# each of its checkpoints.
#
#   play_checkpoints.sh native NATIVE_BIN
#       natively; every recording reaches the results screen (event 98)
#   play_checkpoints.sh windows NATIVE_BIN WINDOWS_BIN WINE
#       natively and zentoquest.exe under Wine: at every checkpoint the same
#       state dump (but the data folder), screenshot and KTSAVE.BIN
#
# ZQ_CHECKPOINT_SHOTS=DIR keeps the screenshots there.
set -euo pipefail
mode=$1 native=$2
here=$(cd "$(dirname "$0")" && pwd)
export LC_ALL=C.UTF-8 SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# The start of the virtual clock the recordings were made on.
clock=$(sed -n 's/^clock \([0-9]*\)$/\1/p' "$here/checkpoints.txt")
[[ -n "$clock" ]] || fail "checkpoints.txt names no clock"
dos() { printf 'Z:%s' "$1"; }

# run SIDE FILE TICKS OUT: one run into OUT/ (state.json, shot.png, save/);
# prints the seconds it took.
run() {
  local side=$1 file=$2 ticks=$3 out=$4 start end
  mkdir -p "$out/save"
  start=$(date +%s.%N)
  if [[ $side == native ]]; then
    "$native/zentoquest" --headless --clock $clock --ticks "$ticks" --input "$here/$file" --save-dir "$out/save/" \
      --config "$out/config.txt" --dump-state "$out/state.json" --screenshot "$out/shot.png" >/dev/null 2>"$out/err" ||
      { cat "$out/err" >&2; fail "native $file to tick $ticks"; }
  else
    "$wine" "$winbin/zentoquest.exe" --headless --clock $clock --ticks "$ticks" --input "$(dos "$here/$file")" \
      --save-dir "$(dos "$out/save/")" --config "$(dos "$out/config.txt")" --dump-state "$(dos "$out/state.json")" \
      --screenshot "$(dos "$out/shot.png")" >/dev/null 2>"$out/err" ||
      { cat "$out/err" >&2; fail "windows $file to tick $ticks"; }
  fi
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }' 
}

case $mode in
native) sides=(native) ;;
windows)
  winbin=$3 wine=$4
  export WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= DISPLAY=
  sides=(native windows)
  ;;
*) fail "unknown mode $mode" ;;
esac

declare -A seconds
while read -r file mid boss results; do
  [[ -z "$file" || "$file" == \#* || "$file" == clock ]] && continue
  for point in mid boss results; do
    ticks=${!point}
    for side in "${sides[@]}"; do
      t=$(run "$side" "$file" "$ticks" "$work/$side/$file/$point")
      seconds[$side]=$(awk -v a="${seconds[$side]:-0}" -v b="$t" 'BEGIN { printf "%.1f", a + b }')
    done
    n=$work/native/$file/$point
    scene=$(sed -n 's/^ *"scene": \([0-9]*\),.*/\1/p' "$n/state.json" | head -n 1)
    event=$(sed -n 's/^ *"eventNo": \([0-9]*\),.*/\1/p' "$n/state.json" | head -n 1)
    echo "$file $point (tick $ticks): scene $scene, event $event"
    if [[ $point == results && $event != 98 ]]; then
      fail "$file does not reach the results screen (event $event at tick $ticks)"
    fi
    if [[ -n "${ZQ_CHECKPOINT_SHOTS:-}" ]]; then
      mkdir -p "$ZQ_CHECKPOINT_SHOTS"
      cp "$n/shot.png" "$ZQ_CHECKPOINT_SHOTS/${file%.txt}-$point.png"
    fi
    if [[ $mode == windows ]]; then
      w=$work/windows/$file/$point
      diff <(grep -v '"appDir"' "$n/state.json") <(grep -v '"appDir"' "$w/state.json") >&2 ||
        fail "$file at $point: the state differs between Linux and Windows"
      cmp "$n/shot.png" "$w/shot.png" || fail "$file at $point: the screenshots differ"
      cmp "$n/save/KTSAVE.BIN" "$w/save/KTSAVE.BIN" || fail "$file at $point: KTSAVE.BIN differs"
    fi
  done
done <"$here/checkpoints.txt"
for side in "${sides[@]}"; do echo "$side: ${seconds[$side]} s in all"; done
