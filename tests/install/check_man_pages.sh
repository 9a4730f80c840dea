#!/usr/bin/env bash
# Checks each program's manual page: it formats without a warning from groff, mandoc or man (as
# lintian runs it), has a whatis entry, carries the project's version, and documents every long
# option the program's --help lists.
# usage: check_man_pages.sh MAN_DIR VERSION PROGRAM...
set -uo pipefail
export LC_ALL=C.UTF-8
man_dir=$1
version=$2
shift 2

for tool in groff mandoc man lexgrog; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is not installed: scripts/install-deps.sh installs it" >&2
        exit 1
    fi
done

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

for program in "$@"; do
    name=$(basename "$program")
    page=$man_dir/$name.1
    if [[ ! -f $page ]]; then
        fail "$name has no manual page $page"
        continue
    fi

    out=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
    [[ -z $out ]] || fail "groff on $name.1:"$'\n'"$out"
    out=$(mandoc -Tlint "$page" 2>&1)
    [[ -z $out ]] || fail "mandoc -Tlint on $name.1:"$'\n'"$out"
    out=$(MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [[ -z $out ]] || fail "man --warnings on $name.1:"$'\n'"$out"

    whatis=$(lexgrog "$page" 2>&1)
    [[ $whatis == *": \"$name - "?* ]] || fail "$name.1 has no whatis entry for $name: $whatis"

    grep -Eq "^\.TH ${name^^} 1 [0-9]{4}-[0-9]{2}-[0-9]{2} \"busaddr $version\"" "$page" ||
        fail "$name.1: its .TH line does not name busaddr $version: $(grep '^\.TH' "$page")"

    # --help-all is added by Qt's parser and not acted on by busaddr, so it is not documented.
    text=$(groff -man -Tutf8 -P-cbou "$page" 2>/dev/null)
    for option in $("$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
        [[ $option == --help-all ]] && continue
        [[ $text == *"$option"* ]] || fail "$name.1 does not document $option, which $name --help lists"
    done
done

if ((failures > 0)); then
    echo "$failures failed" >&2
    exit 1
fi
echo "manual pages as expected"
