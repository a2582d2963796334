#!/bin/sh
# The layers as the linker sees them: no library calls a function or reads data that only a
# library above it defines. ARCHIVES are given from the lowest layer up.
# Usage: layers.sh ARCHIVE...
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/above"
# From the top down, so that each layer is checked against everything above it.
layers=
for archive in "$@"; do layers="$archive $layers"; done
status=0
for archive in $layers; do
    nm -P -u "$archive" | awk 'NF >= 2 { print $1 }' | sort -u >"$work/needs"
    comm -12 "$work/needs" "$work/above" >"$work/upward"
    if [ -s "$work/upward" ]; then
        echo "$(basename "$archive") uses what only a layer above it defines:"
        c++filt <"$work/upward" | sed 's/^/  /'
        status=1
    fi
    nm -P --defined-only "$archive" | awk 'NF >= 2 && $2 ~ /[TDBRVWu]/ { print $1 }' |
        sort -u >>"$work/above"
    sort -u "$work/above" -o "$work/above"
done
exit $status
