#!/bin/sh
# murml reading its tokens from a pipe keeps the same memory however long the input:
# the largest resident size for 10 KB and 10 MB of "del0" tokens, and for an endless
# stream sampled over 5 seconds. Silent, in virtual time.
#
#   bench/pipe_memory.sh [BIN_DIR]      (default build/bin)
set -eu
bin=$(cd "${1:-build/bin}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

for size in 10000 10000000; do
    yes del0 | head -c "$size" >input
    /usr/bin/time -f "$size bytes of del0: max RSS %M kB, %e s" env MURML_AUDIO=none "$bin/murml" <input
done

mkfifo endless
yes del0 >endless &
writer=$!
MURML_AUDIO=none "$bin/murml" <endless &
reader=$!
samples=""
for _ in 1 2 3 4 5; do
    sleep 1
    samples="$samples $(awk '/^VmRSS/ { print $2 }' "/proc/$reader/status")"
done
kill "$reader" "$writer" 2>/dev/null || true
wait 2>/dev/null || true
echo "endless stream of del0, resident size each second (kB):$samples"
