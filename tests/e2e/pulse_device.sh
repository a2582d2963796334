# murml heard through a real sound server: the whole sentence reaches the sink, from the
# first word's start to the last word's end, at the length it has in a WAV file.
. "$(dirname "$0")/lib/start.sh"
. "$here/lib/pulse.sh"
on_exit() { record_stop 2>/dev/null; pulse_stop; }

MURML_AUDIO=wav:reference.wav "$bin/murml" hello there del10 sp5 who is it
reference=$(active_seconds reference.wav)

pulse_start "$work/pulse" || fail "no sound server"
record_start heard.wav
MURML_AUDIO=device "$bin/murml" hello there del10 sp5 who is it 2>stderr || fail "status $?: $(cat stderr)"
record_stop
[ ! -s stderr ] || fail "murml printed: $(cat stderr)"

heard=$(active_seconds heard.wav)
echo "active: reference $reference s, heard $heard s"
awk -v a="$heard" -v b="$reference" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d < 0.05) }' ||
    fail "heard $heard s of sound, the sentence is $reference s"
echo "pulse_device: ok"
