#!/bin/bash
# Synthesises the words of a word list (index,name,kind,text[,voice,pace,...]) that another
# engine than flite says (espeak-ng, festival's voices):
#   synthesise.sh WORDS.csv OUT_DIR ENGINE RATE
# writes OUT_DIR/NNN.wav for each of them, spoken by say.sh with the word's own voice and pace
# where the list gives them, else with ENGINE and RATE. murml-voice says the words of flite's
# voices itself, through libflite, as murml-pack --say does.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
list=$1 out=$2 engine=$3 rate=$4
mkdir -p "$out"
tail -n +2 "$list" | while IFS=, read -r index name kind text voice pace _; do
    voice=${voice:-$engine} pace=${pace:-$rate}
    case $voice in rms | awb | slt | kal | kal16) continue ;; esac
    # espeak-ng and festival cannot take flite's phones; they say the word's own name instead.
    [[ ($voice == espeak-ng || $voice == festival:*) && $kind == phones ]] && text=$name
    "$here/say.sh" "$voice" "$pace" "$kind" "$text" "$(printf '%s/%03d.wav' "$out" "$index")"
done
