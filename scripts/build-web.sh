#!/bin/sh
# Builds the page into build-web/site, a folder of static files, installing missing packages
# first. Any static server serves it: python3 -m http.server -d build-web/site 8000
#   scripts/build-web.sh [--tests]   --tests: also puppeteer-core, which drives chromium in
#                                    the page's tests, and axe-core (into build-web/node_modules)
set -eu
cd "$(dirname "$0")/.."
what=web
[ "${1:-}" = --tests ] && what=web-test
sh scripts/install-deps.sh "$what"
dir=build-web
mkdir -p "$dir"
# Emscripten's optimising link runs node scripts that load Debian's own node modules.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B "$dir" --log-level=WARNING -DCMAKE_BUILD_TYPE=Release >"$dir/configure.log" 2>&1 || {
    cat "$dir/configure.log"
    exit 1
}
cmake --build "$dir" -j "$(nproc)" >"$dir/build.log" 2>&1 || {
    cat "$dir/build.log"
    exit 1
}
if [ "$what" = web-test ] && ! cmp -s web/tests/package.json "$dir/package.json"; then
    cp web/tests/package.json "$dir/package.json"
    (cd "$dir" && npm install --no-audit --no-fund --loglevel=error >npm.log 2>&1) || {
        rm -f "$dir/package.json"
        cat "$dir/npm.log"
        exit 1
    }
fi
