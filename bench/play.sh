#!/bin/bash
# Playing through a sound server, side by side with paplay in one run: client CPU and context
# switches per second of speech (also of a sentence with a pause), the time from exec to exit,
# peak memory, whether every sample reaches the sink, and the time from exec to the first
# sample at the sink (bench/play.py does the measuring), for each way of reaching a server
# (tests/e2e/lib/pulse.sh starts each, a private one): by default a PulseAudio with a null
# sink as a user's is out of the box, where the time from exec to exit is also measured for
# sentences of five lengths, with no recorder attached. "alsa" is murml through ALSA's
# default device, the pulse plugin, to PulseAudio with the tests' sink, paplay to the same,
# and aplay (ALSA's own player) through the plugin where it is installed (the five lengths
# too).
# Pin it to cores of its own for steady figures: taskset -c 2,3 bench/play.sh ...
# Usage: bench/play.sh [BUILD_DIR] [ROUNDS] [FIRST_RUNS] [SERVER...]
#   (defaults: build, 7, 25, pulse-default; the others: pulse-memfd pulse-shm pulse-noshm
#   pulse-tcp pipewire alsa)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
[ -n "${1:-}" ] || { [ -x "$root/build/bin/murml" ] || sh "$root/scripts/build.sh"; }
# Absolute: the bench runs its programs from a folder of its own.
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-7}
first_runs=${3:-25}
[ -x "$build/bin/murml" ] || { echo "no murml in $build/bin" >&2; exit 1; }
for tool in python3 paplay parec pulseaudio; do
    command -v "$tool" >/dev/null || { echo "bench needs $tool" >&2; exit 1; }
done
. "$root/tests/e2e/lib/pulse.sh"
shift 3 2>/dev/null || shift $#
[ $# -gt 0 ] || set -- pulse-default
work=$(mktemp -d)
trap 'set +e; pulse_stop; rm -rf "$work"' EXIT
for server in "$@"; do
    echo "== $server"
    options=
    case $server in
    alsa)
        server_start "$work/$server" pulse-shm >/dev/null
        address=$(server_address)
        alsa_to_server "$address"
        options="--alsa --lengths"
        ;;
    pulse-default)
        server_start "$work/$server" "$server" >/dev/null
        options=--lengths
        ;;
    *) server_start "$work/$server" "$server" >/dev/null ;;
    esac
    # 21 words, 8.3 s; no "time", whose length changes with the time of day.
    # shellcheck disable=SC2086 # no option, or some
    PULSE_SERVER=$(server_address) python3 "$root/bench/play.py" "$build/bin/murml" "$work" \
        "$rounds" "$first_runs" $options \
        hello there who is it yes no 1 2 3 4 5 6 7 8 9 10 what was that say
    pulse_stop
done
