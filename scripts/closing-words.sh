#!/usr/bin/env bash
# Writes content/closing_words.md: what every person says once the witch has
# fallen, as the story check finds it in the built scripts. Run it after
# changing a talk script; a test fails while the file is out of date.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake --build "$build" -j2 --target zq_tests zq_data
if ! (cd "$build/tests" && ZQ_WRITE_CLOSING_WORDS=1 ../bin/zq_tests --gtest_filter="ClosingWords.EveryPerson*" >/dev/null); then
  echo "the closing words still have faults: ctest --test-dir $build -R ClosingWords" >&2
fi
echo "wrote $root/content/closing_words.md"
