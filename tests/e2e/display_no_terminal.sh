# Without a terminal on standard input and output the interactive mode says so in one line,
# before anything is drawn, and ends with status 1.
set -u
bin=$1
. "$(dirname "$0")/lib/tmux.sh"

out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"; tmux_cleanup' EXIT

# (murml itself reads its tokens from standard input when that is no terminal.)
MURML_AUDIO=none "$bin/display_probe" </dev/null >"$out" 2>"$err"
status=$?
[ "$status" = 1 ] || fail "the display without a terminal: status $status"
[ ! -s "$out" ] || fail "the display without a terminal wrote to standard output: $(cat -v "$out")"
[ "$(wc -l <"$err")" = 1 ] && grep -q "interactive mode needs a terminal" "$err" ||
    fail "the display without a terminal said: $(cat -v "$err")"

# Standard input a terminal, standard output not.
tmux_start 80 25 "$bin/display_probe >$tmux_dir/out 2>$tmux_dir/err"
status=$(tmux_wait_exit)
[ "$status" = 1 ] || fail "output to a file: status $status"
[ ! -s "$tmux_dir/out" ] || fail "output to a file: wrote $(cat -v "$tmux_dir/out")"
grep -q "display_probe: the interactive mode needs a terminal" "$tmux_dir/err" ||
    fail "output to a file said: $(cat -v "$tmux_dir/err")"
# A terminal whose type is not known: one line naming it, status 1, and nothing of the
# terminal library's left behind (the sanitizer build's leak check ends with 134 otherwise).
# TERM as the environment gives it, the name the line gives
kinds=(
    "unset|(none)"
    "empty|"
    "nosuch-terminal|nosuch-terminal"
)
for kind in "${kinds[@]}"; do
    term=${kind%%|*} named=${kind#*|}
    case $term in
    unset) environment="env -u TERM" ;;
    empty) environment="env TERM=" ;;
    *) environment="env TERM=$term" ;;
    esac
    tmux_start 80 25 "$environment $bin/murml 2>$tmux_dir/err"
    status=$(tmux_wait_exit)
    [ "$status" = 1 ] || fail "TERM $term: status $status: $(cat "$tmux_dir/err")"
    [ "$(cat "$tmux_dir/err")" = "murml: cannot use the terminal type $named" ] ||
        fail "TERM $term said: $(cat -v "$tmux_dir/err")"
done
echo "display without a terminal: ok"
