# A sound server in its default configuration, heard by a recorder that asks for a long
# latency: the sink then asks for its frames in large, rare bursts. A device that is slow to
# ask has not stalled: every sample of the sentence reaches the sink, as much sound as the
# WAV render holds, and murml says nothing.
. "$(dirname "$0")/lib/start.sh"
. "$here/lib/pulse.sh"
on_exit() { record_stop 2>/dev/null; pulse_stop; }
# The words that "time" says at 9:05 stand in for it, so that the file and the sound server
# hear the same sentence whatever the clock says (and no faked clock meddles with the
# device's threads).
sentence="hello there 12 sp3 9 oh 5 am who is it"
murml() { "$bin/murml" "$@"; }

MURML_AUDIO=wav:reference.wav murml $sentence
reference_s=$(active_seconds reference.wav)
reference_energy=$(wav_energy reference.wav)

pulse_start_default "$work/pulse" || fail "no sound server"
record_start heard.wav 2000
MURML_AUDIO=device murml $sentence 2>stderr || fail "status $?: $(cat stderr)"
record_stop 2.5
heard_s=$(active_seconds heard.wav)
heard_energy=$(wav_energy heard.wav)
echo "active: reference $reference_s s, heard $heard_s s;" \
    "energy: reference $reference_energy, heard $heard_energy"
[ ! -s stderr ] || fail "murml printed: $(cat stderr)"
# In real time each word follows the last within a slice of the device's buffer (10.7 ms),
# so the sentence may last a little longer than in the file, never shorter.
awk -v a="$heard_s" -v b="$reference_s" 'BEGIN { exit !(a > b - 0.02 && a < b + 0.1) }' ||
    fail "heard $heard_s s of sound, the sentence is $reference_s s"
awk -v a="$heard_energy" -v b="$reference_energy" 'BEGIN { exit !(a > 0.9 * b && a < 1.1 * b) }' ||
    fail "heard energy $heard_energy, the sentence has $reference_energy"

# With nobody recording, the same sink renders ahead for a player that asks for 2 s (paplay)
# and goes on so after it left, and would sit on the next stream's first frames up to 2 s
# (the program then ended 1.4 s after its sentence): it takes that back and plays the sentence
# at once, and the program ends when it has played.
paplay reference.wav
sleep 0.6
length_ms=$(($(wav_frames reference.wav) / 48))
start=$(date +%s%N)
MURML_AUDIO=device murml $sentence 2>stderr || fail "no recorder: status $?: $(cat stderr)"
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
echo "no recorder: $elapsed_ms ms for a $length_ms ms sentence"
[ ! -s stderr ] || fail "no recorder: murml printed: $(cat stderr)"
[ "$elapsed_ms" -lt $((length_ms + 1000)) ] ||
    fail "no recorder: $elapsed_ms ms for a $length_ms ms sentence"
echo "pulse_long_latency: ok"
