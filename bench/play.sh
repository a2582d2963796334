#!/bin/bash
# Playing through a sound server, side by side with paplay in one run: client CPU and context
# switches per second of speech, peak memory, whether every sample reaches the sink, and the
# time from exec to the first sample at the sink (bench/play.py does the measuring). The
# server is a private PulseAudio with a null sink, set up as a user's is out of the box.
# Usage: bench/play.sh [BUILD_DIR] [ROUNDS] [FIRST_RUNS]   (defaults: build, 7, 25)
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
work=$(mktemp -d)
trap 'set +e; pulse_stop; rm -rf "$work"' EXIT
pulse_start_default "$work/pulse" >/dev/null
# 21 words, 8.3 s; no "time", whose length changes with the time of day.
python3 "$root/bench/play.py" "$build/bin/murml" "$work" "$rounds" "$first_runs" \
    hello there who is it yes no 1 2 3 4 5 6 7 8 9 10 what was that say
