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
# The style the user had, on the way out: the one the terminal says it has when asked
# (DECRQSS), VTE's own default where it does not say (VTE_VERSION: GNOME Terminal, Xfce
# Terminal), else the description's Se. A terminal of its own that answers, in a pty.
cat >"$tmux_dir/answering.py" <<'PY'
# PROBE ANSWER [ENV=VALUE...]: runs PROBE in a terminal of 80 x 25 that answers
# the program's questions with ANSWER (escapes as in Python), then DA1; ends it with q and
# prints the cursor styles sent after "probe ended", ESC as E.
import os, pty, re, select, struct, sys, time, fcntl, termios
probe, answer = sys.argv[1], sys.argv[2].encode().decode('unicode_escape').encode('latin-1')
pid, fd = pty.fork()
if pid == 0:
    fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack('HHHH', 25, 80, 0, 0))
    env = {'TERM': 'xterm-256color', 'LANG': 'C.UTF-8', 'PATH': os.environ.get('PATH', '')}
    env.update(a.split('=', 1) for a in sys.argv[3:])
    os.execve(probe, [probe], env)
out = b''
answered = ended = False
deadline = time.time() + 60
while time.time() < deadline:
    ready, _, _ = select.select([fd], [], [], 0.2)
    if ready:
        try:
            data = os.read(fd, 65536)
        except OSError:
            break
        if not data:
            break
        out += data
    if not answered and b'\x1b[c' in out:
        os.write(fd, answer + b'\x1b[?62c')
        answered = True
    if answered and not ended and b'keys read: 0' in out:
        os.write(fd, b'q')
        ended = True
os.waitpid(pid, 0)
tail = out.split(b'probe ended')[-1]
print(' '.join(m.decode().replace('\x1b', 'E') for m in re.findall(rb'\x1b\[\d* q', tail)))
PY
# what the terminal answers, the environment, the style sent on the way out
styles=(
    '\x1bP1$r5 q\x1b\\||E[5 q'
    '\x1bP1$r1 q\x1b\\|VTE_VERSION=7006|E[1 q'
    '|VTE_VERSION=7006|E[0 q'
    '\x1bP0$r\x1b\\||E[2 q'
)
for s in "${styles[@]}"; do
    IFS='|' read -r answer environment expected <<<"$s"
    # shellcheck disable=SC2086 # no environment, or one word
    sent=$(python3 "$tmux_dir/answering.py" "$bin/display_probe" "$answer" $environment)
    [ "$sent" = "$expected" ] || fail "answer '$answer' $environment: the way out sent '$sent', not $expected"
done
echo "display restore: ok"
