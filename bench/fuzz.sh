#!/bin/sh
# Builds the fuzz targets of tests/fuzz with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each one for a bounded time, at most four at once;
# prints each target's run count and whether it found a crash.
#
#   bench/fuzz.sh [SECONDS] [BUILD_DIR]     (default 60 seconds each, build-fuzz)
#
# Each target's corpus grows in BUILD_DIR/corpus/TARGET from run to run; what makes a target
# fail is kept as BUILD_DIR/findings/TARGET-crash-... (or -leak-, -timeout-, -oom-), which
# `BUILD_DIR/bin/TARGET_fuzz /absolute/path/of/the/file` runs again. Ends with status 1 when
# any target found something.
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${2:-build-fuzz}

for tool in clang clang++; do
    command -v "$tool" >/dev/null || {
        echo "fuzz.sh needs clang 14 and its libFuzzer: apt-get install clang libclang-rt-14-dev" >&2
        exit 1
    }
done

CC=clang CXX=clang++ cmake -S . -B "$build" --log-level=WARNING -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMURML_FUZZ=ON -DMURML_TESTS=OFF >/dev/null
cmake --build "$build" -j 4 --target speak_token_fuzz speak_sentence_fuzz sound_file_fuzz \
    key_decoder_fuzz recording_reader_fuzz >"$build/fuzz-build.log" 2>&1 || {
    cat "$build/fuzz-build.log"
    exit 1
}

build=$(cd "$build" && pwd)
# The speech targets make their working directories here (the targets chdir into them, so
# every path given to a fuzzer is absolute).
work=$build/fuzz-work
rm -rf "$work"
mkdir -p "$work" "$build/findings"
trap 'rm -rf "$work"' EXIT

# Seeds: a byte of flags (bit 0 recording, bit 1 an 8088), then the text.
seed() { # target name bytes...
    mkdir -p "$build/corpus/$1"
    file=$build/corpus/$1/seed-$2
    shift 2
    printf "$@" >"$file"
}
for target in speak_token speak_sentence; do
    seed $target hello '\000hello'
    seed $target time '\001TIME'
    seed $target speed '\001sp25'
    seed $target pause '\003del5'
    seed $target file '\001edge'
    seed $target long '\000long'
done
seed speak_sentence compose '\001sp5 Go on  del10  sp7 hit sp6 the sp5 enter sp4 key'
seed speak_sentence punctuation '\000hello, there! who? snd. one empty folder'
seed key_decoder keys '\033[1;5A\033OP\033[[A\033\033[A\377\001\003x\376\000\000\344'
seed recording_reader record '\001\377\000\000\005\000\001\000\350\003\003\000abc'
seed sound_file short '\125\252\377\000'

# max_len: more than any branch of a target needs (a sound file of 2,000 bytes is refused).
max_len_of() {
    case $1 in
    speak_token) echo 80 ;;
    speak_sentence) echo 100 ;;
    sound_file) echo 2100 ;;
    key_decoder) echo 512 ;;
    recording_reader) echo 8192 ;;
    esac
}

run_target() { # target
    target=$1
    log=$build/findings/$target.log
    status=0
    TMPDIR=$work "$build/bin/${target}_fuzz" "$build/corpus/$target" \
        -max_total_time="$seconds" -max_len="$(max_len_of "$target")" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/findings/$target-" >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    [ -n "$runs" ] || runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log" | tail -n 1)
    finding=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -n 1)
    if [ "$status" -eq 0 ]; then
        printf '%-18s %10s runs  no crash\n' "$target" "${runs:-?}"
    else
        printf '%-18s %10s runs  CRASH (status %s): %s\n' "$target" "${runs:-?}" "$status" \
            "${finding:-see $log}"
        grep -m 3 -E 'ERROR|runtime error|fuzz:' "$log" | sed 's/^/    /'
    fi
}

echo "fuzzing each target for $seconds s (logs in $build/findings)"
results=$work/results
mkdir -p "$results"
# Four at once at most, and the fifth after them.
for target in speak_token speak_sentence sound_file key_decoder; do
    run_target $target >"$results/$target" &
done
wait
run_target recording_reader >"$results/recording_reader"
cat "$results/speak_token" "$results/speak_sentence" "$results/sound_file" \
    "$results/key_decoder" "$results/recording_reader"
! grep -q CRASH "$results"/*
