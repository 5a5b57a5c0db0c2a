#!/usr/bin/env bash
# The web folder: both licences of the game (tests/release/licence_terms.sh),
# the 「ライセンス」 link on the page, and every file the licence list links to.
# Usage: licences.sh DIST_WEB LICENCE_TERMS_SH
set -euo pipefail
dist=$1
fail() {
    echo "FAIL: the web folder: $*" >&2
    exit 1
}
bash "$2" "$dist" "the web folder"
grep -q '<a [^>]*href="licenses/index.html"[^>]*>ライセンス</a>' "$dist/index.html" ||
    fail "index.html has no 「ライセンス」 link to licenses/index.html"
links=$(grep -o 'href="[^"]*"' "$dist/licenses/index.html" | sed 's/^href="//; s/"$//')
[ -n "$links" ] || fail "licenses/index.html links to nothing"
for l in $links; do
    [ -f "$dist/licenses/$l" ] || fail "licenses/index.html links to $l, which is not there"
done
for f in "$dist"/licenses/*; do
    n=$(basename "$f")
    [ "$n" = index.html ] || grep -qx "$n" <<<"$links" || fail "licenses/index.html does not list $n"
done
echo "ok: the page links to licenses/index.html, which lists all $(wc -w <<<"$links") files"
