#!/usr/bin/env bash
# The source archive as scripts/release.sh makes it (git archive of the
# commit checked out), unpacked: LICENSE and content/LICENSE are in it, and
# the licence check passes. Usage: source_archive.sh SOURCE_DIR
set -euo pipefail
src=$1
if ! git -C "$src" rev-parse --verify -q HEAD >/dev/null; then
    echo "skip: $src is not a git work tree"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git -C "$src" archive --format=tar HEAD | tar -x -C "$work"
for f in LICENSE content/LICENSE; do
    [ -f "$work/$f" ] || { echo "FAIL: the source archive lacks $f" >&2; exit 1; }
done
bash "$(dirname "$0")/licence_terms.sh" "$work" "the source archive"
