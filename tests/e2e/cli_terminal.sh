# murml from a shell in a real terminal: a key ends a pause at once and stays typed for the
# shell; echo and line editing are back afterwards; in the background it is never stopped.
. "$(dirname "$0")/lib/start.sh"
session=murml-cli-$$
on_exit() { shell_pane_stop; }

. "$here/lib/shell_pane.sh"
shell_pane_start

# SDL's dummy driver plays nothing but asks for frames in real time, so pauses last.
type_line "SDL_AUDIODRIVER=dummy $bin/murml del100 hello del100; echo status=\$?"
sleep 0.5
start=$(date +%s%N)
shell_tmux send-keys -t "$session" -l "q"
wait_for 'status=0'
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
[ "$elapsed_ms" -lt 3000 ] || fail "the key did not end the pauses ($elapsed_ms ms)"
# The key was not taken: it waits at the shell's new prompt.
sleep 0.2
screen_text | tail -n +1 | grep -q '^\$ q$' || fail "the typed key was lost: $(screen_text)"
shell_tmux send-keys -t "$session" BSpace

type_line "stty -a | tr ' ' '\n' | grep -E '^-?(echo|icanon)\$' | tr '\n' ' '; echo"
wait_for '^icanon echo$'

# Ctrl+C, and a stop and a continue, in the middle of a pause: echo and line editing are
# back each time.
type_line "clear; SDL_AUDIODRIVER=dummy $bin/murml del100 del100"
sleep 0.5
shell_tmux send-keys -t "$session" C-c
sleep 0.3
type_line "stty -a | tr ' ' '\n' | grep -E '^-?(echo|icanon)\$' | tr '\n' ' '; echo after-interrupt"
wait_for '^icanon echo after-interrupt$'
type_line "clear; SDL_AUDIODRIVER=dummy $bin/murml del100 del100"
sleep 0.5
shell_tmux send-keys -t "$session" C-z
wait_for 'Stopped'
type_line "stty -a | tr ' ' '\n' | grep -E '^-?(echo|icanon)\$' | tr '\n' ' '; echo while-stopped"
wait_for '^icanon echo while-stopped$'
type_line "kill %1; wait; clear"
sleep 0.3

# In the background, with tostop set, it is never stopped for the terminal.
type_line "stty tostop; SDL_AUDIODRIVER=dummy $bin/murml hello del5 & wait \$!; echo bg=\$?"
wait_for 'bg=0'
echo "cli_terminal: ok"
