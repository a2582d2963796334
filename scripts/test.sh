#!/bin/sh
# Checks the C++ files' layout and runs the checkers, then builds everything twice, plainly
# with g++ and with AddressSanitizer and UndefinedBehaviorSanitizer with clang (so that both
# compilers' warnings fail the build), and runs every test in both builds: unit tests and the
# end-to-end tests of the real programs (through WAV files, a private sound server, a real
# terminal and a browser), side by side. Each stage says how long it took.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh test
jobs=$(nproc)
# The end-to-end tests mostly wait on real time (sound played, a terminal or a browser
# answering): four of them a core keep the cores busy.
test_jobs=$((jobs * 4))

stage_start=$(date +%s)
stage_done() {
    now=$(date +%s)
    echo "test.sh: $1: $((now - stage_start)) s"
    stage_start=$now
}

# Every C++ file as .clang-format lays it out; clang-tidy and shellcheck clean over the whole
# tree (scripts/lint.sh).
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
    sh scripts/lint.sh
    stage_done "layout and checkers"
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

# build_suite DIR NAME CMAKE_ARGS...: configures and builds DIR.
build_suite() {
    dir=$1 name=$2
    shift 2
    cmake -S . -B "$dir" -DMURML_WERROR=ON "$@" >"$dir.configure.log" 2>&1 || {
        cat "$dir.configure.log"
        exit 1
    }
    cmake --build "$dir" -j "$jobs"
    stage_done "$name build"
}

# run_suite DIR NAME: runs DIR's tests, then the census.
run_suite() {
    dir=$1 name=$2
    status=0
    TMPDIR=$suite_tmp ctest --test-dir "$dir" --output-on-failure -j "$test_jobs" || status=$?
    census || status=1
    stage_done "$name tests"
    [ "$status" -eq 0 ] || exit "$status"
}

mkdir -p build-test build-sanitize
# Release: the optimiser's warnings (as errors) are seen only at its full level.
build_suite build-test Release -DCMAKE_BUILD_TYPE=Release
# The page, which the page's tests in both suites open (they would build it themselves).
sh tests/e2e/lib/page_build.sh
stage_done "page build"
run_suite build-test Release
# The sanitized build with clang: its warnings, as errors, are the other compiler's view.
build_suite build-sanitize sanitized -DCMAKE_BUILD_TYPE=Debug -DMURML_SANITIZE=address,undefined \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
# The sound libraries keep a few allocations to the end of the process; they are not ours.
LSAN_OPTIONS=suppressions=$(pwd)/tests/lsan.supp:print_suppressions=0 \
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite build-sanitize sanitized
