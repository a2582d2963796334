# Any byte string is a token: thousands of them, very long ones, control characters and
# broken UTF-8 all end with status 0, in flat memory; what names no playable file says
# "oops" at once, whatever it names.
. "$(dirname "$0")/lib/start.sh"
data_dir=$here/../../data

peak_kb() { MURML_AUDIO=none /usr/bin/time -f %M -o peak "$bin/murml" "$@" && cat peak; }
one=$(peak_kb sp3)
mapfile -t tokens < <(yes sp3 | head -n 10000)
many=$(peak_kb "${tokens[@]}")
long=$(peak_kb "$(head -c 100000 /dev/zero | tr '\0' 'x')")
echo "peak memory: one token $one kB, 10,000 tokens $many kB, a 100,000-byte token $long kB"
[ "$many" -lt $((one + 2048)) ] || fail "10,000 tokens took $many kB against $one kB"
[ "$long" -lt $((one + 2048)) ] || fail "a long token took $long kB against $one kB"

MURML_AUDIO=none "$bin/murml" "$(printf '\001\002\t\033[2J')" "$(printf '\377\376\300')" "" || fail "odd bytes: status $?"

# Things that are no sound file: each is one "oops", at once.
mkdir folder
mkfifo fifo
head -c 2000 /dev/zero >big
head -c 10485760 /dev/zero >huge
for token in folder fifo /dev/zero /dev/stdin big huge; do
    MURML_AUDIO=wav:oops.wav timeout 10 "$bin/murml" "$token" </dev/null || fail "$token: status $?"
    assert_near "$(wav_frames oops.wav)" "$(clocks_to_frames "$(word_clocks oops 128)")" 10 "$token"
done
# A file without read permission, for a user without root's rights (root reads anything), in
# a folder that user can enter: a private TMPDIR (mode 0700, as libpam-tmpdir makes it) is not.
other=$(mktemp -d /tmp/murml-odd-tokens.XXXXXX)
on_exit() { rm -rf "$other"; }
chmod 777 "$other"
head -c 100 /dev/zero >"$other/unreadable"
chmod 000 "$other/unreadable"
head -c 100 /dev/zero >unreadable
chmod 000 unreadable
if [ "$(id -u)" -eq 0 ] && setpriv --reuid=65534 --regid=65534 --clear-groups env MURML_AUDIO=none "$bin/murml" sp3 2>/dev/null; then
    (cd "$other" && setpriv --reuid=65534 --regid=65534 --clear-groups env MURML_AUDIO=wav:unreadable.wav "$bin/murml" unreadable) ||
        fail "unreadable: status $?"
    assert_near "$(wav_frames "$other/unreadable.wav")" "$(clocks_to_frames "$(word_clocks oops 128)")" 10 "unreadable"
elif [ "$(id -u)" -ne 0 ]; then
    MURML_AUDIO=wav:unreadable.wav "$bin/murml" unreadable || fail "unreadable: status $?"
    assert_near "$(wav_frames unreadable.wav)" "$(clocks_to_frames "$(word_clocks oops 128)")" 10 "unreadable"
else
    echo "odd_tokens: no other user can run the build here; the unreadable file is left out"
fi
echo "odd_tokens: ok"
