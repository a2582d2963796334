#!/bin/bash
# The faults of the world around the programs, each tried once, in one table: closed standard
# streams, signals in the middle of a render, a file size limit, SIGKILL, WAV files that
# cannot be opened or fill the disk, murml-pack to standard output, a recording file that is
# a symbolic link or a folder, an unknown terminal type and a frozen sound server. Each row
# gives the case, what should be seen and what was; the status is 1 when any row differs.
# Run it on the sanitizer build too: a leak or a fault then shows as a status of 134.
#
#   bench/fault_probe.sh [BIN_DIR]      (default build/bin)
#
# Needs sox, tmux and pulseaudio (scripts/install-deps.sh test); the full disk and the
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
echo "$rows cases, $((rows - differ)) as expected, $differ differ"
[ "$differ" -eq 0 ]
