# A plain bash prompt in an 80 x 25 tmux session, for running murml from a shell as a user
# would, on a tmux server of the test's own (never the user's). Needs lib/start.sh (fail) and
# $session; the caller's on_exit runs shell_pane_stop.
#   shell_pane_start      starts the shell and waits for its prompt "$ "
#   shell_pane_stop       ends the shell and its tmux server
#   shell_tmux ARG...     runs a tmux command on that server (send-keys -t "$session" ...)
#   screen_text           what the pane shows
#   wait_for TEXT         waits up to 5 s for TEXT (a grep pattern) on the screen, else fails
#   type_line LINE        types LINE and Enter
# shellcheck disable=SC2154 # $session is the test's

shell_tmux() { tmux -L "$session" "$@"; }
shell_pane_start() {
    shell_tmux -f /dev/null new-session -d -s "$session" -x 80 -y 25 \
        "env -i PATH=$PATH TERM=xterm PS1='$ ' bash --norc --noprofile"
    shell_tmux set-option -t "$session" escape-time 0
    wait_for '\$'
}
shell_pane_stop() { shell_tmux kill-server 2>/dev/null || true; }
screen_text() { shell_tmux capture-pane -p -t "$session"; }
wait_for() {
    for _ in $(seq 100); do
        screen_text | grep -q -- "$1" && return 0
        sleep 0.05
    done
    fail "no \"$1\" on the screen: $(screen_text)"
}
type_line() { shell_tmux send-keys -t "$session" -l "$1"; shell_tmux send-keys -t "$session" Enter; }
