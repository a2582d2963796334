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
echo "display keys: ok"
