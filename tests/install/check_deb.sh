#!/usr/bin/env bash
# Builds the .deb from the build folder into a folder of its own (build/ keeps its package) and
# holds it to lintian: no error and no warning. Also checks what Debian reads besides the
# programs: the manual pages, the changelog's version and the copyright file's format.
# usage: check_deb.sh BUILD_DIR VERSION
set -euo pipefail
export LC_ALL=C.UTF-8
build=$1
version=$2

for tool in lintian cpack dpkg-deb dpkg-parsechangelog man; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is not installed: scripts/install-deps.sh installs it" >&2
        exit 1
    fi
done

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
if ! cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1; then
    cat "$out/cpack.log" >&2
    exit 1
fi
deb=$(echo "$out"/busaddr_"$version"_*.deb)
[[ -f $deb ]] || { echo "cpack made no busaddr_${version}_*.deb:" >&2; ls "$out" >&2; exit 1; }
dpkg-deb -x "$deb" "$out/root"
doc=$out/root/usr/share/doc/busaddr

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# man finds each program's page where apt puts it.
for program in "$out"/root/usr/bin/*; do
    name=$(basename "$program")
    page=$out/root/usr/share/man/man1/$name.1.gz
    if [[ ! -f $page ]]; then
        fail "the package has no manual page for $name"
        continue
    fi
    MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q "^NAME" || fail "man cannot read $name.1.gz"
    [[ -f $out/root/usr/share/bash-completion/completions/$name ]] || fail "the package has no completion for $name"
done

# The window is drawn for Liberation Sans; without it the buttons' texts fill them edge to edge.
dpkg-deb -f "$deb" Depends | grep -qw 'fonts-liberation2' || fail "the package does not depend on fonts-liberation2"

changelog_version=$(gzip -dc "$doc/changelog.gz" | dpkg-parsechangelog -l - -S Version)
[[ $changelog_version == "$version" ]] || fail "changelog.gz's latest version is $changelog_version, not $version"

# Machine-readable copyright: the format line first, every Files paragraph with its Copyright and
# License, and every licence it names given in full, in place or in a License paragraph of its own.
copyright_problems=$(awk '
    BEGIN { RS = ""; FS = "\n" }
    NR == 1 && $1 !~ /^Format: https:\/\/www\.debian\.org\/doc\/packaging-manuals\/copyright-format\/1\.0\/?$/ {
        print "the first paragraph does not start with the Format line"
    }
    {
        files = copyright = license = text = 0
        for (i = 1; i <= NF; i++) {
            if ($i ~ /^Files: /) files = 1
            if ($i ~ /^Copyright: ./) copyright = 1
            if ($i ~ /^License: ./) { license = $i; sub(/^License: /, "", license) }
            if ($i ~ /^ /) text = 1
        }
        if (files && (!copyright || !license)) print "paragraph " NR " has Files without Copyright or License"
        if (files && license && !text) used[license] = 1
        if (!files && license && text) given[license] = 1
    }
    END { for (name in used) if (!(name in given)) print "the licence " name " is named but never given" }
' "$doc/copyright")
[[ -z $copyright_problems ]] || fail "copyright: $copyright_problems"

echo "== lintian $(lintian --version | awk '{print $2}') on $(basename "$deb")"
status=0
lintian --fail-on error,warning --display-level '>=pedantic' --display-experimental --show-overrides \
    "$deb" >"$out/lintian.log" 2>&1 || status=$?
grep -v 'running with root privileges is not recommended' "$out/lintian.log" || true
if [[ $status -ne 0 ]] || grep -q '^[EW]: ' "$out/lintian.log"; then
    fail "lintian reports errors or warnings (exit status $status)"
fi

if ((failures > 0)); then
    echo "$failures failed" >&2
    exit 1
fi
echo "the package as expected"
