#!/bin/sh
# Every path of the tree that a document names exists: a word that starts at one of the
# tree's top folders and goes on with a slash (platform/board/board.cpp, tests/e2e/,
# web/page/processor.js; a * in it names at least one file).
# Usage: paths.sh ROOT DOCUMENT...
set -eu
[ $# -ge 2 ] || {
    echo "usage: paths.sh ROOT DOCUMENT..." >&2
    exit 2
}
root=$1
shift
tops=$(find "$root" -mindepth 1 -maxdepth 1 -type d ! -name '.*' ! -name 'build*' -printf '%f|' | sed 's/|$//')
missing=$(
    for document in "$@"; do
        # A full stop or a comma after a path ends the sentence, not the path.
        grep -oE "(^|[^A-Za-z0-9_./-])($tops)/[A-Za-z0-9_./*-]*" "$document" |
            sed -E 's|^[^A-Za-z0-9_./-]||; s|[.,]+$||' | sort -u |
            while read -r path; do
                # shellcheck disable=SC2086 # the glob is meant
                set -- "$root"/$path
                [ -e "$1" ] || echo "$document names $path, which is not in the tree"
            done
    done
)
[ -z "$missing" ] || {
    echo "$missing"
    exit 1
}
