#!/bin/sh
# The checkers over the whole tree, each clean or the script fails: clang-tidy (as
# .clang-tidy says) over every C++ file, and shellcheck over every shell script.
#   scripts/lint.sh [BUILD_DIR]      (default build-tidy: configured here, nothing is built)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build-tidy}
jobs=$(nproc)

# clang-tidy reads the compile commands of a clang configuration, so that it sees the flags
# that clang itself would get; with the fuzz targets and the voice builder, it holds every
# file that the desktop builds.
mkdir -p "$build"
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DMURML_FUZZ=ON \
    -DMURML_VOICE_BUILDER=ON >"$build/configure.log" 2>&1 || {
    cat "$build/configure.log"
    exit 1
}
# The page's back ends (host/browser/, its power-on, web/) compile only with emscripten's
# headers; the benchmark's floor program is built by itself, from its one file and murml's
# steps.
if ! git ls-files -z '*.cpp' ':!:platform/host/browser/' ':!:platform/power/browser_power.cpp' \
    ':!:web/' ':!:bench/' |
    xargs -0 -n 1 -P "$jobs" clang-tidy -p "$build" --quiet >"$build/tidy.log" 2>&1 ||
    ! clang-tidy --quiet bench/floor.cpp -- -std=c++20 -Iplatform/chips -Iplatform/units \
        -Iplatform/host/sound >>"$build/tidy.log" 2>&1; then
    grep -v '^[0-9]* warnings\? generated\.$' "$build/tidy.log" >&2
    echo "clang-tidy: findings above" >&2
    exit 1
fi

# Scripts with a #! line are checked in the shell it names; the rest (the end-to-end tests,
# which ctest runs with bash, and the files they source) as bash. Warnings and errors: the
# notes below them (word splitting in the tests' tables, `a && b || fail`) are kept as they are.
with_line=""
without_line=""
for script in $(git ls-files '*.sh' .ci/run); do
    if head -n 1 "$script" | grep -q '^#!'; then
        with_line="$with_line $script"
    else
        without_line="$without_line $script"
    fi
done
# shellcheck disable=SC2086 # the lists are of names without spaces, one a word
shellcheck -S warning $with_line && shellcheck -S warning -s bash $without_line
