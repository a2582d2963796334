# The greeting plays with the frame and the title on the screen and the menu bar not yet
# drawn; a key typed meanwhile ends its pauses, and is then thrown away.
set -u
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/tmux.sh"
. "$here/lib/wav.sh"
cd "$tmux_dir" || exit 1

greeting="sp7 hello del10 sp5 murm talk del sp6 is sp10 ok sp7 del"
MURML_AUDIO=wav:greeting.wav "$bin/murml" $greeting
words_ms=$(($(wav_frames greeting.wav) / 48 - 2000))  # its three pauses last 2 s

# SDL's dummy driver plays nothing but keeps real time, so the greeting takes its time.
tmux_start 80 25 "SDL_AUDIODRIVER=dummy MURML_AUDIO=device $bin/murml"
tmux_wait_for "S P E A K S"
tmux_screen | sed -n 2p | grep -q "Sample" && fail "the menu bar is drawn before the greeting is over"
start=$(date +%s%N)
tmux_type "q"
tmux_wait_for "Sample the Vocabulary"
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
echo "the menu came $elapsed_ms ms after the key; the greeting's words last $words_ms ms"
[ "$elapsed_ms" -lt $((words_ms + 1000)) ] || fail "the key did not end the greeting's pauses ($elapsed_ms ms)"
# The key was thrown away: the menu still shows its first item.
sleep 0.3
tmux_screen | sed -n 4p | grep -q "Select individual words" || fail "the key reached the menu"
tmux_keys Escape
[ "$(tmux_wait_exit)" = 0 ] || fail "exit status"
echo "shell_greeting: ok"
