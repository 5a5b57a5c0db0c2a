#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, then
# again under the sanitizers (scripts/sanitize.sh; ZQ_NO_SANITIZE=1 skips it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" -j"$(nproc)"
ctest --test-dir "$root/build" --output-on-failure -j"$(nproc)" --timeout 900
if [ "${ZQ_NO_SANITIZE:-0}" != 1 ]; then
  "$root/scripts/sanitize.sh"
fi
