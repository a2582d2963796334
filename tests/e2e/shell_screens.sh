# The Sample screen, the manual and the Compose screen in a real terminal, heard through a
# WAV file: what is picked is what is heard, the manual reads cell for cell and gives the
# screen back as it was, and F10 saves exactly the records of what was spoken.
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

greeting="sp7 hello del10 sp5 murm talk del sp6 is sp10 ok sp7 del"
farewell="sp4 good sp12 buy del sp5 murm talk"
export LC_ALL=C.UTF-8  # so that the shell counts characters, not bytes
row() { tmux_screen | sed -n "${1}p"; }
# Columns 3 to 78 of a row, the manual's window.
window() { local line; line=$(row "$1"); printf '%s' "${line:2:76}"; }
start_murml() {
    tmux_start 80 25 "cd $work && MURML_AUDIO=wav:$work/heard.wav $bin/murml"
    tmux_wait_for "Sample the Vocabulary"
    sleep 0.3
}
quit_and_compare() { # the tokens heard between the greeting and the farewell
    tmux_press Escape
    [ "$(tmux_wait_exit)" = 0 ] || fail "exit status"
    MURML_AUDIO=wav:expected.wav "$bin/murml" $greeting "$@" $farewell
    cmp -s heard.wav expected.wav || fail "what was heard is not: $*"
}

# Sample: Down three times and Enter says "3"; F10 twice makes it speed 9.
start_murml
tmux_press s
tmux_wait_for " WORD INDEX "
tmux_press Down Down Down Enter
row 21 | grep -q 'F9-│>>>>>>>> ' || fail "the gauge at speed 7: $(row 21)"
tmux_press F10 F10
row 21 | grep -q 'F9-│>>>>>>>>>> ' || fail "the gauge at speed 9: $(row 21)"
tmux_press Enter
# The manual over the list, and the list back as it was, bar and all.
before=$(tmux_run capture-pane -p -e -t e2e)
tmux_press F1
tmux_wait_for "Online Manual"
for i in $(seq 0 20); do
    expected="$(sed -n "$((i + 1))p" "$here/fixtures/manual.txt")"
    [ "$(window $((4 + i)))" = "$expected" ] || fail "manual line $i: [$(row $((4 + i)))]"
done
tmux_press End
for i in $(seq 0 20); do
    expected="$(sed -n "$((65 + i))p" "$here/fixtures/manual.txt")"
    [ "$(window $((4 + i)))" = "$expected" ] || fail "manual line $((64 + i)) on the last page: [$(row $((4 + i)))]"
done
tmux_press Escape
tmux_wait_gone "Online Manual"
sleep 0.3
[ "$(tmux_run capture-pane -p -e -t e2e | sed 24d)" = "$(echo "$before" | sed 24d)" ] ||
    fail "the screen did not come back as it was under the manual"
tmux_press Escape
tmux_wait_for "Sample the Vocabulary"
sleep 0.3
quit_and_compare 3 sp9 3

# Compose: F10 on Sentence 2 saves its eleven records, then on Sentence 1 its twelve.
rm -f test
start_murml
tmux_press c
tmux_wait_for " COMPOSE "
tmux_press Down F10
{
    speed_record 5; sound_record haha; speed_record 4; sound_record haha; speed_record 3
    sound_record haha; speed_record 1; sound_record haha; speed_record 0; sound_record haha
    sound_record haha
} >expected_test
cmp -s test expected_test || fail "F10 on Sentence 2 did not save its eleven records"
tmux_press Up F10
{
    speed_record 5; sound_record go; sound_record on; pause_record 1000; speed_record 7
    sound_record hit; speed_record 6; sound_record the; speed_record 5; sound_record enter
    speed_record 4; sound_record key
} >>expected_test
cmp -s test expected_test || fail "F10 on Sentence 1 did not append its twelve records"
# An edit stays after leaving and coming back; Enter speaks the sentence as it stands.
tmux_press Down Down Down
tmux_type "hello"
sleep 0.3
tmux_press Escape
tmux_wait_for "Sample the Vocabulary"
sleep 0.3
tmux_press c
tmux_wait_for " COMPOSE "
row 18 | grep -q '│ Sentence 4 │ hello ' || fail "the edit was lost: $(row 18)"
tmux_press Down Down Down Enter Escape
tmux_wait_for "Sample the Vocabulary"
sleep 0.3
sentence2="sp5 haha sp4 haha sp3 haha sp1 haha sp0 haha haha"
sentence1="sp5 Go on del10 sp7 hit sp6 the sp5 enter sp4 key"
quit_and_compare $sentence2 $sentence1 hello

# velp plays what was saved.
MURML_AUDIO=wav:velp.wav "$bin/velp" test || fail "velp status"
MURML_AUDIO=wav:spoken.wav "$bin/murml" $sentence2 $sentence1
cmp -s velp.wav spoken.wav || fail "velp did not play what was saved"
echo "shell_screens: ok"
