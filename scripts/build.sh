#!/bin/sh
# Builds murml, velp and murml-pack into build/bin, installing missing packages first.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh build
mkdir -p build
cmake -S . -B build --log-level=WARNING -DCMAKE_BUILD_TYPE=Release -DMURML_TESTS=OFF
cmake --build build -j "$(nproc)" >build/build.log 2>&1 || {
    cat build/build.log
    exit 1
}
