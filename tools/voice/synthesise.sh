#!/bin/bash
# Synthesises each word of a word list (index,name,kind,text) with flite:
#   synthesise.sh WORDS.csv OUT_DIR VOICE DURATION_STRETCH
# writes OUT_DIR/NNN.wav. kind "text" is spoken as text, kind "phones" as a phone string.
set -euo pipefail
list=$1 out=$2 voice=$3 stretch=$4
mkdir -p "$out"
tail -n +2 "$list" | while IFS=, read -r index name kind text; do
    file=$(printf '%s/%03d.wav' "$out" "$index")
    case $kind in
    text) flite -voice "$voice" --setf duration_stretch="$stretch" -t "$text" -o "$file" ;;
    phones) flite -voice "$voice" --setf duration_stretch="$stretch" -p "$text" -o "$file" ;;
    *) echo "synthesise.sh: $name has unknown kind $kind" >&2; exit 1 ;;
    esac
done
