#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, ASan and UBSan, seeds them
# from the built data and runs each for a while.
# usage: fuzz/run.sh [SECONDS_PER_TARGET] [TARGET...]
#   BUILD_DIR (default build-fuzz) and DATA_DIR (default build/bin, where the
#   normal build leaves KT.DAT and QZ.DAT) may be set in the environment.
# A finding lands in $BUILD_DIR/findings/<target>/; once it is fixed, copy it
# to fuzz/regressions/<target>/ so that every test run replays it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-900}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(kt_dat bmp quiz_bank save_file script bank_reader)
build=${BUILD_DIR:-$root/build-fuzz}
data=${DATA_DIR:-$root/build/bin}

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DZQ_FUZZ=ON -DZQ_SANITIZE=ON \
  -DZQ_BUILD_TESTS=OFF -DZQ_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j2 --target "${targets[@]/#/fuzz_}"
python3 "$root/fuzz/make_seeds.py" "$data" "$build/seeds"

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
for t in "${targets[@]}"; do
  case $t in
    kt_dat) max=40000 ;;
    bmp) max=16384 ;;
    quiz_bank) max=320000 ;;
    save_file) max=4096 ;;
    script) max=33000 ;;
    bank_reader) max=65536 ;;
  esac
  mkdir -p "$build/corpus/$t" "$build/findings/$t"
  echo "== $t: $seconds s"
  "$build/bin/fuzz_$t" "$build/corpus/$t" "$build/seeds/$t" "$root/fuzz/regressions/$t" \
    -max_len=$max -detect_leaks=0 -timeout=20 -rss_limit_mb=2560 -max_total_time="$seconds" \
    -artifact_prefix="$build/findings/$t/" -print_final_stats=1 2>&1 | tail -n 20
done
