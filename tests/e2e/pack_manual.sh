#!/bin/bash
# murml-pack's manual page documents the options its usage lists, no more and no fewer, with
# the same defaults; the usage lists at most eight options; the page's examples run as written.
# Run as: pack_manual.sh BUILD/bin
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
page=$here/../../docs/murml-pack.1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

# The usage's quantiser options, one "--name default" a line: "  --name VALUE  text (default)".
"$bin/murml-pack" --help >usage.txt
sed -n 's/^  \(--[a-z-]*\) [^ ]* .*(\([0-9.]*\))$/\1 \2/p' usage.txt | sort >usage_options.txt
[[ -s usage_options.txt ]] || fail "the usage lists no quantiser options: $(cat usage.txt)"
(($(grep -c '^  --' usage.txt) <= 8)) || fail "the usage lists more than eight options: $(cat usage.txt)"

# The page's options with a value, each with the first "Default N" of its entry.
awk '
    /^\.SH / { in_options = ($2 == "OPTIONS") }
    in_options && /^\.BI \\-\\-/ {
        name = $2; gsub(/\\-/, "-", name); pending = name; next
    }
    in_options && pending != "" && match($0, /Default [0-9.]*[0-9]/) {
        print pending, substr($0, RSTART + 8, RLENGTH - 8); pending = ""
    }
' "$page" | sort >page_options.txt
diff usage_options.txt page_options.txt >options.diff ||
    fail "the usage (<) and the manual page (>) differ: $(cat options.diff)"

# Every option the usage names, --trim too, is one murml-pack takes.
sox -n -r 16000 -c 1 ring.wav synth 0.4 sine 900 fade 0 0.4 0.1
while read -r option default; do
    "$bin/murml-pack" "$option" "$default" ring.wav ring.snd 2>err.txt ||
        fail "murml-pack $option $default: $(cat err.txt)"
done <usage_options.txt
grep -q -- '--trim' usage.txt && grep -q '^\.B \\-\\-trim$' "$page" || fail "--trim is not in both"

# The page's examples, run in a folder that holds their input files.
examples=$(awk '/^\.EX/ { on = 1; next } /^\.EE/ { on = 0 } on' "$page" | sed -e 's/\\-/-/g')
sox -n -r 44100 -c 2 speech.flac synth 2.5 sine 300-2000
packs=$(grep '^murml-pack ' <<<"$examples")
(($(wc -l <<<"$packs") >= 2)) || fail "the page has no murml-pack examples: $examples"
while IFS= read -r line; do
    PATH=$bin:$PATH MURML_AUDIO=none bash -c "$line" || fail "'$line': status $?"
    out=${line##* }
    size=$(stat -c %s "$out")
    ((size > 0 && size < 2000)) || fail "'$line' gave $size bytes"
done <<<"$packs"
echo "pack manual: ok"
