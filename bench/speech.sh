#!/bin/bash
# Speech benchmarks, side by side in one run:
#   - rendering the 106 tokens to a WAV file, against espeak-ng -w speaking the same words,
#     in seconds of work per second of audio;
#   - CPU seconds per second of speech while playing through a sound server, against paplay
#     playing the same WAV;
#   - time from exec to the first sound handed to the sound server;
#   - peak memory.
# Usage: bench/speech.sh [BUILD_DIR]   (default: build, made by scripts/build.sh)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
[ -n "${1:-}" ] || { [ -x "$root/build/bin/murml" ] || sh "$root/scripts/build.sh"; }
# Absolute: the bench runs its programs from a folder of its own.
build=$(cd "${1:-$root/build}" && pwd)
bin=$build/bin
[ -x "$bin/murml" ] || { echo "no murml in $bin" >&2; exit 1; }
need=""
for tool in espeak-ng:espeak-ng /usr/bin/time:time python3:python3 paplay:pulseaudio-utils pulseaudio:pulseaudio sox:sox; do
    command -v "${tool%%:*}" >/dev/null || need="$need ${tool#*:}"
done
if [ -n "$need" ]; then
    [ "$(id -u)" -eq 0 ] || { echo "bench needs: apt-get install$need" >&2; exit 1; }
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $need >/dev/null
fi
. "$root/tests/e2e/lib/pulse.sh"
work=$(mktemp -d)
trap 'set +e; pulse_stop; rm -rf "$work"' EXIT
cd "$work"

words=$(awk -F, 'NR > 1 { printf "%s ", $2 }' "$root/data/word_offsets.csv")time
now_ns() { date +%s%N; }
# The best of five runs, in seconds.
best_of_five() {
    best=""
    for _ in 1 2 3 4 5; do
        start=$(now_ns)
        "$@" >/dev/null 2>&1
        t=$(($(now_ns) - start))
        [ -z "$best" ] || [ "$t" -lt "$best" ] && best=$t
    done
    awk -v t="$best" 'BEGIN { printf "%.4f", t / 1e9 }'
}
audio_seconds() { soxi -D "$1"; }

murml_render=$(MURML_AUDIO=wav:murml.wav best_of_five "$bin/murml" $words)
espeak_render=$(best_of_five espeak-ng -w espeak.wav "$words")
murml_audio=$(audio_seconds murml.wav)
espeak_audio=$(audio_seconds espeak.wav)

pulse_start "$work/pulse" >/dev/null
# User + system seconds of one command, to the microsecond (the kernel's own account of the
# child; /usr/bin/time prints it to 10 ms only), and its peak memory in kB into the file usage.
cpu_of() {
    python3 -c '
import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
u = resource.getrusage(resource.RUSAGE_CHILDREN)
open("usage", "w").write("%.6f %d\n" % (u.ru_utime + u.ru_stime, u.ru_maxrss))
' "$@"
    awk '{ printf "%.6f", $1 }' usage
}
sentence="hello there del10 sp5 who is it sp7 what is the time"
MURML_AUDIO=wav:sentence.wav "$bin/murml" $sentence
sentence_audio=$(audio_seconds sentence.wav)
murml_cpu=$(MURML_AUDIO=device cpu_of "$bin/murml" $sentence)
murml_peak_kb=$(awk '{ print $2 }' usage)
paplay_cpu=$(cpu_of paplay sentence.wav)

first_ms=""
for _ in 1 2 3 4 5; do
    rm -f trace
    start=$(now_ns)
    MURML_BENCH_TRACE=trace MURML_AUDIO=device "$bin/murml" it >/dev/null 2>&1
    t=$(awk -v s="$start" '{ printf "%.1f", ($2 - s) / 1e6 }' trace)
    [ -z "$first_ms" ] || awk -v a="$t" -v b="$first_ms" 'BEGIN { exit !(a < b) }' && first_ms=$t
done
pulse_stop

wav_peak_kb=$(MURML_AUDIO=wav:x.wav /usr/bin/time -f "%M" "$bin/murml" $words 2>&1 >/dev/null | tail -1)

printf '%-44s %12s %12s\n' "" "murml" "peer"
printf '%-44s %12s %12s\n' "render 106 words to WAV: seconds" "$murml_render" "$espeak_render"
printf '%-44s %12s %12s\n' "  audio rendered: seconds" "$murml_audio" "$espeak_audio"
printf '%-44s %12.5f %12.5f  (espeak-ng)\n' "  work per second of audio" \
    "$(awk -v a="$murml_render" -v b="$murml_audio" 'BEGIN { print a / b }')" \
    "$(awk -v a="$espeak_render" -v b="$espeak_audio" 'BEGIN { print a / b }')"
printf '%-44s %12.4f %12.4f  (paplay)\n' "play through a sound server: CPU s per s" \
    "$(awk -v a="$murml_cpu" -v b="$sentence_audio" 'BEGIN { print a / b }')" \
    "$(awk -v a="$paplay_cpu" -v b="$sentence_audio" 'BEGIN { print a / b }')"
printf '%-44s %12s\n' "exec to first sound at the server: ms (best of 5)" "$first_ms"
printf '%-44s %12s\n' "peak memory playing: MB" "$(awk -v k="$murml_peak_kb" 'BEGIN { printf "%.1f", k / 1024 }')"
printf '%-44s %12s\n' "peak memory rendering 106 words: MB" "$(awk -v k="$wav_peak_kb" 'BEGIN { printf "%.1f", k / 1024 }')"
