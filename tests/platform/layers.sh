#!/bin/sh
# The layers as the linker sees them: no library calls a function or reads data that only a
# library above it defines, nor one that a library beside it defines (the host's rooms: the
# sound devices and the terminal, which never call each other).
# Usage: layers.sh LAYERS_FILE
#   LAYERS_FILE, as the build writes it (layers.txt): first the nm that reads its archives
#   (the page's are WebAssembly objects, read by LLVM's), then a line a layer from the lowest
#   up, its archives side by side separated by spaces.
set -eu
[ $# -eq 1 ] || {
    echo "usage: layers.sh LAYERS_FILE" >&2
    exit 2
}
nm=$(head -n 1 "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/above"

defined() {
    "$nm" -P --defined-only "$1" | awk 'NF >= 2 && $2 ~ /[TDBRVWu]/ { print $1 }' | sort -u
}

# From the top down, so that each layer is checked against everything above it.
tail -n +2 "$1" | tac >"$work/layers"
status=0
while read -r layer; do
    : >"$work/layer"
    for archive in $layer; do defined "$archive" >"$work/defined.$(basename "$archive")"; done
    for archive in $layer; do
        # What the archives beside it define, and what the layers above do.
        cp "$work/above" "$work/others"
        for beside in $layer; do
            [ "$beside" = "$archive" ] || cat "$work/defined.$(basename "$beside")" >>"$work/others"
        done
        sort -u "$work/others" -o "$work/others"
        "$nm" -P -u "$archive" | awk 'NF >= 2 { print $1 }' | sort -u >"$work/needs"
        comm -12 "$work/needs" "$work/others" >"$work/upward"
        if [ -s "$work/upward" ]; then
            echo "$(basename "$archive") uses what only a layer above it or beside it defines:"
            c++filt <"$work/upward" | sed 's/^/  /'
            status=1
        fi
        cat "$work/defined.$(basename "$archive")" >>"$work/layer"
    done
    cat "$work/layer" >>"$work/above"
    sort -u "$work/above" -o "$work/above"
done <"$work/layers"
exit $status
