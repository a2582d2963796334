#!/bin/bash
# Rendering to WAV, side by side in one run: murml against espeak-ng -w (the same tokens) and
# against the floor (bench/floor.cpp: the 105 words' steps through murml's own band-limited
# steps and 16-bit conversion straight to the file, nothing of the emulated PC).
# CPU time of each process (perf stat's task-clock, else the kernel's account of the child),
# the median of ROUNDS interleaved runs, as ratios.
# Usage: bench/render.sh [BUILD_DIR] [ROUNDS]   (default: build, made by scripts/build.sh; 7)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
[ -n "${1:-}" ] || { [ -x "$root/build/bin/murml" ] || sh "$root/scripts/build.sh"; }
# Absolute: the bench runs its programs from a folder of its own.
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-7}
murml=$build/bin/murml
[ -x "$murml" ] || { echo "no murml in $build/bin" >&2; exit 1; }
for tool in espeak-ng sox c++ python3; do
    command -v "$tool" >/dev/null || { echo "bench needs $tool" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# Built as murml's release is.
c++ -O3 -DNDEBUG -flto -std=c++20 -I"$root/platform/chips" -I"$root/platform/units" \
    -I"$root/platform/host/sound" -o floor "$root/bench/floor.cpp" \
    "$root/platform/chips/band_limited_steps.cpp" "$root/platform/host/sound/pcm16.cpp"

words=$(awk -F, 'NR > 1 { printf "%s ", $2 }' "$root/data/word_offsets.csv")
tokens106="${words}time"
# 1,000 tokens: the words over and over, so that starting up no longer counts.
tokens1000=$(awk -F, 'NR > 1 { w[n++] = $2 } END { for (i = 0; i < 1000; ++i) printf "%s ", w[i % n] }' \
    "$root/data/word_offsets.csv")

use_perf=0
if command -v perf >/dev/null && perf stat -x, -e task-clock -o probe true 2>/dev/null; then
    use_perf=1
fi
# CPU milliseconds of one command (user + system), its output thrown away.
cpu_ms() {
    if [ "$use_perf" -eq 1 ]; then
        perf stat -x, -e task-clock -o stat -- "$@" >/dev/null 2>&1
        awk -F, '$3 == "task-clock" || $3 ~ /^task-clock/ { printf "%.3f", $1 }' stat
    else
        python3 -c '
import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
u = resource.getrusage(resource.RUSAGE_CHILDREN)
print("%.3f" % ((u.ru_utime + u.ru_stime) * 1000))
' "$@"
    fi
}

run() { # NAME COMMAND...: one measurement appended to NAME.ms
    local name=$1
    shift
    cpu_ms "$@" >>"$name.ms"
    echo >>"$name.ms"
}
for _ in $(seq "$rounds"); do
    MURML_AUDIO=wav:m106.wav run m106 "$murml" $tokens106
    run e106 espeak-ng -w e106.wav "$tokens106"
    MURML_AUDIO=wav:m105.wav run m105 "$murml" $words
    run floor ./floor "$root/data/sample_store.bin" "$root/data/word_offsets.csv" floor.wav
    MURML_AUDIO=wav:m1000.wav run m1000 "$murml" $tokens1000
    run e1000 espeak-ng -w e1000.wav "$tokens1000"
done
median() { sort -n "$1.ms" | awk 'NF { v[n++] = $1 } END { print (n % 2) ? v[int(n / 2)] : (v[n / 2 - 1] + v[n / 2]) / 2 }'; }
per_s() { awk -v ms="$(median "$1")" -v s="$(soxi -D "$2")" 'BEGIN { printf "%.6f", ms / 1000 / s }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

m106=$(per_s m106 m106.wav)
e106=$(per_s e106 e106.wav)
m1000=$(per_s m1000 m1000.wav)
e1000=$(per_s e1000 e1000.wav)
m105=$(median m105)
floor=$(median floor)
[ "$use_perf" -eq 1 ] && how="perf stat task-clock" || how="getrusage"
echo "CPU by $how, median of $rounds interleaved runs"
printf '%-52s %10s %10s %8s\n' "" "anchor" "murml" "ratio"
printf '%-52s %10s %10s %7sx  (espeak-ng -w costs murml times this)\n' \
    "render 106 tokens: CPU s per s of audio" "$e106" "$m106" "$(ratio "$e106" "$m106")"
printf '%-52s %10s %10s %7sx  (espeak-ng -w costs murml times this)\n' \
    "render 1,000 tokens: CPU s per s of audio" "$e1000" "$m1000" "$(ratio "$e1000" "$m1000")"
printf '%-52s %10s %10s %7sx  (murml costs the floor times this)\n' \
    "render 105 words: CPU ms of the whole process" "$floor" "$m105" "$(ratio "$m105" "$floor")"
