#!/bin/bash
# The interactive mode idle at its menu, the status clock running, for SECONDS (default 30):
# the share of a core it takes and the bytes it writes to the terminal per second, with the
# sound going to a private sound server, to SDL's dummy device, and nowhere.
# Usage: bench/idle_interactive.sh [SECONDS] [BUILD_DIR]
set -eu
seconds=${1:-30}
root=$(cd "$(dirname "$0")/.." && pwd)
[ -n "${2:-}" ] || { [ -x "$root/build/bin/murml" ] || sh "$root/scripts/build.sh"; }
build=$(cd "${2:-$root/build}" && pwd)
bin=$build/bin
[ -x "$bin/murml" ] || { echo "no murml in $bin" >&2; exit 1; }
. "$root/tests/e2e/lib/pulse.sh"
work=$(mktemp -d)
socket=murml-bench-$$
# Every step of the clean-up runs, whatever fails before it (tmux may have ended already).
trap 'set +e; tmux -L "$socket" kill-server 2>/dev/null; pulse_stop; rm -rf "$work"' EXIT
pulse_start "$work/pulse" >/dev/null
ticks=$(getconf CLK_TCK)

measure() {
    local name=$1 environment=$2
    tmux -L "$socket" kill-session -t idle 2>/dev/null || true
    tmux -L "$socket" -f /dev/null new-session -d -s idle -x 80 -y 25 \
        "export LANG=C.UTF-8 $environment; exec $bin/murml"
    tmux -L "$socket" set-option -s escape-time 0
    for _ in $(seq 100); do
        tmux -L "$socket" capture-pane -p -t idle | grep -q "Sample the Vocabulary" && break
        sleep 0.1
    done
    sleep 1
    local pid
    pid=$(tmux -L "$socket" display-message -p -t idle '#{pane_pid}')
    : >"$work/out"
    tmux -L "$socket" pipe-pane -o -t idle "cat >>$work/out"
    local before after
    before=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
    sleep "$seconds"
    after=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
    tmux -L "$socket" pipe-pane -t idle
    local bytes
    bytes=$(wc -c <"$work/out")
    printf '%-34s %8.2f %% of a core %8.1f bytes/s\n' "$name" \
        "$(awk -v t=$((after - before)) -v hz="$ticks" -v s="$seconds" 'BEGIN { print 100 * t / hz / s }')" \
        "$(awk -v b="$bytes" -v s="$seconds" 'BEGIN { print b / s }')"
    tmux -L "$socket" send-keys -t idle Escape
    sleep 1
}

echo "idle at the menu for $seconds s:"
measure "sound server (PulseAudio)" "PULSE_SERVER=$PULSE_SERVER MURML_AUDIO=device"
measure "SDL's dummy device" "SDL_AUDIODRIVER=dummy MURML_AUDIO=device"
measure "no sound (MURML_AUDIO=none)" "MURML_AUDIO=none"
