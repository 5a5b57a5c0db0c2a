#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, then
# again under the sanitizers (scripts/sanitize.sh; ZQ_NO_SANITIZE=1 skips it).
# The web build and its browser tests run too (ZQ_SKIP_WEB=1 skips them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZQ_WEB_TESTS=OFF
cmake --build "$root/build" -j"$(nproc)"
if [ "${ZQ_SKIP_WEB:-0}" != 1 ]; then
  web_start=$(date +%s)
  bash "$root/scripts/web.sh"
  bash "$root/scripts/deps-web.sh" --test-tools >/dev/null
  (cd "$root/tests/web" && npm ci --no-audit --no-fund --loglevel=error)
  cmake -S "$root" -B "$root/build" -DZQ_WEB_TESTS=ON >/dev/null
  echo "web build: $(($(date +%s) - web_start)) s"
fi
ctest --test-dir "$root/build" --output-on-failure -j"$(nproc)" --timeout 900
# The Windows build and its tests under Wine (ZQ_SKIP_WINDOWS=1 skips them).
if [ "${ZQ_SKIP_WINDOWS:-0}" != 1 ]; then
  start=$SECONDS
  bash "$root/scripts/windows.sh" --test
  echo "Windows build and tests: $((SECONDS - start)) s"
fi
if [ "${ZQ_NO_SANITIZE:-0}" != 1 ]; then
  "$root/scripts/sanitize.sh"
fi
