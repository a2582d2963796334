# The interactive mode against what the real world does to it: signals give the terminal
# back, a terminal too small shows a notice and the page comes back whole, and a full or
# read-only disk leaves the recording file a run of whole records.
set -u
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/tmux.sh"
. "$here/lib/wav.sh"
data_dir=$here/../../data
. "$here/lib/records.sh"
work=$tmux_dir/work
mkdir -p "$work"
cd "$work" || exit 1

start_murml() { # in folder $1
    cat >"$tmux_dir/run.sh" <<RUN
stty -g >"$tmux_dir/before"
cd "$1" && sh -c 'echo \$\$ >"$tmux_dir/pid"; exec env MURML_AUDIO=wav:$work/heard.wav "$bin/murml"'
status=\$?
stty -g >"$tmux_dir/after"
exit \$status
RUN
    tmux_start 80 25 "sh $tmux_dir/run.sh"
    tmux_wait_for "Sample the Vocabulary"
    sleep 0.3
}
check_given_back() {
    local way=$1
    tmux_wait_exit >/dev/null
    cmp -s "$tmux_dir/before" "$tmux_dir/after" || fail "$way: the terminal's modes are not back"
    [ "$(tmux_query '#{cursor_flag}')" = 1 ] || fail "$way: the cursor stays hidden"
    [ "$(tmux_query '#{alternate_on}')" = 0 ] || fail "$way: left on the alternate screen"
}

# Signals, in the menu and in the middle of the Compose screen's form.
for signal in TERM HUP INT; do
    start_murml "$work"
    [ "$signal" = INT ] && tmux_press c && tmux_wait_for " COMPOSE "
    kill -"$signal" "$(cat "$tmux_dir/pid")"
    check_given_back "SIG$signal"
done

# A terminal shrunk to 60 x 20 shows a notice and the program goes on; back at 80 x 25 the
# page is whole again, the menu answering.
start_murml "$work"
tmux_resize 60 20
sleep 0.5
tmux_screen | grep -q "Sample the Vocabulary" && fail "a broken page in a 60 x 20 terminal"
[ -n "$(tmux_screen | tr -d ' \n')" ] || fail "no notice in a 60 x 20 terminal"
tmux_resize 80 25
tmux_wait_for "S P E A K S"
tmux_wait_for "Sample the Vocabulary"
tmux_press Right
tmux_screen | sed -n 4p | grep -q "Edit sentences" || fail "the menu does not answer after the resize"
tmux_press Escape
check_given_back "exit after a resize"

# Recording into a nearly full disk and into a read-only one: only whole records, every one
# that was written, and the sentence is heard all the same.
if ! mkdir -p "$tmux_dir/full" || ! mount -t tmpfs -o size=16k tmpfs "$tmux_dir/full" 2>/dev/null; then
    echo "shell_faults: no tmpfs can be mounted here; the disk cases are left out"
    echo "shell_faults: ok"
    exit 0
fi
trap 'umount "$tmux_dir/full" "$tmux_dir/readonly" 2>/dev/null; tmux_cleanup' EXIT
head -c 9000 /dev/zero >"$tmux_dir/full/filler" 2>/dev/null || true
{
    speed_record 5; sound_record haha; speed_record 4; sound_record haha; speed_record 3
    sound_record haha; speed_record 1; sound_record haha; speed_record 0; sound_record haha
    sound_record haha
} >sentence2
start_murml "$tmux_dir/full"
tmux_press c
tmux_wait_for " COMPOSE "
tmux_press Down F10 F10 F10
tmux_press Escape Escape
tmux_wait_exit >/dev/null
size=$(wc -c <"$tmux_dir/full/test")
[ "$size" -gt 0 ] || fail "nothing was recorded on the nearly full disk"
# Whole records only: velp reads the file to its end; it starts as the sentence does, and
# a record that did not fit left nothing of itself (smaller ones after it may still fit).
MURML_AUDIO=none "$bin/velp" "$tmux_dir/full/test" 2>velp_error || fail "a damaged record on the full disk: $(cat velp_error)"
first=$((4 + 2 + $(word_bytes haha)))
cmp -s -n "$first" "$tmux_dir/full/test" sentence2 || fail "the full disk's recording does not start as the sentence"
echo "full disk: $size bytes of whole records kept"

mkdir -p "$tmux_dir/readonly"
mount -t tmpfs -o ro,size=16k tmpfs "$tmux_dir/readonly" || fail "no read-only mount"
start_murml "$tmux_dir/readonly"
tmux_press c
tmux_wait_for " COMPOSE "
tmux_press Down F10 Escape Escape
tmux_wait_exit >/dev/null
[ ! -e "$tmux_dir/readonly/test" ] || fail "a record on a read-only disk"
greeting="sp7 hello del10 sp5 murm talk del sp6 is sp10 ok sp7 del"
farewell="sp4 good sp12 buy del sp5 murm talk"
MURML_AUDIO=wav:expected.wav "$bin/murml" $greeting sp5 haha sp4 haha sp3 haha sp1 haha sp0 haha haha $farewell
cmp -s heard.wav expected.wav || fail "the sentence saved on a read-only disk was not heard"
echo "shell_faults: ok"
