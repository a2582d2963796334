# murml from the command line, heard through a WAV file: every item lasts exactly its time,
# nothing is cut off at either end, and the level is comfortable.
. "$(dirname "$0")/lib/start.sh"
data_dir=$here/../../data

MURML_AUDIO=wav:out.wav "$bin/murml" hello there del10 sp5 who is it >stdout 2>stderr || fail "status $?"
[ ! -s stdout ] && [ ! -s stderr ] || fail "murml printed something: $(cat stdout stderr)"

expected=$(($(word_clocks hello 128) + $(word_clocks there 128) + $(word_clocks who 112) + $(word_clocks is 112) + $(word_clocks it 112)))
expected=$(($(clocks_to_frames $expected) + $(ms_to_frames 1000)))
assert_near "$(wav_frames out.wav)" "$expected" 60 "frames of the sentence"

# Band-limited, DC-free, peaks about -12 dBFS.
stats=$(sox out.wav -n stat 2>&1)
peak=$(echo "$stats" | awk '/Maximum amplitude/ { print $3 }')
awk -v p="$peak" 'BEGIN { exit !(p > 0.15 && p < 0.35) }' || fail "peak $peak"
mean=$(echo "$stats" | awk '/Mean    amplitude/ { print $3 }')
awk -v m="$mean" 'BEGIN { exit !(m > -0.01 && m < 0.01) }' || fail "mean $mean"

# The busy-loop path of an 8088 plays the same sentence at its own pace: each sample costs
# 253 + 17 n cycles of four timer clocks.
MURML_CPU=8088 MURML_AUDIO=wav:slow.wav "$bin/murml" hello there del10 sp5 who is it || fail "8088 status"
samples7=$((($(word_bytes hello) + $(word_bytes there)) * 8))
samples5=$((($(word_bytes who) + $(word_bytes is) + $(word_bytes it)) * 8))
clocks=$(((samples7 * (253 + 17 * 15) + samples5 * (253 + 17 * 11)) / 4))
assert_near "$(wav_frames slow.wav)" "$(($(clocks_to_frames $clocks) + $(ms_to_frames 1000)))" 60 "frames on the 8088"

# A speed command alone says nothing and writes an empty sound.
MURML_AUDIO=wav:quiet.wav "$bin/murml" sp20 || fail "sp20 status"
[ "$(wav_frames quiet.wav)" -lt 10 ] || fail "sp20 made sound"

# Unknown tokens say "oops"; the status stays 0.
MURML_AUDIO=wav:oops.wav "$bin/murml" "hello," nosuchfile "" || fail "oops status"
assert_near "$(wav_frames oops.wav)" "$(clocks_to_frames $((3 * $(word_clocks oops 128))))" 10 "three oops"
# Settings the machine does not know: one line each, and the words are still said in time,
# with status 0. (A WAV file that cannot be written is an error: nothing_lost.sh.)
SDL_AUDIODRIVER=dummy MURML_AUDIO=loud "$bin/murml" it 2>err || fail "MURML_AUDIO=loud: status $?"
[ "$(wc -l <err)" -eq 1 ] && grep -q "MURML_AUDIO=loud" err || fail "MURML_AUDIO=loud: $(cat err)"
MURML_AUDIO=none MURML_CPU=z80 "$bin/murml" it 2>err || fail "MURML_CPU=z80: status $?"
[ "$(wc -l <err)" -eq 1 ] && grep -q "MURML_CPU=z80" err || fail "MURML_CPU=z80: $(cat err)"
echo "cli_wav: ok"
