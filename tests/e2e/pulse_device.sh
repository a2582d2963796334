# murml heard through every way a Linux machine plays sound, each a private server: every
# sample of the sentence reaches the sink, from the first word's start to the last word's
# end, with the length and the energy it has in the WAV file. "alsa-pulse" is ALSA's way
# (its default device through the pulse plugin) where murml finds no server itself.
# The sentence is long enough for several of a word's leads, and has a pause.
. "$(dirname "$0")/lib/start.sh"
. "$here/lib/pulse.sh"
on_exit() { record_stop 2>/dev/null; pulse_stop; }
sentence="hello there del10 sp5 who is it sp yes no 1 2 3 4 5 6 7 8 9 10 what was that say"

MURML_AUDIO=wav:reference.wav "$bin/murml" $sentence
reference=$(active_seconds reference.wav)
reference_energy=$(wav_energy reference.wav)

failures=""
for way in pulse-memfd pulse-shm pulse-noshm pulse-tcp pipewire alsa-pulse; do
    way_start "$work/$way" "$way" || fail "$way: no sound server"
    record_start "$way.wav"
    PULSE_SERVER=$way_address MURML_AUDIO=device "$bin/murml" $sentence 2>"$way.err" ||
        failures="$failures
$way: status $?: $(cat "$way.err")"
    record_stop
    pulse_stop
    [ ! -s "$way.err" ] ||
        failures="$failures
$way: murml printed: $(cat "$way.err")"
    heard=$(active_seconds "$way.wav")
    heard_energy=$(wav_energy "$way.wav")
    echo "$way: active $heard s (reference $reference s), energy $heard_energy (reference $reference_energy)"
    # The stream is the WAV render's frames, one for one: no gap between words, nothing lost.
    awk -v a="$heard" -v b="$reference" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= 0.003) }' ||
        failures="$failures
$way: heard $heard s of sound, the sentence is $reference s"
    awk -v a="$heard_energy" -v b="$reference_energy" 'BEGIN { exit !(a > 0.99 * b && a < 1.01 * b) }' ||
        failures="$failures
$way: heard energy $heard_energy, the sentence has $reference_energy"
done
[ -z "$failures" ] || fail "$failures"
echo "pulse_device: ok"
