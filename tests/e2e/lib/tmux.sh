# End-to-end tests in a real terminal: a private tmux server per test, one window, no user
# configuration. Source this file; every function fails the test with the pane's contents.
#
#   tmux_start COLUMNS ROWS COMMAND   runs COMMAND (a shell command line) in a fresh pane, in
#                                     a UTF-8 locale, without sound; Ctrl+C ends COMMAND only,
#                                     and the pane stays open after it
#   tmux_keys KEY...                  send-keys by tmux's key names (Escape, F1, M-x, C-x ...)
#   tmux_type TEXT                    types TEXT literally
#   tmux_press KEY...                 one key at a time, as a person types: the program's
#                                     screens throw away keys typed ahead of their waits
#   tmux_screen                       prints the pane as text, one line per row
#   tmux_wait_for TEXT [SECONDS]      waits until TEXT shows somewhere in the pane
#   tmux_wait_gone TEXT [SECONDS]     waits until TEXT shows nowhere in the pane
#   tmux_wait_exit [SECONDS]          waits until COMMAND has ended; prints its exit status
#   tmux_query FORMAT                 prints a tmux format of the pane (#{cursor_x} ...)
#   tmux_resize COLUMNS ROWS          resizes the window
#   fail MESSAGE                      ends the test as failed, showing the pane

tmux_socket="murml-e2e-$$"
# The test's own folder, or no test: without it, every path below would be in the root folder
# (a full disk, a TMPDIR gone).
tmux_dir="$(mktemp -d)" || {
    echo "FAIL: no temporary folder" >&2
    exit 1
}
tmux_config="$tmux_dir/tmux.conf"
tmux_status="$tmux_dir/status"
cat >"$tmux_config" <<'CONF'
set -s escape-time 0
set -g default-terminal tmux-256color
set -g remain-on-exit on
set -g status off
set -g history-limit 0
CONF

tmux_run() { tmux -u -L "$tmux_socket" -f "$tmux_config" "$@"; }

tmux_cleanup() {
    tmux_run kill-server >/dev/null 2>&1
    rm -rf "$tmux_dir"
}
trap tmux_cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    echo "---- pane ----" >&2
    tmux_screen >&2 2>/dev/null
    echo "--------------" >&2
    exit 1
}

tmux_start() {
    local columns=$1 rows=$2
    shift 2
    rm -f "$tmux_status"
    tmux_run kill-session -t e2e >/dev/null 2>&1
    # Killing the last session ends the server; a new session can meet it on its way out.
    for _ in 1 2 3 4 5; do
        tmux_run new-session -d -s e2e -x "$columns" -y "$rows" \
            "trap : INT QUIT; unset COLORTERM; export LANG=C.UTF-8 LC_ALL=C.UTF-8 MURML_AUDIO=none; $*; echo \$? >$tmux_status; exec sleep 3600" \
            2>/dev/null && return 0
        sleep 0.2
    done
    fail "tmux did not start"
}

tmux_keys() { tmux_run send-keys -t e2e "$@"; }
tmux_type() { tmux_run send-keys -t e2e -l "$1"; }
tmux_press() {
    local key
    for key in "$@"; do
        tmux_keys "$key"
        sleep 0.25
    done
}
tmux_screen() { tmux_run capture-pane -p -t e2e; }
tmux_query() { tmux_run display-message -p -t e2e "$1"; }
tmux_resize() { tmux_run resize-window -t e2e -x "$1" -y "$2"; }

tmux_wait_for() {
    local text=$1 seconds=${2:-10} waited=0
    while ! tmux_screen | grep -qF -- "$text"; do
        sleep 0.05
        waited=$((waited + 1))
        [ "$waited" -ge $((seconds * 20)) ] && fail "\"$text\" did not show within ${seconds}s"
    done
    return 0
}

# Waits until the pane's first rows are TEXT (a page drawn anew however long a loaded machine
# takes), else fails with MESSAGE.
tmux_wait_top() {
    local rows=$1 text=$2 message=$3 waited=0
    until [ "$(tmux_screen | head -n "$rows")" = "$text" ]; do
        sleep 0.05
        waited=$((waited + 1))
        [ "$waited" -ge 200 ] && fail "$message"
    done
    return 0
}

tmux_wait_gone() {
    local text=$1 seconds=${2:-10} waited=0
    while tmux_screen | grep -qF -- "$text"; do
        sleep 0.05
        waited=$((waited + 1))
        [ "$waited" -ge $((seconds * 20)) ] && fail "\"$text\" did not go within ${seconds}s"
    done
    return 0
}

tmux_wait_exit() {
    local seconds=${1:-10} waited=0
    while [ ! -s "$tmux_status" ]; do
        sleep 0.05
        waited=$((waited + 1))
        [ "$waited" -ge $((seconds * 20)) ] && fail "the program did not end within ${seconds}s"
    done
    cat "$tmux_status"
}
