#!/bin/bash
# Speaks one text into a WAV file with the engine of the recipe:
#   say.sh ENGINE RATE KIND TEXT OUT.wav
# ENGINE is one of flite's voices (rms, awb, slt, ...) or espeak-ng; RATE is flite's
# duration_stretch (1 = its own pace, less is faster) or espeak-ng's words a minute. KIND "text"
# speaks TEXT as text; "phones" gives flite a phone string, which espeak-ng, without flite's
# phone set, reads as text.
set -euo pipefail
engine=$1 rate=$2 kind=$3 text=$4 out=$5
if [[ $engine == espeak-ng ]]; then
    exec espeak-ng -v en-us -s "$rate" -w "$out" "$text"
fi
case $kind in
text) exec flite -voice "$engine" --setf duration_stretch="$rate" -t "$text" -o "$out" ;;
phones) exec flite -voice "$engine" --setf duration_stretch="$rate" -p "$text" -o "$out" ;;
*) echo "say.sh: unknown kind $kind" >&2; exit 1 ;;
esac
