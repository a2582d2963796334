# A private PulseAudio server with a null sink whose monitor can be recorded.
# pulse_start sets PULSE_SERVER, HOME and XDG_RUNTIME_DIR for the programs started after it.

pulse_start() {
    pulse_dir=$1
    mkdir -p "$pulse_dir/run" "$pulse_dir/home"
    export HOME=$pulse_dir/home XDG_RUNTIME_DIR=$pulse_dir/run
    export PULSE_SERVER=unix:$pulse_dir/socket
    # norewinds: an idle null sink otherwise sleeps and loses the start of a sound.
    pulseaudio --daemonize=no --exit-idle-time=-1 -n --disallow-exit --enable-memfd=no \
        --use-pid-file=no --log-target=file:"$pulse_dir/log" \
        --load="module-native-protocol-unix socket=$pulse_dir/socket auth-anonymous=1" \
        --load="module-null-sink sink_name=speaker rate=48000 channels=1 norewinds=1" \
        --load="module-always-sink" >/dev/null 2>&1 &
    pulse_pid=$!
    pulse_wait_ready
}

# The same server as a user's out of the box: the null sink's own rate, channels and
# rewinds, as `pulseaudio -n --load=module-null-sink --load=module-native-protocol-unix` has it.
pulse_start_default() {
    pulse_dir=$1
    mkdir -p "$pulse_dir/run" "$pulse_dir/home"
    export HOME=$pulse_dir/home XDG_RUNTIME_DIR=$pulse_dir/run
    export PULSE_SERVER=unix:$pulse_dir/socket
    pulseaudio --daemonize=no --exit-idle-time=-1 -n --disallow-exit --use-pid-file=no \
        --log-target=file:"$pulse_dir/log" --load="module-null-sink sink_name=speaker" \
        --load="module-native-protocol-unix socket=$pulse_dir/socket auth-anonymous=1" \
        >/dev/null 2>&1 &
    pulse_pid=$!
    pulse_wait_ready
}

pulse_wait_ready() {
    for _ in $(seq 100); do
        pactl info >/dev/null 2>&1 && break
        sleep 0.05
    done
    pactl info >/dev/null 2>&1 || { cat "$pulse_dir/log" >&2; return 1; }
    pactl set-default-sink speaker
}

pulse_stop() {
    [ -n "${pulse_pid:-}" ] || return 0
    kill -CONT "$pulse_pid" 2>/dev/null || true
    kill "$pulse_pid" 2>/dev/null || true
    wait "$pulse_pid" 2>/dev/null || true
    pulse_pid=
}

# Records the sink's monitor into FILE (16-bit mono WAV) until record_stop, asking the
# server for LATENCY ms (10 unless given).
record_start() {
    parecord --device=speaker.monitor --rate=48000 --channels=1 --format=s16le \
        --file-format=wav --latency-msec="${2:-10}" "$1" &
    record_pid=$!
    sleep 0.5
}

# Waits SECONDS (0.3 unless given: a recorder's latency must have passed) for the last sound.
record_stop() {
    sleep "${1:-0.3}"
    kill -INT "$record_pid" 2>/dev/null || true
    wait "$record_pid" 2>/dev/null || true
}

# Seconds between the first and the last sample above LEVEL (0..1) in a WAV file.
active_seconds() {
    sox "$1" -t dat - 2>/dev/null | awk -v level="${2:-0.02}" '
        /^;/ { next }
        { v = $2 < 0 ? -$2 : $2; if (v > level) { if (first == "") first = $1; last = $1 } }
        END { if (first == "") print 0; else printf "%.3f\n", last - first }'
}

# The sum of the squares of a WAV file's samples (full scale 1).
wav_energy() {
    sox "$1" -t dat - 2>/dev/null | awk '/^;/ { next } { e += $2 * $2 } END { printf "%.3f\n", e }'
}
