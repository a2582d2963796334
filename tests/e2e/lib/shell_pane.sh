# A plain bash prompt in an 80 x 25 tmux session, for running murml from a shell as a user
# would. Needs lib/start.sh (fail) and $session; the caller's on_exit kills the session.
#   shell_pane_start      starts the shell and waits for its prompt "$ "
#   screen_text           what the pane shows
#   wait_for TEXT         waits up to 5 s for TEXT (a grep pattern) on the screen, else fails
#   type_line LINE        types LINE and Enter
# shellcheck disable=SC2154 # $session is the test's

shell_pane_start() {
    tmux -f /dev/null new-session -d -s "$session" -x 80 -y 25 \
        "env -i PATH=$PATH TERM=xterm PS1='$ ' bash --norc --noprofile"
    tmux set-option -t "$session" escape-time 0
    wait_for '\$'
}
screen_text() { tmux capture-pane -p -t "$session"; }
wait_for() {
    for _ in $(seq 100); do
        screen_text | grep -q -- "$1" && return 0
        sleep 0.05
    done
    fail "no \"$1\" on the screen: $(screen_text)"
}
type_line() { tmux send-keys -t "$session" -l "$1"; tmux send-keys -t "$session" Enter; }
