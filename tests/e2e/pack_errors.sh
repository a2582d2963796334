#!/bin/bash
# murml-pack refuses what murml cannot play, says why, exits non-zero and leaves OUT as it
# was; --trim keeps the start of a long input. Run as: pack_errors.sh BUILD/bin
. "$(dirname "$0")/lib/start.sh"
set -o pipefail

sox -n -r 16000 -c 1 long.wav synth 2.5 sine 500
sox -n -r 16000 -c 1 silent.wav trim 0 0.5
sox -n -r 16000 -c 1 edge.wav synth 1.71 sine 500   # 15,940 samples: 1,993 bytes, just fits
printf 'not audio at all' >garbage.wav
# 32-bit float WAVs with a NaN and an infinity among ordinary samples.
for bad in nan inf; do
    sox -n -r 16000 -c 1 -e floating-point -b 32 "$bad.wav" synth 0.5 sine 500
    bytes='\x00\x00\x80\x7f'
    [[ $bad == nan ]] && bytes='\x00\x00\xc0\x7f'
    printf "$bytes" | dd of="$bad.wav" bs=1 seek=$(($(stat -c %s "$bad.wav") - 400)) \
        conv=notrunc status=none
done
: >empty.wav

# input, the words the message must hold
refusals=(
    "long.wav|--trim"
    "silent.wav|silent"
    "garbage.wav|cannot read"
    "nan.wav|not numbers"
    "inf.wav|not numbers"
    "empty.wav|cannot read"
    "missing.wav|cannot read"
)
for r in "${refusals[@]}"; do
    IFS='|' read -r input words <<<"$r"
    echo "keep me" >out.snd
    status=0
    "$bin/murml-pack" "$input" out.snd 2>err.txt || status=$?
    ((status != 0)) || fail "$input was packed"
    grep -q -- "$words" err.txt || fail "$input: message lacks '$words': $(cat err.txt)"
    [[ $(cat out.snd) == "keep me" ]] || fail "$input: OUT was changed"
    [[ -z $(ls out.snd.* 2>/dev/null) ]] || fail "$input: a temporary file was left"
done

# A missing OUT stays missing after a refusal.
"$bin/murml-pack" long.wav new.snd 2>/dev/null && fail "long.wav was packed"
[[ ! -e new.snd ]] || fail "a refused input left new.snd"

# An OUT in a directory that does not exist is an error too.
"$bin/murml-pack" edge.wav no/such/dir.snd 2>err.txt && fail "wrote into a missing directory"
grep -q "cannot write" err.txt || fail "missing directory: $(cat err.txt)"

"$bin/murml-pack" edge.wav edge.snd || fail "a 1,993-byte input was refused"
(($(stat -c %s edge.snd) < 2000)) || fail "edge.snd is too long"

"$bin/murml-pack" --trim long.wav trimmed.snd || fail "--trim refused the long input"
(($(stat -c %s trimmed.snd) == 1999)) || fail "--trim gave $(stat -c %s trimmed.snd) bytes, not 1999"
MURML_AUDIO=wav:heard.wav "$bin/murml" trimmed.snd
(($(soxi -s heard.wav) >= 1999 * 8 * 48000 / 9322)) || fail "murml did not play all of trimmed.snd"

# murml plays the refused length as "oops" only: the limit is murml's own.
head -c 2000 /dev/zero >toolong.snd
MURML_AUDIO=wav:oops.wav "$bin/murml" toolong.snd
(($(soxi -s oops.wav) < 2000 * 8 * 48000 / 9322)) || fail "murml played a 2000-byte sound file"

"$bin/murml-pack" 2>/dev/null && fail "no arguments was accepted"
"$bin/murml-pack" --bogus a b 2>/dev/null && fail "an unknown option was accepted"
echo "pack errors: ok"
