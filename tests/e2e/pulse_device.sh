# murml heard through a real sound server: every sample of the sentence reaches the sink,
# from the first word's start to the last word's end: the length and the energy it has in a
# WAV file.
. "$(dirname "$0")/lib/start.sh"
. "$here/lib/pulse.sh"
on_exit() { record_stop 2>/dev/null; pulse_stop; }

MURML_AUDIO=wav:reference.wav "$bin/murml" hello there del10 sp5 who is it
reference=$(active_seconds reference.wav)
reference_energy=$(wav_energy reference.wav)

pulse_start "$work/pulse" || fail "no sound server"
record_start heard.wav
MURML_AUDIO=device "$bin/murml" hello there del10 sp5 who is it 2>stderr || fail "status $?: $(cat stderr)"
record_stop
[ ! -s stderr ] || fail "murml printed: $(cat stderr)"

heard=$(active_seconds heard.wav)
heard_energy=$(wav_energy heard.wav)
echo "active: reference $reference s, heard $heard s; energy: reference $reference_energy, heard $heard_energy"
# The stream is the WAV render's frames, one for one: no gap between words, nothing lost.
awk -v a="$heard" -v b="$reference" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= 0.003) }' ||
    fail "heard $heard s of sound, the sentence is $reference s"
awk -v a="$heard_energy" -v b="$reference_energy" 'BEGIN { exit !(a > 0.99 * b && a < 1.01 * b) }' ||
    fail "heard energy $heard_energy, the sentence has $reference_energy"
echo "pulse_device: ok"
