#!/bin/bash
# murml with no arguments and standard input no terminal speaks the tokens that arrive there,
# in order, split as a sentence is split and at tabs and line ends too, without a length
# limit; it draws nothing and ends with status 0. In a terminal, a key still ends a pause.
# Run as: cli_pipe.sh BUILD/bin
. "$(dirname "$0")/lib/start.sh"
set -o pipefail
session=murml-pipe-$$
on_exit() { shell_pane_stop; }

# What comes through the pipe (printf's escapes), and the same tokens as arguments.
long_sentence=$(printf 'hello there %.0s' $(seq 60)) # 720 characters: far past 81
cases=(
    'hello there\n|hello there'
    'hello,there!who?is.it|hello there who is it'
    'hello\tthere\r\nwho\n\n  is  it|hello there who is it'
    'sp3 hello del2 sp20 hi,|sp3 hello del2 sp20 hi'
    ' , . ! ? \n\t|'
    "$long_sentence|$long_sentence"
)
for c in "${cases[@]}"; do
    IFS='|' read -r input args <<<"$c"
    rm -f piped.wav args.wav
    status=0
    # shellcheck disable=SC2059
    printf -- "$input" | MURML_AUDIO=wav:piped.wav "$bin/murml" >out.txt 2>err.txt || status=$?
    ((status == 0)) || fail "'$input': status $status, $(cat err.txt)"
    [[ ! -s out.txt && ! -s err.txt ]] || fail "'$input' printed: $(cat out.txt err.txt)"
    # shellcheck disable=SC2086
    MURML_AUDIO=wav:args.wav "$bin/murml" $args
    if [[ -z $args ]]; then
        (($(soxi -s piped.wav) < 4800)) || fail "delimiters alone made $(soxi -s piped.wav) frames"
    else
        cmp -s piped.wav args.wav || fail "'$input' did not sound as murml $args"
    fi
done

# Standard input at its end at once: nothing said, status 0.
status=0
MURML_AUDIO=wav:null.wav timeout 10 "$bin/murml" </dev/null >out.txt || status=$?
((status == 0)) && [[ ! -s out.txt ]] || fail "murml </dev/null: status $status"
(($(soxi -s null.wav) < 4800)) || fail "murml </dev/null made $(soxi -s null.wav) frames"

# Tokens are spoken as they arrive, not when the input ends: the first word is in the WAV
# while the writer still holds the pipe open.
mkfifo slow
MURML_AUDIO=wav:stream.wav "$bin/murml" <slow &
murml_pid=$!
exec 3>slow
echo "hello" >&3
for _ in $(seq 100); do
    (($(stat -c %s stream.wav 2>/dev/null || echo 0) > 20000)) && break
    sleep 0.05
done
(($(stat -c %s stream.wav) > 20000)) || fail "hello was not spoken before the input ended"
echo "there" >&3
exec 3>&-
wait "$murml_pid" || fail "the slow stream: status $?"
MURML_AUDIO=wav:stream_args.wav "$bin/murml" hello there
cmp -s stream.wav stream_args.wav || fail "the slow stream did not sound as murml hello there"

# Standard input that cannot be read is reported, with status 1.
status=0
MURML_AUDIO=none "$bin/murml" <. 2>err.txt || status=$?
((status == 1)) && grep -q "murml: standard input:" err.txt || fail "murml <.: status $status"

# In a terminal: the pipe's pauses end at a key typed there, which stays typed for the shell.
. "$here/lib/shell_pane.sh"
shell_pane_start
shell_tmux send-keys -t "$session" -l "echo del100 hello del100 | SDL_AUDIODRIVER=dummy $bin/murml; echo status=\$?"
shell_tmux send-keys -t "$session" Enter
sleep 0.5
start=$(date +%s%N)
shell_tmux send-keys -t "$session" -l "q"
wait_for 'status=0'
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
((elapsed_ms < 3000)) || fail "the key did not end the pipe's pauses ($elapsed_ms ms)"
sleep 0.2
screen_text | grep -q '^\$ q$' || fail "the typed key was lost: $(screen_text)"
shell_tmux send-keys -t "$session" BSpace
shell_tmux send-keys -t "$session" -l "stty -a | tr ' ' '\n' | grep -E '^-?(echo|icanon)\$' | tr '\n' ' '; echo modes-back"
shell_tmux send-keys -t "$session" Enter
wait_for '^icanon echo modes-back$'
echo "cli pipe: ok"
