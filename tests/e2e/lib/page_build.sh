#!/bin/sh
# Builds the page and its test driver (scripts/build-web.sh --tests) for the page's tests, one
# build at a time: the tests that run side by side share build-web, so the first to come
# builds it while the others wait, and they find it made.
set -eu
root=$(cd "$(dirname "$0")/../../.." && pwd)
mkdir -p "$root/build-web"
exec flock "$root/build-web/tests.lock" sh "$root/scripts/build-web.sh" --tests
