# With no sound server to reach and SDL_AUDIODRIVER naming one of SDL's ways, murml plays
# through SDL: here SDL's disk driver stands in for a sound card, and the whole sentence reaches it, as much sound as the
# WAV render holds, with nothing said.
. "$(dirname "$0")/lib/start.sh"
. "$here/lib/pulse.sh"
sentence="hello there del10 sp5 who is it"

MURML_AUDIO=wav:reference.wav "$bin/murml" $sentence
reference_s=$(active_seconds reference.wav)
reference_energy=$(wav_energy reference.wav)

PULSE_SERVER=unix:$work/no-server SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/card.raw \
    MURML_AUDIO=device "$bin/murml" $sentence 2>stderr || fail "status $?: $(cat stderr)"
[ ! -s stderr ] || fail "murml printed: $(cat stderr)"
sox -t raw -r 48000 -c 1 -e floating-point -b 32 card.raw heard.wav
heard_s=$(active_seconds heard.wav)
heard_energy=$(wav_energy heard.wav)
echo "active: reference $reference_s s, heard $heard_s s;" \
    "energy: reference $reference_energy, heard $heard_energy"
# SDL's queue holds the WAV render's frames, one for one.
awk -v a="$heard_s" -v b="$reference_s" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= 0.003) }' ||
    fail "heard $heard_s s of sound, the sentence is $reference_s s"
awk -v a="$heard_energy" -v b="$reference_energy" 'BEGIN { exit !(a > 0.99 * b && a < 1.01 * b) }' ||
    fail "heard energy $heard_energy, the sentence has $reference_energy"

# SIGTERM (and SIGINT, which a script's background job ignores) still end the program while
# SDL plays: SDL's events, which its audio brings up, would take them where the program
# leaves them as they were, and the program then played on to its end.
long="$sentence $sentence $sentence $sentence"
PULSE_SERVER=unix:$work/no-server SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/long.raw \
    MURML_AUDIO=device "$bin/murml" $long 2>/dev/null &
murml_pid=$!
sleep 1
kill -TERM "$murml_pid"
status=0
wait "$murml_pid" || status=$?
# 128 + 15: ended by the signal, not at the end of a sentence of 9 s.
[ "$status" -eq 143 ] || fail "SIGTERM while playing through SDL: status $status"
# With no server, an ALSA that refuses (its default device the pulse plugin to no server) and
# SDL's other ways finding nothing, the program says both why, once, and speaks on in time.
mkdir home
HOME=$work/home alsa_to_server "unix:$work/no-server"
status=0
HOME=$work/home PULSE_SERVER=unix:$work/no-server MURML_AUDIO=device "$bin/murml" hello \
    2>stderr || status=$?
[ "$status" -eq 0 ] || fail "no device at all: status $status"
[ "$(wc -l <stderr)" -eq 1 ] || fail "no device at all: $(cat stderr)"
grep -q '^murml: no sound device (ALSA: .*; SDL: .*); going on without sound$' stderr ||
    fail "no device at all: $(cat stderr)"
echo "sdl_device: ok"
