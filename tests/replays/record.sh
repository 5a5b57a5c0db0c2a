#!/usr/bin/env bash
# Records the whole game again, for when the world changed: the autopilot
# plays it in the test program of a native build and writes here
# playthrough.txt, playthrough-defeat.txt and checkpoints.txt (the ticks the
# platforms compare at); then the recordings are played by the real program to
# their checkpoints.
#
#   bash tests/replays/record.sh [BUILD_DIR]      # default: build/
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(realpath -m "${1:-$root/build}")
[[ -f "$build/CMakeCache.txt" ]] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)" --target zq_tests zentoquest zq_data
tests=$build/bin/zq_tests
ZQ_RECORD_DIR=$here "$tests" --gtest_also_run_disabled_tests --gtest_filter='RecordPlaythrough.DISABLED_Write'
bash "$here/play_checkpoints.sh" native "$build/bin"
git -C "$root" status --short -- "$here"
