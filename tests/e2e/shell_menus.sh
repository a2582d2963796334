# The interactive start in a real 80 x 25 terminal: the frame and the title picture cell for
# cell, the greeting heard before the menu, the menu bar's highlight and descriptions, the
# hot keys in both cases, and every way to the exit with the farewell.
set -u
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/tmux.sh"
. "$here/lib/wav.sh"
data_dir=$here/../../data
cd "$tmux_dir" || exit 1

row() { tmux_screen | sed -n "${1}p"; }
expect_row() {
    [ "$(row "$1")" = "$2" ] || fail "row $1 is
[$(row "$1")], not
[$2]"
}
line78() { printf '%s' "$1"; printf '%*s' $((78 - ${#1})) ''; }
repeat() { local i; for i in $(seq "$2"); do printf '%s' "$1"; done; }

start_murml() {
    tmux_start 80 25 "MURML_AUDIO=wav:$tmux_dir/heard.wav $bin/murml"
    tmux_wait_for "Sample the Vocabulary"
    sleep 0.3  # keys typed before the menu waits are thrown away, as they should be
}

start_murml
# The frame.
expect_row 1 "┌$(repeat ─ 78)┐"
expect_row 2 "│  Sample the Vocabulary    Compose Sentences    Help                  exit    │"
expect_row 3 "├$(repeat ─ 78)┤"
expect_row 4 "│$(line78 "  Select individual words to hear at various speeds.")│"
expect_row 5 "├$(repeat ─ 78)┤"
expect_row 23 "├$(repeat ─ 51)┬$(repeat ─ 26)┤"
expect_row 25 "└$(repeat ─ 51)┴$(repeat ─ 26)┘"
row 24 | grep -qE '^│.{50} │ (Sun|Mon|Tue|Wed|Thu|Fri|Sat) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9] 20[0-9][0-9] │$' ||
    fail "row 24: $(row 24)"
# The title picture, rows 6 to 22, columns 3 to 78.
title=(
"                      ┌───────────────────────────┬──┐                      "
"                      │  ┌─────────────────────┐  │  │                      "
"                      │  │                     │  │  │                      "
"                      │  │ M U R M  ∞  E L I N │  │  │                      "
"                      │  │                     │  │  │                      "
"                      │  │     S P E A K S     │  │Φ │                      "
"                      │  │                     │  │Φ │                      "
"                      │  │                     │  │Φ │                      "
"                      │  └─────────────────────┘  │  │                      "
"                      └───────────────────────────┴──┘                      "
"             ┌────────┬─────┬──────┬─────┬───────┬────────────┐             "
"             ├────────┤  ∩  ├──────┤  ∩  ├───────┼────────────┤             "
"             │        └─────┘      └─────┘       │  ────────  │             "
"             │      ┌┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┬┐     ├────────────┤             "
"             │    └─┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼┼─┘   │  ────────  │             "
"             │      └┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┴┘     ├────────────┤             "
"             └───────────────────────────────────┴────────────┘             "
)
for i in $(seq 0 16); do expect_row $((6 + i)) "│ ${title[$i]} │"; done
# The clock runs while the menu waits.
clock=$(row 24 | cut -c 60-)
sleep 1.2
[ "$(row 24 | cut -c 60-)" != "$clock" ] || fail "the clock stands still"

# The highlight and the description follow Right, Left, Tab, Home, End.
description() { row 4 | sed 's/^│//; s/ *│$//'; }
check_choice() {
    [ "$(description)" = "$1" ] || fail "after $2 row 4 shows [$(description)], not [$1]"
}
tmux_keys Right && sleep 0.2 && check_choice "  Edit sentences with multiple speeds and pauses." Right
tmux_keys Tab && sleep 0.2 && check_choice " View the online help manual.  ( F1 key )" Tab
tmux_keys End && sleep 0.2 && check_choice " Exit program." End
tmux_keys Right && sleep 0.2 && check_choice "  Select individual words to hear at various speeds." "Right on exit"
tmux_keys Left && sleep 0.2 && check_choice " Exit program." "Left on the first item"
tmux_keys Home && sleep 0.2 && check_choice "  Select individual words to hear at various speeds." Home
# The highlighted item is drawn selected: blue on cyan.
tmux_run capture-pane -p -e -t e2e | sed -n 2p |
    grep -qE $'(46|48;5;37)m .*ample the Vocabulary .*(44|48;5;19)m' ||
    fail "the first item is not highlighted: $(tmux_run capture-pane -p -e -t e2e | sed -n 2p | cat -v)"

# Hot keys in both cases open their screens; Esc brings the menu back with the item kept.
for key in s S; do
    tmux_type "$key" && tmux_wait_for " SAMPLE " && tmux_keys Escape && tmux_wait_for "Sample the Vocabulary"
    check_choice "  Select individual words to hear at various speeds." "Esc from Sample"
done
for key in c C; do
    tmux_type "$key" && tmux_wait_for " COMPOSE " && tmux_keys Escape && tmux_wait_for "Sample the Vocabulary"
    check_choice "  Edit sentences with multiple speeds and pauses." "Esc from Compose"
done
for key in h H; do
    tmux_type "$key" && tmux_wait_for "Online Manual" && tmux_keys Escape && tmux_wait_for "Sample the Vocabulary"
    check_choice " View the online help manual.  ( F1 key )" "Esc from Help"
done
# Other letters and digits do nothing.
tmux_type "q7?" && sleep 0.3 && check_choice " View the online help manual.  ( F1 key )" "q, 7 and ?"

# Esc ends the program after the farewell: status 0, the screen blank, the terminal back.
tmux_keys Escape
[ "$(tmux_wait_exit)" = 0 ] || fail "exit status"
[ -z "$(tmux_screen | sed 10,16d | tr -d ' \n')" ] || fail "the screen is not blank at the end, but for its closing notice"
[ "$(tmux_query '#{cursor_flag}')" = 1 ] || fail "the cursor stays hidden"
# What was heard: the greeting, then the farewell, and nothing else.
greeting="sp7 hello del10 sp5 murm talk del sp6 is sp10 ok sp7 del"
farewell="sp4 good sp12 buy del sp5 murm talk"
MURML_AUDIO=wav:expected.wav "$bin/murml" $greeting $farewell
cmp -s heard.wav expected.wav || fail "the greeting and the farewell were not what was heard"

# Enter on exit, x and X end it too.
# (The menu throws away keys typed ahead of each wait, so each key waits for the last.)
for way in "End Enter" "x" "X"; do
    start_murml
    for key in $way; do
        if [ "${#key}" -gt 1 ]; then tmux_keys "$key"; else tmux_type "$key"; fi
        sleep 0.3
    done
    [ "$(tmux_wait_exit)" = 0 ] || fail "$way: exit status"
done
# In 8 colours (xterm's own description) the highlighted item's hot key, light cyan on cyan,
# would be bold cyan on cyan, hardly seen, and light grey would be less readable than the
# PC's pair: it is bold blue, apart from the cyan, and bold beside the item's blue; the
# other hot keys stay bold cyan on blue.
tmux_start 80 25 "TERM=xterm MURML_AUDIO=none $bin/murml"
tmux_wait_for "Sample the Vocabulary"
menu_bar=$(tmux_run capture-pane -p -e -t e2e | sed -n 2p)
printf '%s' "$menu_bar" | grep -qE $'\e\[34m\e\[46m \e\[1mS\e\[0m\e\[34m\e\[46mample' ||
    fail "8 colours: the highlighted hot key: $(printf '%s' "$menu_bar" | cat -v)"
printf '%s' "$menu_bar" | grep -qE $'44m +\e\[1mC' ||
    fail "8 colours: a hot key on blue: $(printf '%s' "$menu_bar" | cat -v)"
echo "shell_menus: ok"
