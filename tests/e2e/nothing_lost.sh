# Nothing lost to the faults of the world around: a frozen sound server at start, a signal
# in the middle of a render, a pipe, a full disk, two saves at once and a save that cannot be
# written. Each case is told in one line on standard error, or leaves nothing to tell.
set -u
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/tmux.sh"
. "$here/lib/wav.sh"
. "$here/lib/pulse.sh"
data_dir=$here/../../data
. "$here/lib/records.sh"
work=$tmux_dir/work
mkdir -p "$work"
cd "$work" || exit 1
trap 'pulse_stop; umount "$work/small" "$work/readonly" 2>/dev/null; tmux_cleanup' EXIT

sentence="hello there del5 sp3 who is it"
MURML_AUDIO=wav:reference.wav "$bin/murml" $sentence || fail "reference render"
reference_frames=$(wav_frames reference.wav)

# ---- A frozen sound server at start, reached through ALSA's pulse plugin alone or by murml
# itself: at most about 2 s, then on without sound. (The plugin's way first: the next
# server's HOME has no ALSA settings.) -----------------------------------------------------
for way in alsa-pulse pulse-shm; do
    way_start "$work/frozen-$way" "$way" || fail "$way: no sound server"
    kill -STOP "$pulse_pid"
    start=$(date +%s%N)
    PULSE_SERVER=$way_address MURML_AUDIO=device "$bin/murml" hello 2>stderr ||
        fail "$way, frozen server: status $?"
    elapsed_ms=$((($(date +%s%N) - start) / 1000000))
    pulse_stop
    echo "$way, frozen server: $elapsed_ms ms: $(cat stderr)"
    # 2 s for the device, the word itself, and room for a loaded machine; it was 60 s.
    [ "$elapsed_ms" -lt 8000 ] || fail "$way, frozen server: $elapsed_ms ms to end"
    [ "$(cat stderr)" = "murml: no sound device (the sound server did not answer within 2 s); going on without sound" ] ||
        fail "$way, frozen server: stderr: $(cat stderr)"
done

# ---- Signals in the middle of a render: after every one that can be caught the header
# counts what reached the file; a file size limit is a write error, told; after SIGKILL the
# header still says "length unknown", so that readers take every sample there is. -------
long=$(for _ in $(seq 3000); do printf 'hello there '; done)
ulimit -c 0 # SIGQUIT's core
set -m      # a background job of a script ignores SIGINT otherwise
# signal, status, what the header says: sizes (the sizes of the file) or unknown
for case in TERM:143:sizes INT:130:sizes HUP:129:sizes QUIT:131:sizes USR1:138:sizes \
    ALRM:142:sizes PIPE:141:sizes KILL:137:unknown; do
    IFS=: read -r signal expected header <<<"$case"
    rm -f cut.wav
    MURML_AUDIO=wav:cut.wav "$bin/murml" $long 2>stderr &
    pid=$!
    for _ in $(seq 200); do
        [ "$(stat -c %s cut.wav 2>/dev/null || echo 0)" -gt 1000000 ] && break
        sleep 0.01
    done
    kill -"$signal" "$pid"
    status=0
    wait "$pid" || status=$?
    [ "$status" -eq "$expected" ] || fail "SIG$signal: status $status"
    bytes=$(stat -c %s cut.wav)
    data_size=$(od -An -tu4 -j40 -N4 cut.wav | tr -d ' ')
    read_bytes=$(sox cut.wav -t raw - 2>/dev/null | wc -c)
    echo "SIG$signal: status $status, $bytes bytes, the header's data size $data_size, sox reads $read_bytes"
    if [ "$header" = sizes ]; then
        [ "$data_size" -gt 0 ] && [ "$data_size" -eq $(((bytes - 44) / 2 * 2)) ] ||
            fail "SIG$signal: a data size of $data_size in a $bytes-byte file"
    else
        [ "$data_size" -eq 4294967295 ] || fail "SIG$signal: a data size of $data_size"
    fi
    [ "$read_bytes" -eq $(((bytes - 44) / 2 * 2)) ] || fail "SIG$signal: sox reads $read_bytes bytes of $bytes"
    [ ! -s stderr ] || fail "SIG$signal: stderr: $(cat stderr)"
done
set +m
# A hangup in the interactive mode: the terminal closed under murml alone, and under a shell
# that passes the hangup on only once murml has ended (it holds a trap), so that murml sees
# its terminal gone before any signal.
# how murml runs in the pane
hangups=(
    "alone|exec"
    "under a waiting shell|trap 'sleep 1' HUP;"
)
for h in "${hangups[@]}"; do
    IFS='|' read -r how prefix <<<"$h"
    rm -f hup.wav
    tmux_run new-session -d -s hup -x 80 -y 25 \
        "export LANG=C.UTF-8 LC_ALL=C.UTF-8; cd $work; $prefix env MURML_AUDIO=wav:hup.wav $bin/murml; :"
    for _ in $(seq 400); do
        tmux_run capture-pane -p -t hup 2>/dev/null | grep -qF "Sample the Vocabulary" && break
        sleep 0.05
    done
    tmux_run kill-session -t hup
    for _ in $(seq 200); do
        [ "$(od -An -tu4 -j40 -N4 hup.wav | tr -d ' ')" != 4294967295 ] && break
        sleep 0.05
    done
    bytes=$(stat -c %s hup.wav)
    data_size=$(od -An -tu4 -j40 -N4 hup.wav | tr -d ' ')
    echo "a hangup, murml $how: $bytes bytes, the header's data size $data_size"
    [ "$bytes" -gt 100000 ] && [ "$data_size" -eq $((bytes - 44)) ] ||
        fail "a hangup, murml $how: a data size of $data_size in a $bytes-byte file"
done
# ulimit -f counts blocks of 1024 bytes: the file stops at 2 MiB.
rm -f cut.wav
status=0
(ulimit -f 2048 && MURML_AUDIO=wav:cut.wav exec "$bin/murml" $long) 2>stderr || status=$?
bytes=$(stat -c %s cut.wav)
frames=$(wav_frames cut.wav)
echo "a file size limit: status $status, $bytes bytes, the header says $frames frames: $(cat stderr)"
[ "$status" -eq 1 ] || fail "a file size limit: status $status"
[ "$bytes" -eq 2097152 ] && [ "$frames" -eq $(((bytes - 44) / 2)) ] ||
    fail "a file size limit: $frames frames in the header of a $bytes-byte file"
[ "$(cat stderr)" = "murml: cannot write cut.wav: File too large" ] || fail "a file size limit: $(cat stderr)"

# ---- Closed standard streams: no file lands on one; the WAV is what it is with them open.
printf '\000\000\005\000' >speed_only
# program, its arguments, the stream closed, the status
closed_cases=(
    "murml|hello|0|0"
    "murml|hello|1|0"
    "murml|hello|2|0"
    "velp|nosuch|2|1"
    "velp|speed_only|0|0"
    "velp|speed_only|1|0"
)
for c in "${closed_cases[@]}"; do
    IFS='|' read -r program args fd expected <<<"$c"
    MURML_AUDIO=wav:open.wav "$bin/$program" $args 2>/dev/null </dev/null
    status=0
    eval 'MURML_AUDIO=wav:closed.wav "$bin/$program" $args '"$fd"'>&-' || status=$?
    echo "$program $args with stream $fd closed: status $status, $(stat -c %s closed.wav) bytes"
    [ "$status" -eq "$expected" ] || fail "$program $args, stream $fd closed: status $status"
    cmp -s open.wav closed.wav || fail "$program $args, stream $fd closed: not the WAV it makes"
done

# ---- Streams: a pipe, a FIFO, standard output to a file; sox reads every sample. ---------
sox reference.wav -t raw reference.raw
expected_bytes=$(stat -c %s reference.wav)
MURML_AUDIO=wav:- "$bin/murml" $sentence | tee piped.wav | sox -t wav - piped.flac 2>/dev/null ||
    fail "wav:- into sox"
mkfifo fifo
sox -t wav fifo fifo.flac 2>/dev/null &
sox_pid=$!
MURML_AUDIO=wav:fifo "$bin/murml" $sentence || fail "a FIFO: status"
wait "$sox_pid" || fail "sox on the FIFO"
MURML_AUDIO=wav:- "$bin/murml" $sentence >redirected.wav || fail "wav:- to a file"
for stream in piped.flac fifo.flac redirected.wav; do
    sox "$stream" -t raw "$stream.raw" 2>/dev/null
    echo "$stream: sox reads $(wav_frames "$stream") frames of $reference_frames"
    cmp -s "$stream.raw" reference.raw || fail "$stream: not the samples rendered"
done
# Nothing after the last sample of a stream; a seekable standard output gets its sizes.
[ "$(stat -c %s piped.wav)" -eq "$expected_bytes" ] || fail "the pipe got $(stat -c %s piped.wav) bytes"
[ "$(od -An -tx1 -j4 -N4 piped.wav | tr -d ' ')" = ffffffff ] || fail "the pipe's RIFF size"
[ "$(od -An -tx1 -j40 -N4 piped.wav | tr -d ' ')" = ffffffff ] || fail "the pipe's data size"
cmp -s redirected.wav reference.wav || fail "wav:- to a file is not the file's WAV"

# ---- murml-pack reads a stream to its end: a WAV made as it goes says "length unknown", and
# what the stream holds is what counts, from a pipe, a FIFO or a file alike. ---------------
MURML_AUDIO=wav:short.wav "$bin/murml" hello
MURML_AUDIO=wav:long.wav "$bin/murml" hello there who is it hello there who is it
"$bin/murml-pack" short.wav from_file.snd || fail "murml-pack short.wav"
"$bin/murml-pack" --trim long.wav from_file_trimmed.snd || fail "murml-pack --trim long.wav"
too_long="murml-pack: - would give 3986 bytes (3.42 s); murml plays sound files of up to 1999 bytes (1.72 s): pass --trim to keep only the start"
# how the WAV comes, the options, the status, the sound file or the message expected
pack_streams=(
    "pipe|short.wav||0|from_file.snd"
    "pipe|long.wav|--trim|0|from_file_trimmed.snd"
    "pipe|long.wav||1|$too_long"
    "fifo|short.wav||0|from_file.snd"
)
for p in "${pack_streams[@]}"; do
    IFS='|' read -r how wav options expected outcome <<<"$p"
    rm -f streamed.snd stream_fifo
    status=0
    if [ "$how" = pipe ]; then
        # shellcheck disable=SC2086 # the options are words
        cat "$wav" | "$bin/murml-pack" $options - streamed.snd 2>stderr || status=$?
    else
        mkfifo stream_fifo
        cat "$wav" >stream_fifo &
        # shellcheck disable=SC2086
        "$bin/murml-pack" $options stream_fifo streamed.snd 2>stderr || status=$?
        wait
    fi
    echo "murml-pack $options from a $how of $wav: status $status $(cat stderr)"
    [ "$status" -eq "$expected" ] || fail "murml-pack $options from a $how of $wav: status $status: $(cat stderr)"
    if [ "$expected" -eq 0 ]; then
        cmp -s streamed.snd "$outcome" || fail "murml-pack $options from a $how of $wav: not the file's sound"
    else
        [ "$(cat stderr)" = "$outcome" ] || fail "murml-pack from a $how of $wav: $(cat stderr)"
    fi
done
MURML_AUDIO=wav:- "$bin/murml" hello | "$bin/murml-pack" - streamed.snd || fail "murml | murml-pack: status"
cmp -s streamed.snd from_file.snd || fail "murml | murml-pack: not the file's sound"

# ---- murml-pack ended by a signal while its temporary file is there (strace sends it as the
# file is given its mode): nothing is left beside OUT, and OUT is as it was. --------------
echo "an earlier sound" >kept.snd
# signal, status
for case in TERM:143 INT:130 HUP:129 QUIT:131 USR1:138 ALRM:142; do
    IFS=: read -r signal expected <<<"$case"
    status=0
    strace -o /dev/null -e trace=fchmod -e inject=fchmod:signal="$signal" \
        "$bin/murml-pack" short.wav kept.snd 2>/dev/null || status=$?
    left=$(ls kept.snd.?????? 2>/dev/null)
    echo "murml-pack, SIG$signal with its temporary file made: status $status, left ${left:-nothing}"
    [ "$status" -eq "$expected" ] || fail "SIG$signal to murml-pack: status $status"
    [ -z "$left" ] || fail "SIG$signal to murml-pack: $left left beside OUT"
    [ "$(cat kept.snd)" = "an earlier sound" ] || fail "SIG$signal to murml-pack: OUT changed"
done

# ---- A WAV that cannot be written: one line naming it and why, status 1, before a word is
# said. -------------------------------------------------------------------------------------
mkdir -p readonly
readonly_reason="Read-only file system"
if ! mount -t tmpfs -o ro,size=16k tmpfs readonly 2>/dev/null; then
    chmod 555 readonly
    readonly_reason="Permission denied"
fi
# the WAV, the reason
unwritable=(
    "nodir/a.wav|No such file or directory"
    ".|Is a directory"
    "/dev/full|No space left on device"
)
# Root writes in a read-only folder where no read-only mount can be had.
[ "$readonly_reason" = "Permission denied" ] && [ "$(id -u)" = 0 ] ||
    unwritable+=("readonly/a.wav|$readonly_reason")
for program in murml velp; do
    args=$sentence
    [ "$program" = velp ] && args=speed_only
    for u in "${unwritable[@]}"; do
        IFS='|' read -r wav reason <<<"$u"
        status=0
        MURML_AUDIO=wav:$wav "$bin/$program" $args 2>stderr || status=$?
        [ "$status" -eq 1 ] || fail "$program to $wav: status $status"
        [ "$(cat stderr)" = "$program: cannot write $wav: $reason" ] ||
            fail "$program to $wav: $(cat stderr)"
    done
done
[ ! -e nodir ] && [ -z "$(ls readonly)" ] || fail "a WAV was made where it could not be written"
umount readonly 2>/dev/null

# ---- A WAV that is one of the inputs, by any name: refused before a byte is written, in one
# line, and the input stays whole. A word's name is no input, though a file has it. --------
mkdir -p inputs
(
    cd inputs || exit 1
    cp ../speed_only rec
    cp ../from_file.snd ring
    ln -s ring ring_link
    echo hello >tokens
    echo "a file named as a word" >hello
)
# the command (in inputs/), the file that must stay, the status, what is said
wav_inputs=(
    "MURML_AUDIO=wav:rec \$bin/velp rec|rec|1|velp: cannot write rec: it is the recording rec, which the WAV would overwrite"
    "MURML_AUDIO=wav:ring \$bin/murml hello ring|ring|1|murml: cannot write ring: it is the sound file ring, which the WAV would overwrite"
    "MURML_AUDIO=wav:ring_link \$bin/murml ./ring|ring|1|murml: cannot write ring_link: it is the sound file ./ring, which the WAV would overwrite"
    "MURML_AUDIO=wav:- \$bin/velp rec >>rec|rec|1|velp: cannot write standard output: it is the recording rec, which the WAV would overwrite"
    "MURML_AUDIO=wav:tokens \$bin/murml <tokens|tokens|1|murml: cannot write tokens: it is standard input, which the WAV would overwrite"
    "MURML_AUDIO=wav:hello \$bin/murml hello|-|0|"
)
for w in "${wav_inputs[@]}"; do
    IFS='|' read -r command kept expected said <<<"$w"
    [ "$kept" = - ] || cp "inputs/$kept" kept_before
    status=0
    (cd inputs && eval "$command") 2>stderr || status=$?
    echo "${command#*\$bin/}: status $status: $(cat stderr)"
    [ "$status" -eq "$expected" ] || fail "${command#*\$bin/}: status $status"
    [ "$(cat stderr)" = "$said" ] || fail "${command#*\$bin/}: $(cat stderr)"
    [ "$kept" = - ] || cmp -s "inputs/$kept" kept_before || fail "${command#*\$bin/}: $kept was written"
done
# Tokens from a folder: one line, and nothing before it (no sound device's notice).
status=0
env PULSE_SERVER="unix:$work/no-server" MURML_AUDIO=device "$bin/murml" </ 2>stderr || status=$?
echo "murml </: status $status: $(cat stderr)"
[ "$status" -eq 1 ] && [ "$(cat stderr)" = "murml: standard input: Is a directory" ] ||
    fail "murml </: status $status: $(cat stderr)"
[ "$(head -c 4 inputs/hello)" = RIFF ] && [ "$(stat -c %s inputs/hello)" -gt 10000 ] ||
    fail "wav:hello: no WAV where a file had a word's name"
mkdir -p small
if mount -t tmpfs -o size=64k tmpfs small 2>/dev/null; then
    status=0
    MURML_AUDIO=wav:small/full.wav "$bin/murml" $sentence 2>stderr || status=$?
    bytes=$(stat -c %s small/full.wav)
    frames=$(wav_frames small/full.wav)
    echo "a full disk: status $status, $bytes bytes, the header says $frames frames: $(cat stderr)"
    [ "$status" -eq 1 ] || fail "a full disk: status $status"
    [ "$(cat stderr)" = "murml: cannot write small/full.wav: No space left on device" ] ||
        fail "a full disk: $(cat stderr)"
    [ "$bytes" -gt 44 ] && [ "$frames" -eq $(((bytes - 44) / 2)) ] ||
        fail "a full disk: $frames frames in the header of a $bytes-byte file"
    umount small
else
    echo "nothing_lost: no tmpfs can be mounted here; the full disk's WAV is left out"
fi

# ---- A paste of 200 kB into a sentence: the field keeps its 64 cells (the last one takes
# each character past them, as typing does), and the keys after it answer. -----------------
{
    for _ in $(seq 17000); do printf 'hello there '; done
    printf 'Z'
} >paste.txt
tmux_start 80 25 "$bin/murml"
tmux_wait_for "Sample the Vocabulary" 20
tmux_press c
tmux_wait_for " COMPOSE "
tmux_press Down Down Down
tmux_run load-buffer paste.txt
tmux_run paste-buffer -t e2e
pasted="hello there hello there hello there hello there hello there helZ"
tmux_wait_for "Sentence 4 │ $pasted" 120
tmux_press Up x
tmux_wait_for "Sentence 3 │ xp8 Is any 1"
tmux_press Escape
tmux_wait_for "Sample the Vocabulary"
tmux_press Escape
[ "$(tmux_wait_exit 20)" = 0 ] || fail "after a paste: status"
echo "a paste of $(stat -c %s paste.txt) bytes: the field holds its 64 cells, and the keys after it answer"

# ---- Two saves at once, in two terminals in one folder: one sentence after the other. ----
{
    speed_record 5; sound_record haha; speed_record 4; sound_record haha; speed_record 3
    sound_record haha; speed_record 1; sound_record haha; speed_record 0; sound_record haha
    sound_record haha
} >sentence2
cat sentence2 sentence2 >two_sentences
mkdir -p both
pulse_start "$work/pulse2" || fail "no sound server"
for pane in first second; do
    cat >"$work/$pane.sh" <<RUN
cd "$work/both" && exec env PULSE_SERVER=$PULSE_SERVER HOME=$HOME XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR MURML_AUDIO=device "$bin/murml" 2>"$work/$pane.err"
RUN
done
# Real time, so that each save lasts as long as its sentence is heard.
tmux_start 80 25 "sh $work/first.sh"
tmux_run new-session -d -s second -x 80 -y 25 "export LANG=C.UTF-8 LC_ALL=C.UTF-8; sh $work/second.sh; exec sleep 3600"
tmux_wait_for "Sample the Vocabulary" 20
for session in e2e second; do
    for key in c Down; do
        sleep 1
        tmux_run send-keys -t "$session" "$key"
    done
done
sleep 1
tmux_run send-keys -t e2e F10
tmux_run send-keys -t second F10
# Both sentences are in when the file has grown to two of them.
for _ in $(seq 300); do
    [ "$(stat -c %s both/test 2>/dev/null || echo 0)" -ge "$(stat -c %s two_sentences)" ] && break
    sleep 0.1
done
sleep 1
cmp -s both/test two_sentences || fail "two saves at once: $(od -An -tx1 -N16 both/test)"
echo "two saves at once: $(stat -c %s both/test) bytes, one sentence after the other"
tmux_run kill-session -t second
tmux_run send-keys -t e2e Escape
pulse_stop

# ---- A save that could not be written, with no sound device: each told once, at the end,
# after the screen has been given back. A symbolic link named test is never followed: what
# it names stays as it was, and a dangling one makes nothing. ------------------------------
echo "not a recording" >decoy
# the folder, how its test is made, the reason told
saves=(
    "folder|mkdir test|Is a directory"
    "link|ln -s ../decoy test|a symbolic link"
    "dangling|ln -s ../made_by_the_link test|a symbolic link"
    "hardlink|ln ../precious test|a hard link"
    "text|cp ../precious test|not a recording file"
    "cut|head -c 30 ../two_sentences >test|not a recording file"
)
echo precious >precious
for save in "${saves[@]}"; do
    IFS='|' read -r folder make reason <<<"$save"
    mkdir -p "$work/$folder"
    (cd "$work/$folder" && eval "$make")
    cat >"$work/unwritable.sh" <<RUN
cd "$work/$folder" && env PULSE_SERVER=unix:$work/no-server MURML_AUDIO=device "$bin/murml"
RUN
    tmux_start 80 25 "sh $work/unwritable.sh"
    tmux_wait_for "Sample the Vocabulary" 20
    tmux_screen | grep -q "murml:" && fail "$folder: a notice over the page"
    tmux_press c
    tmux_wait_for " COMPOSE "
    tmux_press Down F10
    sleep 4 # the sentence, and idling long enough for the device to be closed and opened again
    tmux_press Up
    sleep 2
    tmux_screen | grep -q "murml:" && fail "$folder: a notice over the page"
    tmux_press Escape
    tmux_wait_for "Sample the Vocabulary"
    tmux_press Escape
    [ "$(tmux_wait_exit 20)" = 0 ] || fail "$folder: status"
    screen=$(tmux_screen | tr -d '\n')
    count() { printf '%s' "$screen" | grep -o "$1" | wc -l; }
    [ "$(count "no sound device")" -eq 1 ] || fail "$folder: the sound device's notice is not there once"
    [ "$(count "murml: could not save to test: $reason; 11 records not saved")" -eq 1 ] ||
        fail "$folder: the lost records are not told once"
    echo "a save to test, $folder: told once"
done
[ "$(cat decoy)" = "not a recording" ] || fail "the link's target was written: $(od -c decoy | head -3)"
[ ! -e made_by_the_link ] || fail "the dangling link's target was made"
[ "$(cat precious)" = precious ] && [ "$(cat text/test)" = precious ] ||
    fail "a file of two names, or a text, was appended to: $(od -c precious | head -3)"
[ "$(stat -c %s cut/test)" -eq 30 ] || fail "a file cut inside a record was appended to"
echo "nothing_lost: ok"
