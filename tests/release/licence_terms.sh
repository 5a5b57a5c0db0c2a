#!/usr/bin/env bash
# Checks one download, unpacked into a folder or given as a zip: it must hold
# the MIT licence of the program and the full CC BY 4.0 legal code of the
# content, and no file in it may still say that its terms are yet to come.
# Usage: licence_terms.sh FOLDER|ZIP NAME
set -euo pipefail
what=$1
name=$2
fail() {
    echo "FAIL: $name: $*" >&2
    exit 1
}
if [ -f "$what" ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    unzip -q "$what" -d "$work" || fail "cannot unzip $what"
    what=$work
fi
[ -d "$what" ] || fail "$what is neither a folder nor a file"

# A text holds a phrase if it does once its line ends (LF or CRLF), the
# indentation of a Debian copyright file and its " ." lines are set aside.
holds() { # FILE PHRASE...
    local flat
    flat=$(tr -d '\r' <"$1" | sed -e 's/^ \.$//' | tr -s ' \n\t' '   ')
    shift
    for p in "$@"; do
        grep -qF -- "$p" <<<"$flat" || return 1
    done
}
mit=("ZENTO QUEST contributors"
    "Permission is hereby granted, free of charge, to any person obtaining a copy of this software"
    "IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM")
cc=("Creative Commons Attribution 4.0 International Public License"
    "Section 1 -- Definitions."
    "Section 8 -- Interpretation."
    "Creative Commons may be contacted at creativecommons.org.")
found_mit=
found_cc=
while IFS= read -r -d '' f; do
    [ -z "$found_mit" ] && holds "$f" "${mit[@]}" && found_mit=$f
    [ -z "$found_cc" ] && holds "$f" "${cc[@]}" && found_cc=$f
done < <(grep -rlIZ -e "Permission is hereby granted" -e "Attribution 4.0 International" "$what" || true)
[ -n "$found_mit" ] || fail "no file holds the MIT licence of the program"
[ -n "$found_cc" ] || fail "no file holds the full CC BY 4.0 legal code of the content"
grep -qF "ZENTO QUEST contributors" "$found_cc" || fail "${found_cc#"$what"/} names no one to credit"

# The old wording (written so that this script does not match itself).
stale=$(grep -rlIiE -e 'not yet publishe[d]|game.{1,3}s own licen[cs]e' "$what" | sed "s|^$what/||" | paste -sd ' ' || true)
[ -z "$stale" ] || fail "these files still say the terms are to come: $stale"
echo "ok: $name holds the MIT licence (${found_mit#"$what"/}) and CC BY 4.0 (${found_cc#"$what"/})"
