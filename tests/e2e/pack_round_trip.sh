#!/bin/bash
# murml-pack makes sound files that murml plays: a WAV, a stereo FLAC and an Ogg file become
# packed 1-bit files of the expected length, and murml plays each for 8 samples a byte at the
# speed-7 rate. Run as: pack_round_trip.sh BUILD/bin
. "$(dirname "$0")/lib/start.sh"
set -o pipefail

rate=9322.015625  # 1193182 / 128
# name, sox options making the input, expected bytes (input length at the speaker rate / 8)
cases=(
    "tone.wav|-r 16000 -c 1 tone.wav synth 0.5 sine 440|$(awk -v r=$rate 'BEGIN { printf "%d", (0.5 * r + 7) / 8 }')"
    "sweep.flac|-r 44100 -c 2 sweep.flac synth 1.2 sine 200-3000|$(awk -v r=$rate 'BEGIN { printf "%d", (1.2 * r + 7) / 8 }')"
    "noise.ogg|-r 22050 -c 1 noise.ogg synth 0.3 pinknoise vol 0.5|$(awk -v r=$rate 'BEGIN { printf "%d", (0.3 * r + 7) / 8 }')"
)
for c in "${cases[@]}"; do
    IFS='|' read -r name make expected <<<"$c"
    # shellcheck disable=SC2086
    sox -n $make
    "$bin/murml-pack" "$name" "$name.snd" || fail "murml-pack $name exited $?"
    bytes=$(stat -c %s "$name.snd")
    ((bytes >= expected - 1 && bytes <= expected + 1)) || fail "$name gave $bytes bytes, not $expected"
    MURML_AUDIO=wav:heard.wav "$bin/murml" "$name.snd"
    heard=$(soxi -s heard.wav)
    # 8 samples a byte at the speaker rate, at the 48 kHz of the WAV; murml may add a short
    # tail while the last step settles, never less.
    want=$(awk -v b="$bytes" -v r=$rate 'BEGIN { printf "%d", b * 8 * 48000 / r }')
    ((heard >= want && heard <= want + 4800)) || fail "$name played $heard samples, want $want"
    # The speaker really moved: the playback is not silence.
    peak=$(sox heard.wav -n stat 2>&1 | awk '/Maximum amplitude/ { print $3 }')
    awk -v p="$peak" 'BEGIN { exit !(p > 0.05) }' || fail "$name played silence (peak $peak)"
done

# The same input packs to the same bytes.
"$bin/murml-pack" tone.wav again.snd
cmp -s tone.wav.snd again.snd || fail "packing the same file twice gave different bytes"
echo "pack round trip: ok"
