# The interface in a terminal of 80 x 24, the size most emulators start at, that does not
# grow when asked (as tmux does not): every screen shows the page's first 24 rows, the frame's
# last row left out, and follows the terminal as it grows to 25 rows and shrinks back; a
# terminal smaller still shows the notice. The prompt starts below what was shown.
set -u
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/tmux.sh"
work=$tmux_dir/work
mkdir -p "$work"
cd "$work" || exit 1
export LC_ALL=C.UTF-8

row() { tmux_screen | sed -n "${1}p"; }
# The screen with the running clock's time masked.
masked() { tmux_screen | sed -E 's/[0-2][0-9]:[0-5][0-9]:[0-5][0-9]/hh:mm:ss/'; }
wait_screen() { # EXPECTED WHAT: waits up to 5 s for the screen to be EXPECTED
    local waited=0
    while [ "$(masked)" != "$1" ]; do
        sleep 0.05
        waited=$((waited + 1))
        [ "$waited" -ge 100 ] && fail "$2: the screen is not
$1"
    done
    return 0
}
# The screen as it shows now at 80 x 24 is the first 24 rows of the same screen at 80 x 25,
# whose last row is only frame; back at 80 x 24 it is so again.
check_screen() { # NAME
    local short full
    short=$(masked)
    [ "$(printf '%s\n' "$short" | wc -l)" = 24 ] || fail "$1: not 24 rows"
    tmux_resize 80 25
    for _ in $(seq 100); do [ -n "$(row 25)" ] && break; sleep 0.05; done
    sleep 0.2
    full=$(masked)
    printf '%s\n' "$full" | sed -n 25p | grep -qE '^[└╚][─═┴╧╩]+[┘╝]$' ||
        fail "$1: the 25th row is not only the frame's bottom: $(printf '%s\n' "$full" | sed -n 25p)"
    [ "$(printf '%s\n' "$full" | head -24)" = "$short" ] ||
        fail "$1: at 80 x 24 the screen was not the first 24 rows of
$full"
    tmux_resize 80 24
    wait_screen "$short" "$1, back at 80 x 24"
}

tmux_start 80 24 "cd $work && script -qfc '$bin/murml' $work/typescript; printf PROMPT"
tmux_wait_for "Sample the Vocabulary"
sleep 0.3
tr '\033' E <typescript | grep -qF "E[8;25;80t" || fail "the terminal was not asked to grow"
tmux_screen | grep -qF "needs a terminal" && fail "the notice shows at 80 x 24"
check_screen "the menu"

# Smaller than 80 x 24: the notice, and the page back at 80 x 24.
menu=$(masked)
tmux_resize 80 23
tmux_wait_for "needs a terminal of at least 80 x 24"
tmux_wait_for "This one is 80 x 23"
tmux_resize 80 24
wait_screen "$menu" "the menu after 80 x 23"

tmux_press s
tmux_wait_for " WORD INDEX "
tmux_press Down Down
check_screen "the Sample screen"
tmux_press F1
tmux_wait_for "Online Manual"
check_screen "the manual over the Sample screen"
tmux_press Escape Escape
tmux_wait_for "Sample the Vocabulary"
sleep 0.3

tmux_press c
tmux_wait_for " COMPOSE "
tmux_press Down
check_screen "the Compose screen"
# The form's cursor is on its field, as at 80 x 25.
[ "$(tmux_query '#{cursor_flag},#{cursor_y}')" = "1,13" ] ||
    fail "the form's cursor: $(tmux_query '#{cursor_flag},#{cursor_x},#{cursor_y}')"
tmux_press Escape
tmux_wait_for "Sample the Vocabulary"
sleep 0.3

# Every page of the manual, from its first to its last.
tmux_press h
tmux_wait_for "Online Manual"
for page in 1 2 3 4; do
    check_screen "page $page of the manual"
    tmux_press PgDn
done
check_screen "the manual's last page"
tmux_press Escape
tmux_wait_for "Sample the Vocabulary"
sleep 0.3

# The exit: the closing notice, then the prompt on the row below it.
tmux_press x
[ "$(tmux_wait_exit 20)" = 0 ] || fail "exit status"
tmux_screen | grep -qF "murml hello there" || fail "the closing notice is gone"
notice_end=$(tmux_screen | grep -nF "murml hello there" | tail -1 | cut -d: -f1)
[ "$(tmux_screen | grep -n . | tail -1)" = "$((notice_end + 1)):PROMPT" ] ||
    fail "the prompt is not on the row below the notice"

# Signals over a full screen: the page stays, scrolled by one row, the prompt alone below.
tmux_start 80 24 "cd $work && $bin/murml; printf PROMPT"
tmux_wait_for "Sample the Vocabulary"
sleep 0.3
tmux_keys C-c
tmux_wait_exit 20 >/dev/null
[ "$(row 24)" = PROMPT ] || fail "Ctrl+C: the prompt is not alone on the bottom row: $(row 24)"
row 23 | grep -qF "105 words spoken by the PC speaker" || fail "Ctrl+C: the page did not stay: $(row 23)"
echo "shell_24_rows: ok"
