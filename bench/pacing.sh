#!/bin/sh
# Frame pacing of the real game in a real window: runs zentoquest windowed
# under Xvfb for about a minute at a given game speed and compares the ticks it
# managed per second with 1 / (interval + tick work).
#
#   bench/pacing.sh BUILD_DIR [SECONDS]
#
# The game idles on its title screen, whose ticks do almost nothing, so the
# figure is the pacing of the loop itself. The tick work is taken from a
# headless run of as many ticks, which never waits.
set -eu
BUILD=${1:?build directory}
SECONDS_RUN=${2:-60}
BIN="$BUILD/bin"
EXE="$BIN/zentoquest"
WORK=$(mktemp -d /tmp/zq-pacing-XXXXXX)
cp "$BIN/KT.DAT" "$BIN/QZ.DAT" "$WORK/"
cp -r "$BIN/pictures" "$WORK/"
[ -d "$BIN/SE" ] && cp -r "$BIN/SE" "$WORK/"
CONFIG="$WORK/config.txt"
export SDL_AUDIODRIVER=dummy

# A display of our own, unless one is given.
XPID=""
if [ -z "${DISPLAY:-}" ]; then
    for n in 73 74 75 76 77; do
        if [ ! -e "/tmp/.X11-unix/X$n" ]; then
            Xvfb ":$n" -screen 0 1280x1024x24 >/dev/null 2>&1 &
            XPID=$!
            export DISPLAY=":$n"
            sleep 1
            break
        fi
    done
fi
cleanup() {
    [ -n "$XPID" ] && kill "$XPID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

now_ms() { date +%s%3N; }

# run SPEED INTERVAL_MS
run() {
    speed=$1
    interval=$2
    "$EXE" --data-dir "$WORK" --save-dir "$WORK" --config "$CONFIG" --speed "$speed" >/dev/null
    ticks=$((SECONDS_RUN * 1000 / interval))
    # The whole windowed start, for the record: exec to exit after one tick.
    t0=$(now_ms)
    "$EXE" --data-dir "$WORK" --save-dir "$WORK" --config "$CONFIG" --ticks 1 2>/dev/null
    t1=$(now_ms)
    echo "speed $speed: windowed start, exec to exit after the first tick: $((t1 - t0)) ms"
    # Tick work: the same number of ticks headless, where no tick waits,
    # less a headless start-up.
    t0=$(now_ms)
    "$EXE" --headless --data-dir "$WORK" --save-dir "$WORK" --config "$CONFIG" --ticks 1 2>/dev/null
    t1=$(now_ms)
    hstart=$((t1 - t0))
    t0=$(now_ms)
    "$EXE" --headless --data-dir "$WORK" --save-dir "$WORK" --config "$CONFIG" --ticks "$ticks" 2>/dev/null
    t1=$(now_ms)
    headless=$((t1 - t0))
    # The window's own report times the ticks from the first to the last,
    # so the start-up (which varies by hundreds of milliseconds under a
    # loaded X server) stays out of the figure.
    report=$(ZQ_PACING_REPORT=1 "$EXE" --data-dir "$WORK" --save-dir "$WORK" --config "$CONFIG" \
        --ticks "$ticks" 2>&1 >/dev/null | grep '^pacing:' || true)
    [ -n "$report" ] || { echo "speed $speed: no pacing report"; return 1; }
    echo "$report" | awk -v speed="$speed" -v iv="$interval" -v h="$headless" -v hs="$hstart" '{
        n = $2; us = $5; presents = $7; cost = $9;
        work = (h - hs) / n; if (work < 0) work = 0;
        rate = (n - 1) / (us / 1e6); want = 1000 / (iv + work);
        printf "speed %d (%d ms): %d ticks in %.2f s, %d presents (%.1f a second, %d us each)\n", speed, iv, n, us / 1e6, presents, presents / (us / 1e6), cost;
        printf "  ticks/s %.2f, expected 1/(%d ms + %.3f ms work) = %.2f, off by %+.2f %%\n", rate, iv, work, want, (rate - want) / want * 100;
    }'
}

run 4 2
run 0 28
