#!/bin/sh
# Checks the C++ files' layout, then builds everything twice, plainly and with
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test in both builds: unit
# tests and the end-to-end tests of the real programs (through WAV files, a private sound
# server, a real terminal and a browser).
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh test
jobs=$(nproc)

# Every C++ file as .clang-format lays it out; clang-tidy and shellcheck clean over the whole
# tree (scripts/lint.sh: 3 minutes on 2 cores).
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
    sh scripts/lint.sh
fi

# The tests' temporary files go to a folder of the suite's own, private as a login's is (mode
# 0700, as libpam-tmpdir makes it), and whatever a test starts carries it in its environment:
# after each suite, the census finds what is still running or mounted there.
suite_tmp=$(mktemp -d "${TMPDIR:-/tmp}/murml-suite.XXXXXX")
trap 'rm -rf "$suite_tmp"' EXIT

# What the tests left behind: each process whose environment names the suite's folder, and
# each file system mounted in it; nothing for a clean suite.
left_behind() {
    for environ in /proc/[0-9]*/environ; do
        tr '\0' '\n' 2>/dev/null <"$environ" | grep -qxF "TMPDIR=$suite_tmp" || continue
        pid=${environ#/proc/}
        pid=${pid%/environ}
        echo "process $pid: $(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline")"
    done
    awk -v dir="$suite_tmp" 'index($5, dir "/") == 1 { print "mount: " $5 }' /proc/self/mountinfo
}

# Fails, ending and unmounting what it names, when the tests left anything behind (after a few
# seconds for what is on its way out).
census() {
    for _ in $(seq 50); do
        left=$(left_behind)
        [ -n "$left" ] || {
            echo "census: nothing of the tests is running or mounted"
            return 0
        }
        sleep 0.1
    done
    echo "census: the tests left these behind:" >&2
    echo "$left" >&2
    echo "$left" | sed -n 's/^process \([0-9]*\):.*/\1/p' | xargs -r kill -9 2>/dev/null
    echo "$left" | sed -n 's/^mount: //p' | sort -r | xargs -r -n 1 umount -l 2>/dev/null
    return 1
}

run_suite() {
    dir=$1
    shift
    cmake -S . -B "$dir" -DMURML_WERROR=ON "$@" >"$dir.configure.log" 2>&1 || {
        cat "$dir.configure.log"
        exit 1
    }
    cmake --build "$dir" -j "$jobs"
    status=0
    TMPDIR=$suite_tmp ctest --test-dir "$dir" --output-on-failure -j "$jobs" || status=$?
    census || status=1
    [ "$status" -eq 0 ] || exit "$status"
}

mkdir -p build-test build-sanitize
# Release: the optimiser's warnings (as errors) are seen only at its full level.
run_suite build-test -DCMAKE_BUILD_TYPE=Release
# The sound libraries keep a few allocations to the end of the process; they are not ours.
LSAN_OPTIONS=suppressions=$(pwd)/tests/lsan.supp:print_suppressions=0 \
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite build-sanitize -DCMAKE_BUILD_TYPE=Debug -DMURML_SANITIZE=address,undefined
