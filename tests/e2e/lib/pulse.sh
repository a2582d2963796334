# Private sound servers, each with a sink named speaker whose monitor can be recorded.
# pulse_start sets PULSE_SERVER, HOME and XDG_RUNTIME_DIR for the programs started after it;
# pulse_pid is the server's process (PipeWire's daemon, for a PipeWire server).
# shellcheck source=bus.sh
. "$(dirname "${BASH_SOURCE[0]}")/bus.sh"

# A PulseAudio server as the tests start it: its null sink at the device's rate, in mono and
# without rewinds (an idle null sink otherwise sleeps and loses the start of a sound), the
# client's memory shared with it through POSIX shared memory.
pulse_start() {
    server_start "$1" pulse-shm
}

# The same server as a user's out of the box: the null sink's own rate, channels and
# rewinds, as `pulseaudio -n --load=module-null-sink --load=module-native-protocol-unix` has it.
pulse_start_default() {
    server_start "$1" pulse-default
}

# The ways a client reaches a server, each a server of its own in DIR:
#   pulse-default  PulseAudio as it starts out of the box (memfd, the null sink's defaults)
#   pulse-memfd    PulseAudio sharing memory through memfd
#   pulse-shm      PulseAudio sharing POSIX shared memory (--enable-memfd=no)
#   pulse-noshm    PulseAudio sharing no memory: every sample through the socket
#   pulse-tcp      PulseAudio over TCP on the loopback
#   pipewire       PipeWire with pipewire-pulse and WirePlumber, its null sink made by pactl
server_start() {
    pulse_dir=$1 server_kind=$2
    mkdir -p "$pulse_dir/run" "$pulse_dir/home"
    export HOME=$pulse_dir/home XDG_RUNTIME_DIR=$pulse_dir/run
    export PULSE_SERVER=unix:$pulse_dir/socket
    sink="module-null-sink sink_name=speaker rate=48000 channels=1 norewinds=1"
    native="module-native-protocol-unix socket=$pulse_dir/socket auth-anonymous=1"
    set -- --daemonize=no --exit-idle-time=-1 -n --disallow-exit --use-pid-file=no \
        --log-target=file:"$pulse_dir/log"
    # A PulseAudio server takes the name org.PulseAudio1 on the session bus it finds, and a
    # second one on that bus gives up: on a desktop's bus, the tests' servers side by side
    # would end each other. Each reaches none.
    no_bus=unix:path=$pulse_dir/no-bus
    case $server_kind in
    pulse-default)
        DBUS_SESSION_BUS_ADDRESS=$no_bus pulseaudio "$@" \
            --load="module-null-sink sink_name=speaker" --load="$native" >/dev/null 2>&1 &
        ;;
    pulse-memfd)
        DBUS_SESSION_BUS_ADDRESS=$no_bus pulseaudio "$@" --load="$native" --load="$sink" \
            --load=module-always-sink >/dev/null 2>&1 &
        ;;
    pulse-shm)
        DBUS_SESSION_BUS_ADDRESS=$no_bus pulseaudio "$@" --enable-memfd=no --load="$native" \
            --load="$sink" --load=module-always-sink >/dev/null 2>&1 &
        ;;
    pulse-noshm)
        DBUS_SESSION_BUS_ADDRESS=$no_bus pulseaudio "$@" --disable-shm=yes --load="$native" \
            --load="$sink" --load=module-always-sink >/dev/null 2>&1 &
        ;;
    pulse-tcp)
        port=$(free_port)
        DBUS_SESSION_BUS_ADDRESS=$no_bus pulseaudio "$@" --load="$native" --load="$sink" \
            --load=module-always-sink \
            --load="module-native-protocol-tcp listen=127.0.0.1 port=$port auth-anonymous=1" \
            >/dev/null 2>&1 &
        # The tests' own tools keep the socket; the program under test goes over TCP.
        tcp_server=tcp:127.0.0.1:$port
        ;;
    pipewire)
        # Its own runtime folder and session bus (WirePlumber needs one): nothing of the
        # machine's is reached, and no desktop service is started for it.
        bus_start "$pulse_dir" || return 1
        pipewire_helpers=$bus_pid
        pipewire >"$pulse_dir/log" 2>&1 &
        pulse_pid=$!
        # Its clients give up on a daemon that does not listen yet (pipewire-pulse then
        # answers but can make no sink), which a loaded machine shows.
        for _ in $(seq 200); do
            [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] && break
            sleep 0.05
        done
        wireplumber >"$pulse_dir/wireplumber.log" 2>&1 &
        pipewire_helpers="$! $pipewire_helpers"
        pipewire-pulse >"$pulse_dir/pipewire-pulse.log" 2>&1 &
        pipewire_helpers="$! $pipewire_helpers"
        export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
        pulse_wait_ready "module-null-sink sink_name=speaker rate=48000 channels=1"
        return
        ;;
    *)
        echo "no such sound server: $server_kind" >&2
        return 1
        ;;
    esac
    pulse_pid=$!
    pulse_wait_ready
}

# A TCP port on the loopback that nothing listens on now.
free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# The server a client under test uses: PULSE_SERVER, or the TCP address of a pulse-tcp server.
server_address() {
    echo "${tcp_server:-$PULSE_SERVER}"
}

# Waits for the server to answer, loads the sink module MODULE if given, and makes speaker
# the default sink.
pulse_wait_ready() {
    for _ in $(seq 100); do
        pactl info >/dev/null 2>&1 && break
        sleep 0.05
    done
    pactl info >/dev/null 2>&1 || { cat "$pulse_dir/log" >&2; return 1; }
    if [ -n "${1:-}" ]; then
        # shellcheck disable=SC2086 # the module and its arguments, as pactl takes them
        pactl load-module $1 >/dev/null || return 1
    fi
    # PipeWire's pulse server answers before its session manager keeps the default sink:
    # until then it turns the choice down.
    for _ in $(seq 200); do
        pactl set-default-sink speaker 2>/dev/null && return 0
        sleep 0.05
    done
    pactl set-default-sink speaker
}

# ALSA's default device, for the programs started after it, is the pulse plugin to the
# server at ADDRESS.
alsa_to_server() {
    printf 'pcm.!default { type pulse server "%s" }\nctl.!default { type pulse server "%s" }\n' \
        "$1" "$1" >"$HOME/.asoundrc"
}

# Starts the server for WAY in DIR: one of server_start's, or alsa-pulse, the tests' server
# reached only through ALSA's pulse plugin. way_address is then the PULSE_SERVER for murml:
# for alsa-pulse, one that is not there.
# shellcheck disable=SC2034 # way_address is for the caller
way_start() {
    if [ "$2" = alsa-pulse ]; then
        server_start "$1" pulse-shm || return 1
        alsa_to_server "$(server_address)"
        way_address=unix:$1/no-server
    else
        server_start "$1" "$2" || return 1
        way_address=$(server_address)
    fi
}

pulse_stop() {
    [ -n "${pulse_pid:-}" ] || return 0
    for pid in ${pipewire_helpers:-}; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    pipewire_helpers=
    kill -CONT "$pulse_pid" 2>/dev/null || true
    kill "$pulse_pid" 2>/dev/null || true
    wait "$pulse_pid" 2>/dev/null || true
    pulse_pid=
    tcp_server=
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
# Once stopped, the recorder is forgotten: the clean-up's record_stop signals no process that
# has since been given its number.
record_stop() {
    [ -n "${record_pid:-}" ] || return 0
    sleep "${1:-0.3}"
    kill -INT "$record_pid" 2>/dev/null || true
    wait "$record_pid" 2>/dev/null || true
    record_pid=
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
