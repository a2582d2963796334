# Keys typed at the terminal reach the program as the BIOS codes of a PC keyboard.
set -u
bin=$1
. "$(dirname "$0")/lib/tmux.sh"

tmux_start 80 25 "$bin/display_probe"
tmux_wait_for "keys read: 0"

count=0
# Each case: tmux's name of the key (or -l and literal text), the code the program must read.
check_key() {
    local code=$1
    shift
    tmux_keys "$@"
    count=$((count + 1))
    tmux_wait_for "keys read: $count   last: $code" 5
}

check_key 011B Escape
check_key 3B00 F1
check_key 4400 F10
check_key 4800 Up
check_key 5000 Down
check_key 4B00 Left
check_key 4D00 Right
check_key 4700 Home
check_key 4F00 End
check_key 4900 PPage
check_key 5100 NPage
check_key 5200 IC
check_key 5300 DC
check_key 2D00 M-x
check_key 2D18 C-x
check_key 0F00 BTab
check_key 0F09 Tab
check_key 1C0D Enter
check_key 0E08 BSpace
check_key 0E08 C-h
check_key 2D78 -l x
check_key 2D58 -l X
check_key 0231 -l 1
check_key 8D00 C-Up
check_key 6800 M-F1
check_key 0084 -l ä
check_key 00E1 -l ß
# Esc alone and a key after it a moment later are two keys, not Alt.
tmux_keys Escape
sleep 0.2
tmux_keys -l x
count=$((count + 2))
tmux_wait_for "keys read: $count   last: 2D78" 5

# The bytes that other terminals send, under their own descriptions (tmux hands them over as
# they are): what the description binds is that key, the rest the key decoder's.
# TERM, the bytes (hex), the code the program must read
raw_keys=(
    "rxvt-unicode-256color|1b 5b 31 31 7e|3B00"
    "rxvt-unicode-256color|1b 5b 37 7e|4700"
    "rxvt-unicode-256color|1b 4f 61|8D00"
    "linux|1b 5b 5b 41|3B00"
    "linux|1b 5b 31 7e|4700"
    "xterm-256color|1b 4f 50|3B00"
    "xterm-256color|1b 4f 78|4838"
    "xterm-256color|1b 1b 5b 41|9800"
    "xterm-256color|c2 b1|3B00"
    "xterm-256color|c3 a9|0082"
    "xterm-256color|e2 82 ac|0000"
    "xterm-256color|00|0300"
)
term=""
for r in "${raw_keys[@]}"; do
    IFS='|' read -r wanted_term bytes code <<<"$r"
    if [ "$wanted_term" != "$term" ]; then
        term=$wanted_term
        tmux_start 80 25 "TERM=$term $bin/display_probe"
        tmux_wait_for "keys read: 0"
        count=0
    fi
    # shellcheck disable=SC2086 # the bytes are words
    tmux_keys -H $bytes
    # A character the PC cannot type is no key: the count stays.
    [ "$code" = 0000 ] && sleep 0.5 && tmux_keys -l x && code=2D78
    count=$((count + 1))
    tmux_wait_for "keys read: $count   last: $code" 5
done
echo "display keys: ok"
