#!/bin/bash
# Synthesises each word of a word list (index,name,kind,text):
#   synthesise.sh WORDS.csv OUT_DIR ENGINE RATE
# writes OUT_DIR/NNN.wav, each spoken by say.sh.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
list=$1 out=$2 engine=$3 rate=$4
mkdir -p "$out"
tail -n +2 "$list" | while IFS=, read -r index name kind text; do
    # espeak-ng cannot take flite's phones; it says the word's own name instead.
    [[ $engine == espeak-ng && $kind == phones ]] && text=$name
    "$here/say.sh" "$engine" "$rate" "$kind" "$text" "$(printf '%s/%03d.wav' "$out" "$index")"
done
