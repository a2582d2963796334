# Every way out gives the terminal back: its modes as stty saw them before, the cursor
# visible, no alternate screen; what the program left on the screen stays, and a message it
# wrote to standard error on the way out is there to read.
set -u
bin=$1
. "$(dirname "$0")/lib/tmux.sh"

cat >"$tmux_dir/run.sh" <<RUN
trap : INT QUIT
stty -g >"$tmux_dir/before"
sh -c 'echo \$\$ >"$tmux_dir/pid"; exec "$bin/display_probe"'
status=\$?
stty -g >"$tmux_dir/after"
exit \$status
RUN

start_probe() {
    rm -f "$tmux_dir/pid" "$tmux_dir/before" "$tmux_dir/after"
    tmux_start 80 25 "sh $tmux_dir/run.sh"
    tmux_wait_for "keys read: 0"
}

# way: what ended it; status: its exit status; left: a text the screen must still show.
check_given_back() {
    local way=$1 status=$2 left=$3
    local got
    got=$(tmux_wait_exit)
    [ "$got" = "$status" ] || fail "$way: exit status $got, not $status"
    cmp -s "$tmux_dir/before" "$tmux_dir/after" ||
        fail "$way: terminal modes not back: $(cat "$tmux_dir/before") / $(cat "$tmux_dir/after")"
    [ "$(tmux_query '#{cursor_flag}')" = 1 ] || fail "$way: the cursor stays hidden"
    [ "$(tmux_query '#{alternate_on}')" = 0 ] || fail "$way: left on the alternate screen"
    tmux_screen | grep -qF -- "$left" || fail "$way: the screen lost \"$left\""
}

start_probe
tmux_keys q
check_given_back "exit" 0 "probe ended"
# The program's cursor was at row 2, column 1: that is where the terminal's is now.
[ "$(tmux_query '#{cursor_x},#{cursor_y}')" = "0,1" ] ||
    fail "exit: cursor at $(tmux_query '#{cursor_x},#{cursor_y}'), not where the program left it"

start_probe
tmux_keys f
check_given_back "fatal exit" 3 "display_probe: a fatal message that stays"

start_probe
tmux_keys e
check_given_back "exit without powering off" 4 "ended by exit"

for signal in TERM HUP INT; do
    start_probe
    kill -s "$signal" "$(cat "$tmux_dir/pid")"
    case $signal in TERM) status=143 ;; HUP) status=129 ;; INT) status=130 ;; esac
    check_given_back "SIG$signal" "$status" "keys read: 0"
done

# Ctrl+C at the keyboard ends it as SIGINT does, also while the notice waits for a larger
# terminal.
start_probe
tmux_keys C-c
check_given_back "Ctrl+C" 130 "keys read: 0"
rm -f "$tmux_dir/before" "$tmux_dir/after"
tmux_start 70 20 "sh $tmux_dir/run.sh"
tmux_wait_for "This one is 70 x 20"
tmux_keys C-c
check_given_back "Ctrl+C at the notice" 130 "This one is 70 x 20"

# A crash: the terminal is given back before the process dies.
start_probe
kill -s SEGV "$(cat "$tmux_dir/pid")"
check_given_back "SIGSEGV" 139 "keys read: 0"
# The cursor's shape goes back as the terminal's description says: xterm's Se, its steady
# block, after the shapes the program used; a description without Ss and Se gets no shape
# at all.
for case in "xterm:E[2 q" "rxvt:"; do
    term=${case%%:*} shape=${case#*:}
    rm -f "$tmux_dir/typescript"
    tmux_start 80 25 "TERM=$term script -qfc '$bin/display_probe' $tmux_dir/typescript"
    tmux_wait_for "keys read: 0"
    tmux_keys c
    tmux_wait_for "keys read: 1"
    tmux_keys q
    tmux_wait_exit >/dev/null
    sent=$(tr '\033' E <"$tmux_dir/typescript")
    shapes=$(printf '%s' "$sent" | grep -o 'E\[[0-9]* q' | tr '\n' ' ')
    if [ -z "$shape" ]; then
        [ -z "$shapes" ] || fail "TERM=$term: cursor shapes sent: $shapes"
    else
        [ "$(printf '%s' "${sent##*probe ended}" | grep -o 'E\[[0-9]* q' | tr '\n' ' ')" = "$shape " ] ||
            fail "TERM=$term: the way out did not end in $shape: $(printf '%s' "${sent##*probe ended}" | tail -c 120)"
        [ "${shapes%% *}" = "$shape" ] && fail "TERM=$term: no shape of the program's own was sent: $shapes"
    fi
done
echo "display restore: ok"
