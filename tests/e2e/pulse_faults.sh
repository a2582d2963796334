# The sound server frozen (SIGSTOP) or killed in the middle of a long sentence: murml goes on
# in time without sound, says so in one line, and ends with status 0 within twice the
# sentence's length.
. "$(dirname "$0")/lib/start.sh"
. "$here/lib/pulse.sh"
on_exit() { pulse_stop; }

sentence="hello there del10 sp5 who is it hello there del10 who is it"
MURML_AUDIO=wav:reference.wav "$bin/murml" $sentence
length_ms=$(($(wav_frames reference.wav) / 48))

# On the tests' sink, on a null sink as out of the box, which the device paces itself, and
# through ALSA's pulse plugin where murml reaches no server itself ("alsa-pulse").
for case in pulse-shm:STOP pulse-shm:KILL pulse-default:STOP pulse-default:KILL \
    alsa-pulse:STOP alsa-pulse:KILL; do
    kind=${case%:*} signal=${case#*:}
    way_start "$work/$kind-$signal" "$kind" || fail "no sound server"
    start=$(date +%s%N)
    PULSE_SERVER=$way_address MURML_AUDIO=device "$bin/murml" $sentence 2>stderr &
    murml_pid=$!
    sleep 1
    kill -$signal "$pulse_pid"
    status=0
    wait "$murml_pid" || status=$?
    elapsed_ms=$((($(date +%s%N) - start) / 1000000))
    pulse_stop
    echo "$case: status $status, $elapsed_ms ms for a $length_ms ms sentence: $(cat stderr)"
    [ "$status" -eq 0 ] || fail "$case: status $status"
    [ "$elapsed_ms" -le $((2 * length_ms)) ] || fail "$case: took $elapsed_ms ms"
    [ "$(wc -l <stderr)" -eq 1 ] || fail "$case: stderr: $(cat stderr)"
done
echo "pulse_faults: ok"
