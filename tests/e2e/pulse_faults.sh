# The sound server frozen (SIGSTOP) or killed in the middle of a long sentence: murml goes on
# in time without sound, says so in one line, and ends with status 0 within twice the
# sentence's length.
. "$(dirname "$0")/lib/start.sh"
. "$here/lib/pulse.sh"
on_exit() { pulse_stop; }

sentence="hello there del10 sp5 who is it hello there del10 who is it"
MURML_AUDIO=wav:reference.wav "$bin/murml" $sentence
length_ms=$(($(wav_frames reference.wav) / 48))

for signal in STOP KILL; do
    pulse_start "$work/pulse-$signal" || fail "no sound server"
    start=$(date +%s%N)
    MURML_AUDIO=device "$bin/murml" $sentence 2>stderr &
    murml_pid=$!
    sleep 1
    kill -$signal "$pulse_pid"
    status=0
    wait "$murml_pid" || status=$?
    elapsed_ms=$((($(date +%s%N) - start) / 1000000))
    pulse_stop
    echo "$signal: status $status, $elapsed_ms ms for a $length_ms ms sentence: $(cat stderr)"
    [ "$status" -eq 0 ] || fail "$signal: status $status"
    [ "$elapsed_ms" -le $((2 * length_ms)) ] || fail "$signal: took $elapsed_ms ms"
    [ "$(wc -l <stderr)" -eq 1 ] || fail "$signal: stderr: $(cat stderr)"
done
echo "pulse_faults: ok"
