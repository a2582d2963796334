# A terminal smaller than 80 x 25 (most emulators start at 80 x 24) is asked to grow
# (XTWINOPS 8); on the way out it is asked for its old size back, but only if it took the
# size asked for. tmux ignores the request, so the test reads what the program sent from a
# typescript, and plays a terminal that honours it by resizing the window itself.
set -u
bin=$1
. "$(dirname "$0")/lib/tmux.sh"
typescript=$tmux_dir/typescript
start_probe() { # COLUMNS ROWS
    rm -f "$typescript"
    tmux_start "$1" "$2" "script -qfc '$bin/display_probe' $typescript"
}
sent() { tr '\033' E <"$typescript"; }

# Ignored at 80 x 24: the page shows all the same, its first 24 rows; nothing is asked back
# at the end.
start_probe 80 24
tmux_wait_for "keys read: 0"
sent | grep -qF "E[8;25;80t" || fail "no request for 80 x 25: $(sent | head -c 200)"
tmux_keys q
tmux_wait_exit >/dev/null
[ "$(sent | grep -o 'E\[8;[0-9]*;[0-9]*t' | tr '\n' ' ')" = "E[8;25;80t " ] ||
    fail "a size asked back though the program did not change it: $(sent | grep -o 'E\[8;[0-9]*;[0-9]*t')"

# Ignored below 80 x 24: the notice stays, with the size as it is. Keys typed behind the
# notice do nothing (q would end the probe).
start_probe 80 23
tmux_wait_for "This one is 80 x 23"
sent | grep -qF "E[8;25;80t" || fail "no request for 80 x 25: $(sent | head -c 200)"
tmux_keys q
sleep 0.3
tmux_screen | grep -qF "This one is 80 x 23" || fail "a key acted behind the notice"
tmux_keys C-c
tmux_wait_exit >/dev/null

# Honoured: only what is short grows (70 x 30 asks for 80 x 30), the page shows, and the
# old size is asked back at the end, also when a signal ends the program.
for way in q TERM; do
    start_probe 70 30
    for _ in $(seq 100); do
        [ -f "$typescript" ] && sent | grep -qF "E[8;30;80t" && break
        sleep 0.02
    done
    sent | grep -qF "E[8;30;80t" || fail "$way: no request for 80 x 30"
    tmux_resize 80 30
    tmux_wait_for "keys read: 0"
    if [ "$way" = q ]; then
        tmux_keys q
    else
        tmux_run send-keys -t e2e C-c
    fi
    tmux_wait_exit >/dev/null
    sent | tail -c 300 | grep -qF "E[8;30;70t" || fail "$way: the old size was not asked back: $(sent | tail -c 200)"
done

# The usual start: 80 x 24 grows to 80 x 25; at the exit it is asked back to 80 x 24 and the
# last page is drawn anew at that size (rxvt-unicode keeps only the written part of each row
# when it shrinks). One that does not fit at the old size is left as it shows.
for case in "80 24 E[8;24;80t probe" "70 30 E[8;30;70t none"; do
    set -- $case
    start_probe "$1" "$2"
    rows=$(($2 > 25 ? $2 : 25))
    for _ in $(seq 100); do
        [ -f "$typescript" ] && sent | grep -qF "E[8;$rows;80t" && break
        sleep 0.02
    done
    tmux_resize 80 "$rows"
    tmux_wait_for "keys read: 0"
    tmux_keys q
    for _ in $(seq 100); do sent | grep -qF "$3" && break; sleep 0.02; done
    tmux_resize "$1" "$2"
    tmux_wait_exit >/dev/null
    after=$(sent)
    after=${after##*"$3"}
    if [ "$4" = probe ]; then
        case $after in *"probe ended"*) ;; *) fail "$1 x $2: the last page not drawn anew after $3" ;; esac
    else
        case $after in *"probe ended"* | *"needs a terminal"*) fail "$1 x $2: drawn after $3" ;; esac
    fi
done

# Asked back only while the terminal still has the size the program asked for: a user who
# resized it meanwhile keeps their size.
start_probe 70 30
tmux_wait_for "This one is 70 x 30" 5
tmux_resize 100 40
tmux_wait_for "keys read: 0"
tmux_keys q
tmux_wait_exit >/dev/null
sent | grep -qF "E[8;30;70t" && fail "a size asked back that the user had changed"
echo "display size request: ok"
