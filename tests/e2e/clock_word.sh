# "time" says the host's time of day: under a faked clock, exactly the words for that time.
. "$(dirname "$0")/lib/start.sh"

# The faked clock runs on from the time given, so each time stands far enough from the next
# minute that a slow start (a sanitized build on a busy machine) cannot reach it.
check_time() {
    clock=$1
    shift
    MURML_AUDIO=wav:time.wav faketime "2026-12-22 $clock" "$bin/murml" time || fail "status at $clock"
    MURML_AUDIO=wav:words.wav "$bin/murml" "$@"
    cmp -s time.wav words.wav || fail "at $clock murml did not say: $*"
}
check_time 12:05:00 12 oh 5 pm
check_time 00:00:30 12 am
check_time 13:40:50 1 40 pm
check_time 23:21:00 11 20 1 pm
check_time 09:15:00 9 15 am
echo "clock_word: ok"
