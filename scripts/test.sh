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

run_suite() {
    dir=$1
    shift
    cmake -S . -B "$dir" -DMURML_WERROR=ON "$@" >"$dir.configure.log" 2>&1 || {
        cat "$dir.configure.log"
        exit 1
    }
    cmake --build "$dir" -j "$jobs"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

mkdir -p build-test build-sanitize
# Release: the optimiser's warnings (as errors) are seen only at its full level.
run_suite build-test -DCMAKE_BUILD_TYPE=Release
# The sound libraries keep a few allocations to the end of the process; they are not ours.
LSAN_OPTIONS=suppressions=$(pwd)/tests/lsan.supp:print_suppressions=0 \
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite build-sanitize -DCMAKE_BUILD_TYPE=Debug -DMURML_SANITIZE=address,undefined
