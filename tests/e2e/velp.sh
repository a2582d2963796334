# velp plays recording files through the same speaker as murml, and reports a damaged file in
# one line with the file's name and the offset of the fault.
. "$(dirname "$0")/lib/start.sh"
data_dir=$here/../../data

. "$here/lib/records.sh"

{
    speed_record 5
    sound_record haha
    pause_record 1000
    sound_record it
    speed_record 25
    sound_record you
} >recording

MURML_AUDIO=wav:velp.wav "$bin/velp" recording || fail "velp status $?"
MURML_AUDIO=wav:murml.wav "$bin/murml" sp5 haha del10 it sp25 you || fail "murml status"
cmp -s velp.wav murml.wav || fail "velp and murml did not sound the same"

# Two files play in turn, each from the regular speed: a speed left by the first is not the
# second's.
sound_record it >plain
MURML_AUDIO=wav:twice.wav "$bin/velp" recording plain || fail "two files"
MURML_AUDIO=wav:spoken_twice.wav "$bin/murml" sp5 haha del10 it sp25 you sp7 it
cmp -s twice.wav spoken_twice.wav || fail "two files did not play in turn, each from speed 7"
{ speed_record 3; sound_record it; } >slow
MURML_AUDIO=wav:slow_then_plain.wav "$bin/velp" slow plain || fail "slow, plain"
MURML_AUDIO=wav:spoken_slow.wav "$bin/murml" sp3 it sp7 it
cmp -s slow_then_plain.wav spoken_slow.wav || fail "the second file kept the first's speed"

# Damaged files: each plays what it can, then one line names the file and the offset.
size=$(wc -c <recording)
head -c $((size - 1)) recording >truncated
{ word16 0; word16 5; word16 900; printf 'abc'; } >short
{ word16 1; word16 10; word16 2000; head -c 2000 recording; } >too_long
{ word16 0; printf '\001'; } >cut_speed
{ word16 1; word16 10; word16 40000; } >unknown_tag
awk 'BEGIN { srand(7); for (i = 0; i < 3000; i++) printf "%c", int(rand() * 256) }' >random
check_fault() {
    file=$1 offset=$2 reason=$3
    if MURML_AUDIO=none "$bin/velp" "$file" 2>err; then fail "$file: status 0"; fi
    [ "$(wc -l <err)" -eq 1 ] || fail "$file: $(cat err)"
    [ "$(cat err)" = "velp: $file: damaged recording at byte $offset: $reason" ] ||
        fail "$file: $(cat err)"
}
ends_inside="the file ends inside a record"
check_fault truncated $((size - 2 - $(word_bytes you))) "$ends_inside"
check_fault short 4 "$ends_inside"
check_fault too_long 4 "a sound record longer than 1,999 bytes"
check_fault cut_speed 0 "$ends_inside"
check_fault unknown_tag 4 "an unknown record tag"
MURML_AUDIO=none "$bin/velp" random 2>err && fail "random bytes: status 0"
[ "$(wc -l <err)" -eq 1 ] || fail "random: $(cat err)"

# What is no recording file at all.
mkdir folder
MURML_AUDIO=none "$bin/velp" folder missing 2>err && fail "folder: status 0"
[ "$(wc -l <err)" -eq 2 ] || fail "folder, missing: $(cat err)"
MURML_AUDIO=none "$bin/velp" 2>err && fail "no argument: status 0"
echo "velp: ok"
