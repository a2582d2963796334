# The interface in the terminals people have: the keypad in application mode, Alt+1 .. Alt+0
# for F1 .. F10, a paste longer than the keyboard buffer, the way out on a clean row, and
# sizes and pastes that a user throws at it.
set -u
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/tmux.sh"
work=$tmux_dir/work
mkdir -p "$work"
cd "$work" || exit 1
export LC_ALL=C.UTF-8

row() { tmux_screen | sed -n "${1}p"; }
# After the program, the shell's prompt as a word the test can find.
cat >"$work/run.sh" <<RUN
echo \$\$ >"$work/pid"
exec "$bin/murml"
RUN
start_murml() {
    rm -f "$work/pid"
    tmux_start 80 25 "cd $work && script -qfc 'sh $work/run.sh' $work/typescript; printf PROMPT"
    tmux_wait_for "Sample the Vocabulary"
    sleep 0.3
}
open_compose() {
    tmux_press c
    tmux_wait_for " COMPOSE "
}

# The keypad's 2 and 8 move as Down and Up do: the same list, the same highlight.
start_murml
tmux_press s
tmux_wait_for " WORD INDEX "
tmux_press Down Down Down Up
by_arrows=$(tmux_run capture-pane -p -e -t e2e | sed 24d)
tmux_press Escape
tmux_wait_for "Sample the Vocabulary"
sleep 0.3
tmux_press s
tmux_wait_for " WORD INDEX "
tmux_press KP2 KP2 KP2 KP8
[ "$(tmux_run capture-pane -p -e -t e2e | sed 24d)" = "$by_arrows" ] ||
    fail "keypad 2, 2, 2, 8 did not move as Down, Down, Down, Up"
# Alt+0 is F10 (speed up); Alt+9 F9 (slow down). The gauge shows it.
row 21 | grep -q 'F9-│>>>>>>>> ' || fail "the gauge at speed 7: $(row 21)"
tmux_press M-0 M-0
row 21 | grep -q 'F9-│>>>>>>>>>> ' || fail "Alt+0 twice did not make it speed 9: $(row 21)"
tmux_press M-9
row 21 | grep -q 'F9-│>>>>>>>>> ' || fail "Alt+9 did not make it speed 8: $(row 21)"
# Esc alone still leaves the screen.
tmux_press Escape
tmux_wait_for "Sample the Vocabulary"
sleep 0.3

# A 60-character paste into Sentence 4 arrives whole, though the keyboard buffer holds 15.
open_compose
tmux_press Down Down Down
sentence="the quick brown fox jumps over the lazy dog and runs far away"
[ "${#sentence}" = 61 ] || fail "the test's sentence is not 61 characters"
sentence=${sentence%?}
tmux_type "$sentence"
tmux_wait_for "runs far awa" 5
row 18 | grep -qF "$sentence" || fail "the paste did not arrive whole: $(row 18)"
# Alt+1 opens the manual as F1 does; Esc closes it, the field as it was.
tmux_press M-1
tmux_wait_for "eXit"
tmux_press Escape
tmux_wait_gone "eXit"
row 18 | grep -qF "$sentence" || fail "the field changed behind the manual: $(row 18)"

# 20 x 5 and back, a storm of size changes, and a 10,000-character paste: the form keeps
# its contents, and the program still answers.
tmux_resize 20 5
tmux_wait_for "80 x 24"
tmux_type "$(head -c 10000 /dev/zero | tr '\0' 'z')"
for size in "30 10" "90 30" "20 5" "100 40" "79 25" "80 24" "81 26" "40 12"; do
    tmux_resize $size
done
tmux_resize 80 25
tmux_wait_for " COMPOSE "
sleep 0.5
row 18 | grep -qF "$sentence" || fail "the form lost its contents: $(row 18)"
tmux_screen | grep -q zzz && fail "keys typed behind the notice reached the form"
tmux_type "$(head -c 10000 /dev/zero | tr '\0' 'q')"
sleep 1
tmux_press Home
tmux_type "Z"
sleep 0.3
row 18 | grep -q "│ Sentence 4 │ Z" || fail "the form did not answer after a long paste: $(row 18)"
tmux_press Escape
tmux_wait_for "Sample the Vocabulary"
sleep 0.3

# The way out: the notice stays, the prompt starts on the row below it, not blue, and the
# terminal's default colours and the cursor shape of its description's Se (tmux-256color's
# steady block) are back.
tmux_press x
[ "$(tmux_wait_exit 20)" = 0 ] || fail "exit status"
tmux_screen | grep -qF "murml hello there" || fail "the closing notice is gone"
[ "$(row 15)" = PROMPT ] || fail "the prompt is not at the start of the row below the notice: $(row 15)"
tmux_run capture-pane -p -e -t e2e | sed -n 15p | grep -q '48;5' && fail "the prompt's row is blue"
ending=$(tail -c 200 typescript | tr '\033' E)
case $ending in
*"E[0mE[39;49m"*"E[2 q"*) ;;
*) fail "no SGR 0 and Se's cursor shape on the way out: $ending" ;;
esac
case ${ending##*E[2 q} in *" q"*) fail "a cursor shape after Se's: $ending" ;; esac

# Ctrl+C, SIGTERM and SIGHUP on the menu: the page stays, scrolled by one row, and the
# prompt starts on a clean bottom row.
for way in C-c TERM HUP; do
    start_murml
    if [ "$way" = C-c ]; then
        tmux_keys C-c
    else
        kill -s "$way" "$(cat "$work/pid")"
    fi
    tmux_wait_exit 20 >/dev/null
    [ "$(row 25)" = PROMPT ] || fail "$way: the prompt is not alone on the bottom row: $(row 25)"
    tmux_screen | grep -qF "Sample the Vocabulary" || fail "$way: the page is gone"
    tmux_run capture-pane -p -e -t e2e | sed -n 25p | grep -q '48;5' && fail "$way: the prompt's row is blue"
done
echo "shell_terminal: ok"
