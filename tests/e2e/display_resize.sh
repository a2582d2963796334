# A terminal smaller than 80 x 25 shows a notice instead of a broken page, and the page comes
# back whole when it fits again; a resize is never a key. The same notice holds the start
# until the terminal is large enough. A stopped program gives the terminal back and draws
# the page anew when it continues.
set -u
bin=$1
. "$(dirname "$0")/lib/tmux.sh"

glyph_rows() { tmux_screen | head -8; }
notice="Murmelin needs a terminal"

# Shrinking while running.
tmux_start 80 25 "$bin/display_probe"
tmux_wait_for "keys read: 0"
whole=$(glyph_rows)
tmux_resize 60 20
tmux_wait_for "$notice"
tmux_wait_for "This one is 60 x 20"
tmux_screen | grep -qF "keys read" && fail "the page shows through the notice"
# Nothing acts behind the notice: a key typed now is dropped, one typed after it is read.
tmux_type x
sleep 0.3
tmux_resize 80 25
tmux_wait_for "keys read: 0"
sleep 0.3
tmux_screen | grep -qF "keys read: 1" && fail "a key typed behind the notice was read"
tmux_type x
tmux_wait_for "keys read: 1   last: 2D78"
[ "$(glyph_rows)" = "$whole" ] || fail "the page is not whole after the resize"
tmux_screen | grep -qF "$notice" && fail "the notice stays after the resize"
# Growing past 80 x 25 keeps the page at the top left once it is drawn anew (however long a
# loaded machine takes to redraw it); no resize was taken for a key.
tmux_resize 100 30
tmux_wait_top 8 "$whole" "the page moved on a larger terminal"
tmux_wait_for "keys read: 1   last: 2D78"

# The size is the terminal's, not what LINES and COLUMNS in the environment say.
tmux_start 80 25 "LINES=20 COLUMNS=60 $bin/display_probe"
tmux_wait_for "keys read: 0"

# Too small at the start: nothing of the program until the terminal is large enough.
tmux_start 70 20 "$bin/display_probe"
tmux_wait_for "This one is 70 x 20"
sleep 0.3
tmux_screen | grep -qF "keys read" && fail "the program started on a small terminal"
tmux_resize 80 25
tmux_wait_for "keys read: 0"
[ "$(glyph_rows)" = "$whole" ] || fail "the page is not whole once the terminal fits"

# Stopped with Ctrl+Z from an interactive shell, continued with fg.
tmux_start 80 25 "PS1='prompt> ' bash --norc --noprofile -i"
tmux_wait_for "prompt>"
tmux_type "stty -g >$tmux_dir/before; sh -c 'echo \$\$ >$tmux_dir/pid; exec $bin/display_probe'"
tmux_keys Enter
tmux_wait_for "keys read: 0"
tmux_keys C-z
tmux_wait_for "Stopped"
[ "$(tmux_query '#{cursor_flag}')" = 1 ] || fail "the cursor stays hidden while stopped"
tmux_type "stty -g >$tmux_dir/stopped; fg"
tmux_keys Enter
tmux_wait_gone "Stopped"
tmux_wait_for "keys read: 0"
[ "$(glyph_rows)" = "$whole" ] || fail "the page is not whole after fg"
cmp -s "$tmux_dir/before" "$tmux_dir/stopped" || fail "the terminal's modes are not back while stopped"
tmux_type x
tmux_wait_for "keys read: 1   last: 2D78"

# Stopped by SIGSTOP, which it cannot see coming: the shell takes the terminal back, and fg
# gives it to the program again, keys and all.
kill -s STOP "$(cat "$tmux_dir/pid")"
tmux_wait_for "Stopped"
tmux_type "fg"
tmux_keys Enter
tmux_wait_gone "Stopped"
tmux_wait_for "keys read: 1"
tmux_type x
tmux_wait_for "keys read: 2   last: 2D78"
[ "$(glyph_rows)" = "$whole" ] || fail "the page is not whole after SIGSTOP and fg"
echo "display resize and stop: ok"
