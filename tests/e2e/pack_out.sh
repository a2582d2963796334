#!/bin/bash
# Where murml-pack writes: a regular OUT is replaced whole, a FIFO, a device or standard
# output (OUT -, /dev/stdout, /dev/fd/1) is written through and stays what it is, a symbolic
# link keeps pointing at its target, which is replaced; a directory, and IN itself, are refused with OUT untouched. A bad option value
# names the option and the value, with status 2. Run as: pack_out.sh BUILD/bin
. "$(dirname "$0")/lib/start.sh"
set -o pipefail

sox -n -r 16000 -c 1 in.wav synth 0.5 sine 500
"$bin/murml-pack" in.wav expected.snd
expected=$(sha256sum <expected.snd)

# Symbolic links: the link stays a link, its target (in its own folder) gets the bytes, and
# no temporary file is left beside the link or the target.
mkdir -p far/away here
echo "old" >far/away/target.snd
ln -s ../far/away/target.snd here/relative
ln -s "$work/far/away/target.snd" here/absolute
ln -s here/relative chained
ln -s far/away/new.snd dangling
for link in here/relative here/absolute chained dangling; do
    echo "old" >far/away/target.snd
    rm -f far/away/new.snd
    "$bin/murml-pack" in.wav "$link" || fail "$link: status $?"
    [[ -L $link ]] || fail "$link is no longer a symbolic link"
    [[ $(sha256sum <"$link") == "$expected" ]] || fail "$link: its target does not hold the sound"
    [[ -z $(find . -name '*.snd.*' -o -name 'relative.*' -o -name 'absolute.*') ]] ||
        fail "$link: a temporary file was left: $(find . -name '*.*.*')"
done
[[ $(sha256sum <far/away/new.snd) == "$expected" ]] || fail "the dangling link's target was not made"

# A FIFO is written through: the reader gets the bytes and the FIFO stays a FIFO.
mkfifo pipe
cat pipe >from_pipe &
reader=$!
"$bin/murml-pack" in.wav pipe || fail "FIFO: status $?"
wait "$reader"
[[ -p pipe ]] || fail "the FIFO was replaced"
[[ $(sha256sum <from_pipe) == "$expected" ]] || fail "the FIFO's reader did not get the sound"

# A character device is written through and stays a device.
"$bin/murml-pack" in.wav /dev/null || fail "/dev/null: status $?"
[[ -c /dev/null ]] || fail "/dev/null is no longer a device"
status=0
"$bin/murml-pack" in.wav /dev/full 2>err.txt || status=$?
((status == 1)) && grep -q "cannot write /dev/full: No space left" err.txt ||
    fail "/dev/full: status $status, $(cat err.txt)"
[[ -c /dev/full ]] || fail "/dev/full is no longer a device"

# Standard output by each of its names, to a pipe and to a file it was redirected to: the
# bytes go where the stream stands, the stream stays what it is. Closed, it is an error.
ln -s /dev/stdout to_stdout
for name in - /dev/stdout /dev/fd/1 /proc/self/fd/1 to_stdout; do
    [[ $("$bin/murml-pack" in.wav "$name" | sha256sum) == "$expected" ]] || fail "$name into a pipe"
    "$bin/murml-pack" in.wav "$name" >redirected.snd || fail "$name to a file: status $?"
    [[ $(sha256sum <redirected.snd) == "$expected" ]] || fail "$name to a file: not the sound"
    status=0
    "$bin/murml-pack" in.wav "$name" >&- 2>err.txt || status=$?
    ((status == 1)) && grep -q "cannot write .*: Bad file descriptor" err.txt ||
        fail "$name closed: status $status, $(cat err.txt)"
done
[[ -L to_stdout && $(readlink to_stdout) == /dev/stdout ]] || fail "the link to /dev/stdout was replaced"

# Refusals: OUT (or what it names) untouched, one line saying why, status 1.
mkdir folder
cp in.wav same.wav
ln -s same.wav same_link
ln same.wav same_hard
ln -s folder folder_link
# OUT, IN, the words the message must hold
refusals=(
    "folder|in.wav|it is a directory"
    "folder_link|in.wav|it is a directory"
    "same.wav|same.wav|same file"
    "same_link|same.wav|same file"
    "same_hard|same.wav|same file"
    "same.wav|same_link|same file"
)
before=$(sha256sum <same.wav)
for r in "${refusals[@]}"; do
    IFS='|' read -r out input words <<<"$r"
    status=0
    "$bin/murml-pack" "$input" "$out" 2>err.txt || status=$?
    ((status == 1)) || fail "$input -> $out: status $status"
    grep -q "$words" err.txt || fail "$input -> $out: message lacks '$words': $(cat err.txt)"
    [[ $(sha256sum <same.wav) == "$before" ]] || fail "$input -> $out: the input was changed"
    [[ -z $(ls folder) ]] || fail "$input -> $out: wrote into the directory"
done

# Bad option values: the option and the value named, status 2, OUT not made.
# option, value
bad_values=(
    "--passes|abc"
    "--passes|-1"
    "--high-pass|1e999"
    "--floor-db|6dB"
    "--low-pass|"
)
for b in "${bad_values[@]}"; do
    IFS='|' read -r option value <<<"$b"
    status=0
    "$bin/murml-pack" "$option" "$value" in.wav new.snd 2>err.txt || status=$?
    ((status == 2)) || fail "$option '$value': status $status"
    grep -qF -- "$option" err.txt && grep -qF -- "'$value'" err.txt ||
        fail "$option '$value': message does not name both: $(cat err.txt)"
    [[ ! -e new.snd ]] || fail "$option '$value': OUT was written"
done
status=0
"$bin/murml-pack" in.wav new.snd --passes 2>err.txt || status=$?
((status == 2)) && grep -q -- "--passes needs a value" err.txt ||
    fail "a missing value: status $status, $(cat err.txt)"
echo "pack out: ok"
