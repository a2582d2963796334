#!/bin/bash
# Speaks one text into a WAV file:
#   say.sh ENGINE RATE KIND TEXT OUT.wav
# ENGINE is one of flite's voices (rms, awb, slt, ...), espeak-ng, or festival:VOICE for one of
# festival's (festival:cmu_us_slt_arctic_hts, festival:kal_diphone); RATE is the pace: flite's
# and festival's duration stretch (1 = the voice's own pace, less is faster; festival's HTS
# voices keep their own) or espeak-ng's words a minute. KIND "text" speaks TEXT as text;
# "phones" gives flite a phone string, which espeak-ng and festival, without flite's phone set,
# read as text.
set -euo pipefail
engine=$1 rate=$2 kind=$3 text=$4 out=$5
if [[ $engine == espeak-ng ]]; then
    exec espeak-ng -v en-us -s "$rate" -w "$out" "$text"
fi
if [[ $engine == festival:* ]]; then
    exec text2wave -eval "(voice_${engine#festival:})" \
        -eval "(Parameter.set 'Duration_Stretch $rate)" -o "$out" <<<"$text"
fi
case $kind in
text) exec flite -voice "$engine" --setf duration_stretch="$rate" -t "$text" -o "$out" ;;
phones) exec flite -voice "$engine" --setf duration_stretch="$rate" -p "$text" -o "$out" ;;
*) echo "say.sh: unknown kind $kind" >&2; exit 1 ;;
esac
