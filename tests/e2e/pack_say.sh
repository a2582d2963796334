#!/bin/bash
# murml-pack --say makes a word of the user's a sound file that murml plays in a sentence, the
# same bytes every time, to a file or to standard output; what it cannot say, or what would
# not fit a sound file, is refused in one line and leaves OUT as it was (--trim keeps the
# start). Run as: pack_say.sh BUILD/bin
. "$(dirname "$0")/lib/start.sh"
set -o pipefail

# As the README shows it, under a clock that says "12 oh 5 pm".
"$bin/murml-pack" --say meeting meeting || fail "--say meeting: status $?"
MURML_AUDIO=wav:sentence.wav faketime "2026-12-22 12:05:00" "$bin/murml" time del5 meeting ||
    fail "murml time del5 meeting: status $?"
MURML_AUDIO=wav:words.wav "$bin/murml" 12 oh 5 pm del5 ./meeting
cmp -s sentence.wav words.wav || fail "murml time del5 meeting did not play the sound file"
# A sound file plays its samples: n samples are n + 1 ticks of the speed-7 divisor, 128.
MURML_AUDIO=wav:meeting.wav "$bin/murml" meeting
bytes=$(stat -c %s meeting)
assert_near "$(wav_frames meeting.wav)" "$(clocks_to_frames $(((bytes * 8 + 1) * 128)))" 2 \
    "the frames of meeting ($bytes bytes)"
((bytes > 300 && bytes < 1999)) || fail "meeting is $bytes bytes"

"$bin/murml-pack" --say meeting again
cmp -s meeting again || fail "--say gave other bytes the second time"
"$bin/murml-pack" --say meeting - >piped || fail "--say to standard output: status $?"
cmp -s meeting piped || fail "--say to standard output gave other bytes"
"$bin/murml-pack" --say "don't wait 10 am" late || fail "a phrase with an apostrophe and digits: status $?"

phrase="the quick brown fox jumps over the lazy dog"
# text, the words the message must hold (separated by semicolons)
refusals=(
    "$phrase|would give;bytes;fewer words;--trim"
    "héllo|0xC3;letters"
    "a, b|',';letters"
    "  |a word to say"
    "|a word to say"
)
for r in "${refusals[@]}"; do
    IFS='|' read -r text words <<<"$r"
    echo "keep me" >out.snd
    status=0
    "$bin/murml-pack" --say "$text" out.snd 2>err.txt || status=$?
    ((status == 1)) || fail "\"$text\": status $status"
    (($(wc -l <err.txt) == 1)) || fail "\"$text\": not one line: $(cat err.txt)"
    IFS=';' read -r -a needed <<<"$words"
    for w in "${needed[@]}"; do
        grep -qF -- "$w" err.txt || fail "\"$text\": message lacks '$w': $(cat err.txt)"
    done
    [[ $(cat out.snd) == "keep me" ]] || fail "\"$text\": OUT was changed"
    [[ -z $(ls out.snd.* 2>/dev/null) ]] || fail "\"$text\": a temporary file was left"
done
"$bin/murml-pack" --say "$phrase" fresh.snd 2>/dev/null && fail "a long phrase was packed"
[[ ! -e fresh.snd ]] || fail "a refused phrase left OUT behind"
"$bin/murml-pack" --trim --say "$phrase" trimmed.snd || fail "--trim --say: status $?"
(($(stat -c %s trimmed.snd) == 1999)) || fail "--trim kept $(stat -c %s trimmed.snd) bytes"
echo "pack_say: ok"
