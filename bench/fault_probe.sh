#!/bin/bash
# The faults of the world around the programs, each tried once, in one table: closed standard
# streams, signals in the middle of a render, a file size limit, SIGKILL, WAV files that
# cannot be opened or fill the disk, a WAV that is one of the inputs, murml-pack to standard
# output, from a stream and under a signal, a recording file that is a symbolic link, a
# folder, a second name or a text, a hangup, velp on 2 GB, a paste of 2 MB, the cursor's
# style given back, the highlighted hot key in 8 colours, odd standard input, an unknown
# terminal type and a frozen sound server. Each row
# gives the case, what should be seen and what was; the status is 1 when any row differs.
# Run it on the sanitizer build too: a leak or a fault then shows as a status of 134.
#
#   bench/fault_probe.sh [BIN_DIR]      (default build/bin)
#
# Needs sox, tmux, pulseaudio, strace and python3 (scripts/install-deps.sh test); the full disk and the
# read-only folder are real mounts where the machine allows them (as root).
set -u
bin=$(cd "${1:-build/bin}" && pwd)
for program in murml velp murml-pack; do
    [ -x "$bin/$program" ] || { echo "no $program in $bin (BIN_DIR is a build's bin folder)" >&2; exit 2; }
done
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/e2e/lib/pulse.sh"
work=$(mktemp -d)
tmux_socket="murml-probe-$$"
cleanup() {
    pulse_stop 2>/dev/null
    tmux -L "$tmux_socket" kill-server >/dev/null 2>&1
    umount "$work/small" "$work/readonly" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
ulimit -c 0 # the cores of SIGQUIT

rows=0
differ=0
# A figure measured on the way, printed after the table.
note() { echo "$*" >>"$work/notes"; }
printf '| %-40s | %-46s | %-46s |\n' case expected seen
printf '|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..42})" "$(printf -- '-%.0s' {1..48})" "$(printf -- '-%.0s' {1..48})"
# probe CASE EXPECTED COMMAND...: COMMAND prints what it saw, in EXPECTED's words.
probe() {
    local name=$1 expected=$2 seen mark=""
    shift 2
    seen=$("$@" 2>/dev/null)
    rows=$((rows + 1))
    if [ "$seen" != "$expected" ]; then
        differ=$((differ + 1))
        mark=" <- differs"
    fi
    printf '| %-40s | %-46s | %-46s |%s\n' "$name" "$expected" "$seen" "$mark"
}

# How a WAV file's header stands against the file: "header = file" when its data size is
# that of the samples there, "header unknown" for the streaming sizes; and whether sox reads
# every sample.
header_of() {
    local bytes data read
    bytes=$(stat -c %s "$1" 2>/dev/null || echo 0)
    ((bytes >= 44)) || {
        echo "no WAV"
        return
    }
    data=$(od -An -tu4 -j40 -N4 "$1" | tr -d ' ')
    read=$(sox "$1" -t raw - 2>/dev/null | wc -c)
    local samples=$(((bytes - 44) / 2 * 2))
    if ((data == 4294967295)); then
        printf 'header unknown'
    elif ((data == samples)); then
        printf 'header = file'
    else
        printf 'header %d of %d bytes' "$data" "$samples"
    fi
    ((read == samples)) && printf ', sox reads all' || printf ', sox reads %d of %d' "$read" "$samples"
}

long=$(for _ in $(seq 3000); do printf 'hello there '; done)
sentence="hello there del5 sp3 who is it"
printf '\000\000\005\000' >speed_only

# ---- Closed standard streams: the WAV is the one made with them open. -------------------
closed_stream() { # PROGRAM ARGS FD
    MURML_AUDIO=wav:open.wav "$bin/$1" $2 </dev/null 2>/dev/null
    local status=0
    eval 'MURML_AUDIO=wav:closed.wav "$bin/$1" $2 '"$3"'>&-' || status=$?
    cmp -s open.wav closed.wav && echo "status $status, WAV as with it open" ||
        echo "status $status, WAV differs ($(stat -c %s closed.wav) bytes)"
}
probe "murml hello <&-" "status 0, WAV as with it open" closed_stream murml hello 0
probe "murml hello >&-" "status 0, WAV as with it open" closed_stream murml hello 1
probe "murml hello 2>&-" "status 0, WAV as with it open" closed_stream murml hello 2
probe "velp nosuch 2>&-" "status 1, WAV as with it open" closed_stream velp nosuch 2
probe "velp recording <&-" "status 0, WAV as with it open" closed_stream velp speed_only 0

# ---- Signals in the middle of a render. ---------------------------------------------------
signal_render() { # SIGNAL
    rm -f cut.wav
    set -m # a background job ignores SIGINT otherwise
    MURML_AUDIO=wav:cut.wav "$bin/murml" $long 2>stderr &
    local pid=$! status=0
    set +m
    for _ in $(seq 300); do
        (($(stat -c %s cut.wav 2>/dev/null || echo 0) > 1000000)) && break
        sleep 0.01
    done
    kill -"$1" "$pid"
    wait "$pid" 2>/dev/null || status=$?
    echo "status $status, $(header_of cut.wav)$([ -s stderr ] && echo ", said: $(head -1 stderr)")"
}
for case in TERM:143 INT:130 HUP:129 QUIT:131 USR1:138 ALRM:142 PIPE:141 XCPU:152; do
    probe "SIG${case%:*} mid-render" "status ${case#*:}, header = file, sox reads all" \
        signal_render "${case%:*}"
done
probe "SIGKILL mid-render" "status 137, header unknown, sox reads all" signal_render KILL

size_limit() {
    rm -f cut.wav
    local status=0
    (ulimit -f 2048 && MURML_AUDIO=wav:cut.wav exec "$bin/murml" $long) 2>stderr || status=$?
    echo "status $status, $(header_of cut.wav), said: $(head -1 stderr)"
}
probe "ulimit -f 2048 mid-render" \
    "status 1, header = file, sox reads all, said: murml: cannot write cut.wav: File too large" \
    size_limit

reader_quits() {
    MURML_AUDIO=wav:- "$bin/murml" $long 2>stderr | head -c 100000 >/dev/null
    echo "status ${PIPESTATUS[0]}$([ -s stderr ] && echo ", said: $(head -1 stderr)")"
}
probe "wav:- and its reader quits" "status 141" reader_quits

# ---- WAV files that cannot be opened or written. ------------------------------------------
mkdir -p readonly small
readonly_reason="Read-only file system"
if ! mount -t tmpfs -o ro,size=16k tmpfs readonly 2>/dev/null; then
    chmod 555 readonly
    readonly_reason="Permission denied"
fi
unwritable() { # PROGRAM WAV
    local args=$sentence status=0
    [ "$1" = velp ] && args=speed_only
    MURML_AUDIO=wav:$2 "$bin/$1" $args 2>stderr || status=$?
    echo "status $status, $(wc -l <stderr) line: $(head -1 stderr)"
}
for program in murml velp; do
    probe "$program, wav:nodir/a.wav" \
        "status 1, 1 line: $program: cannot write nodir/a.wav: No such file or directory" \
        unwritable $program nodir/a.wav
    probe "$program, wav:." "status 1, 1 line: $program: cannot write .: Is a directory" \
        unwritable $program .
    probe "$program, wav:/dev/full" \
        "status 1, 1 line: $program: cannot write /dev/full: No space left on device" \
        unwritable $program /dev/full
done
if [ "$readonly_reason" = "Permission denied" ] && [ "$(id -u)" = 0 ]; then
    echo "(no read-only folder for root here: that row is left out)" >&2
else
    probe "murml, wav:readonly/a.wav" \
        "status 1, 1 line: murml: cannot write readonly/a.wav: $readonly_reason" \
        unwritable murml readonly/a.wav
fi
to_terminal() {
    script -qec "env MURML_AUDIO=wav:- $bin/murml hello 2>$work/stderr; echo status \$? >$work/status" /dev/null \
        </dev/null >/dev/null
    echo "$(cat status), said: $(head -1 stderr)"
}
probe "wav:- to a terminal" "status 1, said: murml: cannot write standard output: it is a terminal" \
    to_terminal

full_disk() {
    local status=0
    MURML_AUDIO=wav:small/full.wav "$bin/murml" $sentence 2>stderr || status=$?
    echo "status $status, $(header_of small/full.wav), said: $(head -1 stderr)"
}
if mount -t tmpfs -o size=64k tmpfs small 2>/dev/null; then
    probe "a full disk (64 kB)" \
        "status 1, header = file, sox reads all, said: murml: cannot write small/full.wav: No space left on device" \
        full_disk
else
    echo "(no tmpfs can be mounted here: the full disk's row is left out)" >&2
fi

# ---- murml-pack to standard output. -------------------------------------------------------
sox -n -r 16000 -c 1 in.wav synth 0.5 sine 500
"$bin/murml-pack" in.wav expected.snd
pack_to() { # OUT
    "$bin/murml-pack" in.wav "$1" 2>stderr | cat >piped.snd
    local status=${PIPESTATUS[0]}
    cmp -s piped.snd expected.snd && echo "status $status, the sound" ||
        echo "status $status, $(stat -c %s piped.snd) bytes: $(head -1 stderr)"
}
for out in - /dev/stdout /dev/fd/1; do
    probe "murml-pack in.wav $out into a pipe" "status 0, the sound" pack_to "$out"
done

# ---- The interactive mode: an unknown terminal type, and F10 where test cannot be written.
unknown_terminal() {
    script -qec "env -u TERM MURML_AUDIO=none $bin/murml 2>$work/stderr; echo status \$? >$work/status" /dev/null \
        </dev/null >/dev/null
    echo "$(cat status), said: $(head -1 stderr)"
}
probe "env -u TERM murml" "status 1, said: murml: cannot use the terminal type (none)" unknown_terminal

tmux_pane() { tmux -L "$tmux_socket" -f /dev/null "$@"; }
wait_for_text() {
    for _ in $(seq 200); do
        tmux_pane capture-pane -p -t probe 2>/dev/null | grep -qF -- "$1" && return 0
        sleep 0.05
    done
    return 1
}
echo "not a recording" >decoy
save_into() { # FOLDER COMMAND-THAT-MAKES-test
    mkdir -p "$1"
    (cd "$1" && $2)
    rm -f pane_status
    tmux_pane new-session -d -s probe -x 80 -y 25 \
        "export LANG=C.UTF-8 LC_ALL=C.UTF-8; cd $work/$1 && MURML_AUDIO=none $bin/murml 2>$work/stderr; echo \$? >$work/pane_status; sleep 60"
    wait_for_text "Sample the Vocabulary" || {
        echo "no menu"
        return
    }
    for key in c Down F10; do
        sleep 0.4
        tmux_pane send-keys -t probe "$key"
    done
    sleep 3
    tmux_pane send-keys -t probe Escape
    sleep 0.4
    tmux_pane send-keys -t probe Escape
    for _ in $(seq 100); do
        [ -s pane_status ] && break
        sleep 0.1
    done
    tmux_pane kill-session -t probe
    echo "status $(cat pane_status), $(wc -l <stderr) line: $(head -1 stderr)"
}
probe "F10, test a folder" "status 0, 1 line: murml: could not save to test: Is a directory; 11 records not saved" \
    save_into folder "mkdir test"
link_save() {
    local seen
    seen=$(save_into link "ln -s ../decoy test")
    [ "$(cat decoy)" = "not a recording" ] && echo "$seen, decoy untouched" || echo "$seen, decoy written"
}
probe "F10, test a link to a file" \
    "status 0, 1 line: murml: could not save to test: a symbolic link; 11 records not saved, decoy untouched" \
    link_save
dangling_save() {
    local seen
    seen=$(save_into dangling "ln -s ../made_by_the_link test")
    [ -e made_by_the_link ] && echo "$seen, target made" || echo "$seen, nothing made"
}
probe "F10, test a dangling link" \
    "status 0, 1 line: murml: could not save to test: a symbolic link; 11 records not saved, nothing made" \
    dangling_save

hard_link_save() {
    echo precious >precious
    local seen
    seen=$(save_into hardlink "ln ../precious test")
    [ "$(cat precious)" = precious ] && echo "$seen, precious untouched" || echo "$seen, precious written"
}
probe "F10, test a second name (ln p test)" \
    "status 0, 1 line: murml: could not save to test: a hard link; 11 records not saved, precious untouched" \
    hard_link_save
text_save() {
    local seen
    seen=$(save_into text "cp ../decoy test")
    [ "$(cat text/test)" = "not a recording" ] && echo "$seen, text untouched" || echo "$seen, text written"
}
probe "F10, test a text" \
    "status 0, 1 line: murml: could not save to test: not a recording file; 11 records not saved, text untouched" \
    text_save

# ---- A hangup: the terminal closed under a shell that passes it on only as it ends. -------
hangup() {
    rm -f hup.wav
    tmux_pane new-session -d -s hup -x 80 -y 25 \
        "export LANG=C.UTF-8; cd $work; trap 'sleep 1' HUP; MURML_AUDIO=wav:hup.wav $bin/murml; :"
    for _ in $(seq 200); do
        tmux_pane capture-pane -p -t hup 2>/dev/null | grep -qF "Sample the Vocabulary" && break
        sleep 0.05
    done
    tmux_pane kill-session -t hup
    for _ in $(seq 100); do
        [ "$(od -An -tu4 -j40 -N4 hup.wav | tr -d ' ')" != 4294967295 ] && break
        sleep 0.05
    done
    header_of hup.wav
}
probe "tmux kill-session (murml under a shell)" "header = file, sox reads all" hangup

# ---- A WAV that is one of the inputs: refused before a byte is written. -------------------
wav_is_input() { # PROGRAM INPUT
    local status=0
    if [ "$1" = velp ]; then cp speed_only "$2"; else cp expected.snd "$2"; fi
    cp "$2" input_before
    MURML_AUDIO=wav:$2 "$bin/$1" "$2" 2>stderr || status=$?
    local kept="$2 written"
    if cmp -s "$2" input_before; then kept="$2 intact"; fi
    echo "status $status, $(wc -l <stderr) line: $(head -1 stderr), $kept"
}
probe "MURML_AUDIO=wav:rec velp rec" \
    "status 1, 1 line: velp: cannot write rec: it is the recording rec, which the WAV would overwrite, rec intact" \
    wav_is_input velp rec
probe "MURML_AUDIO=wav:ring murml ring" \
    "status 1, 1 line: murml: cannot write ring: it is the sound file ring, which the WAV would overwrite, ring intact" \
    wav_is_input murml ring

# ---- murml-pack: a stream read to its end, and no litter on a signal. ---------------------
pack_stream() {
    MURML_AUDIO=wav:hello.wav "$bin/murml" hello
    "$bin/murml-pack" hello.wav from_file.snd
    MURML_AUDIO=wav:- "$bin/murml" hello | "$bin/murml-pack" - streamed.snd 2>stderr
    local status=${PIPESTATUS[1]}
    cmp -s streamed.snd from_file.snd && echo "status $status, the sound as from a file" ||
        echo "status $status: $(head -1 stderr)"
}
probe "murml wav:- | murml-pack - OUT" "status 0, the sound as from a file" pack_stream
pack_signal() { # SIGNAL
    command -v strace >/dev/null || {
        echo "no strace"
        return
    }
    echo "an earlier sound" >kept.snd
    local status=0
    strace -o /dev/null -e trace=fchmod -e inject=fchmod:signal="$1" \
        "$bin/murml-pack" hello.wav kept.snd 2>/dev/null || status=$?
    local left
    left=$(ls kept.snd.?????? 2>/dev/null)
    rm -f kept.snd.??????
    echo "status $status, left ${left:-nothing}, OUT $([ "$(cat kept.snd)" = "an earlier sound" ] && echo as it was || echo changed)"
}
for case in TERM:143 INT:130 HUP:129; do
    probe "SIG${case%:*} to murml-pack, temporary made" \
        "status ${case#*:}, left nothing, OUT as it was" pack_signal "${case%:*}"
done

# ---- velp on 2 GB of speed records: buffered reads. -------------------------------------
velp_2g() {
    truncate -s 2G zeros
    local start status=0
    start=$(date +%s%N)
    MURML_AUDIO=none "$bin/velp" zeros 2>stderr || status=$?
    local elapsed_ms=$((($(date +%s%N) - start) / 1000000))
    rm -f zeros
    note "velp on 2 GB of speed records: $((elapsed_ms / 1000)).$((elapsed_ms % 1000 / 100)) s"
    # Two reads a record took 389 s in the release build; the sanitizer's build takes a
    # minute with a read a block.
    echo "status $status, $([ "$elapsed_ms" -lt 120000 ] && echo "under 2 minutes" || echo "$((elapsed_ms / 1000)) s")"
}
probe "velp, 2 GB of speed records" "status 0, under 2 minutes" velp_2g

# ---- A paste of 2 MB into a sentence: absorbed, the field's limit kept, keys answer. ------
paste_2mb() {
    {
        for _ in $(seq 174763); do printf 'hello there '; done
        printf 'Z'
    } | head -c 2097151 >paste.txt
    printf 'Z' >>paste.txt
    tmux_pane new-session -d -s paste -x 80 -y 25 \
        "export LANG=C.UTF-8 LC_ALL=C.UTF-8; cd $work; MURML_AUDIO=none $bin/murml; sleep 60"
    for _ in $(seq 200); do
        tmux_pane capture-pane -p -t paste | grep -qF "Sample the Vocabulary" && break
        sleep 0.05
    done
    for key in c Down Down Down; do
        sleep 0.4
        tmux_pane send-keys -t paste "$key"
    done
    sleep 0.4
    tmux_pane load-buffer paste.txt
    local start field=""
    start=$(date +%s%N)
    tmux_pane paste-buffer -t paste
    for _ in $(seq 1200); do
        field=$(tmux_pane capture-pane -p -t paste | sed -n 's/.*Sentence 4 │ \(.*\)│.*/\1/p')
        [ "${field: -1}" = Z ] && break
        sleep 0.05
    done
    local elapsed_ms=$((($(date +%s%N) - start) / 1000000))
    note "a paste of 2 MB into a sentence: $((elapsed_ms / 1000)).$((elapsed_ms % 1000 / 100)) s to its last key on the screen"
    tmux_pane send-keys -t paste Up
    sleep 0.4
    tmux_pane send-keys -t paste x
    sleep 0.5
    local answered=no
    tmux_pane capture-pane -p -t paste | grep -qF "Sentence 3 │ xp8" && answered=yes
    tmux_pane kill-session -t paste
    echo "${#field} cells, $([ "$elapsed_ms" -lt 10000 ] && echo "under 10 s" || echo "$((elapsed_ms / 1000)) s"), keys after it answer: $answered"
}
probe "a paste of 2 MB into Compose" "64 cells, under 10 s, keys after it answer: yes" paste_2mb

# ---- The cursor's style given back, from a terminal that answers (a pty of the probe's). --
cat >answering.py <<'PY'
import os, pty, re, select, struct, sys, time, fcntl, termios
probe, answer = sys.argv[1], sys.argv[2].encode().decode('unicode_escape').encode('latin-1')
pid, fd = pty.fork()
if pid == 0:
    fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack('HHHH', 25, 80, 0, 0))
    env = {'TERM': 'xterm-256color', 'LANG': 'C.UTF-8', 'MURML_AUDIO': 'none'}
    env.update(a.split('=', 1) for a in sys.argv[3:])
    os.execve(probe, [probe], env)
out = b''
answered = False
asked_out = 0.0
deadline = time.time() + 30
while time.time() < deadline:
    if select.select([fd], [], [], 0.2)[0]:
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
    # Esc on the menu ends it; one typed during the greeting is dropped, so again and again.
    if answered and b'Vocabulary' in out and time.time() > asked_out + 2:
        os.write(fd, b'\x1b')
        asked_out = time.time()
else:
    os.kill(pid, 9)
os.waitpid(pid, 0)
styles = re.findall(rb'\x1b\[\d* q', out)
print(styles[-1].decode().replace('\x1b', 'E') if styles else 'none')
PY
cursor_back() { # ANSWER [ENV]
    python3 answering.py "$bin/murml" "$@" 2>/dev/null
}
probe "cursor back: the terminal says 5 (a bar)" "E[5 q" cursor_back '\x1bP1$r5 q\x1b\\'
probe "cursor back: VTE (VTE_VERSION), no answer" "E[0 q" cursor_back '' VTE_VERSION=7006
probe "cursor back: xterm-256color, no answer" "E[2 q" cursor_back ''

# ---- The highlighted hot key in 8 colours (TERM=xterm in tmux). --------------------------
hot_key_8() {
    tmux_pane new-session -d -s hot -x 80 -y 25 \
        "export LANG=C.UTF-8 LC_ALL=C.UTF-8; TERM=xterm MURML_AUDIO=none $bin/murml; sleep 60"
    for _ in $(seq 200); do
        tmux_pane capture-pane -p -t hot | grep -qF "Sample the Vocabulary" && break
        sleep 0.05
    done
    local row
    row=$(tmux_pane capture-pane -p -e -t hot | sed -n 2p | tr '\033' E)
    tmux_pane kill-session -t hot
    # The colours in force at the hot key S of "Sample the Vocabulary", as tmux writes them.
    local before=${row%%SE\[0m*}
    local foreground=${before##*E[3} background=${before##*E[4}
    foreground=${foreground%%m*} background=${background%%m*}
    local names=(black red green brown blue magenta cyan "light grey")
    case $before in *"E[1m"*) local bold="bold " ;; *) local bold="" ;; esac
    echo "$bold${names[$foreground]:-$foreground} on ${names[$background]:-$background}"
}
probe "the highlighted hot key, 8 colours" "bold blue on cyan" hot_key_8

# ---- Standard input: a byte order mark, a folder; a setting with control bytes. ----------
bom_input() {
    MURML_AUDIO=wav:plain.wav "$bin/murml" hello
    printf '\357\273\277hello' | MURML_AUDIO=wav:bom.wav "$bin/murml"
    cmp -s plain.wav bom.wav && echo "the WAV of murml hello" || echo "another WAV"
}
probe "printf '\\357\\273\\277hello' | murml" "the WAV of murml hello" bom_input
folder_input() {
    local status=0
    env PULSE_SERVER="unix:$work/no-server" MURML_AUDIO=device "$bin/murml" </ 2>stderr || status=$?
    echo "status $status, $(wc -l <stderr) line: $(head -1 stderr)"
}
probe "murml </" "status 1, 1 line: murml: standard input: Is a directory" folder_input
control_setting() {
    MURML_AUDIO=$'wav\e[31m\n' "$bin/murml" hello 2>stderr >/dev/null
    local told
    told=$(grep -c MURML_AUDIO stderr)
    echo "told in $told line, $(tr -d '\n' <stderr | LC_ALL=C grep -c '[[:cntrl:]]') with control bytes"
}
probe "MURML_AUDIO=\$'wav\\e[31m\\n' murml hello" "told in 1 line, 0 with control bytes" control_setting

# ---- A frozen sound server at start: about 2 s, then on without sound. -------------------
frozen_server() {
    pulse_start "$work/pulse" >/dev/null 2>&1 || {
        echo "no sound server"
        return
    }
    kill -STOP "$pulse_pid"
    local start status=0
    start=$(date +%s%N)
    MURML_AUDIO=device "$bin/murml" hello 2>stderr || status=$?
    local elapsed_s=$((($(date +%s%N) - start) / 1000000000))
    kill -CONT "$pulse_pid"
    pulse_stop
    echo "status $status, $([ "$elapsed_s" -lt 5 ] && echo "under 5 s" || echo "$elapsed_s s"), said: $(head -1 stderr)"
}
probe "a frozen sound server" \
    "status 0, under 5 s, said: murml: no sound device (the sound server did not answer within 2 s); going on without sound" \
    frozen_server

echo
[ -s "$work/notes" ] && cat "$work/notes"
echo "$rows cases, $((rows - differ)) as expected, $differ differ"
[ "$differ" -eq 0 ]
