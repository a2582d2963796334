#!/bin/bash
# --help and --version (and murml's --words), as the sole argument, print to standard output
# and end with status 0 in each of the three programs; anywhere else they keep their ordinary
# meaning (a token, a file name, an unknown option). Run as: help_version.sh BUILD/bin
. "$(dirname "$0")/lib/start.sh"
set -o pipefail
root=$(cd "$here/../.." && pwd)

version=$(sed -n 's/^project(murmelin VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt")
[[ -n $version ]] || fail "no project version in CMakeLists.txt"

# program, argument, words standard output must hold
cases=(
    "murml|--help|usage: murml"
    "murml|--help|sp0 .. sp20"
    "murml|--help|del0 .. del100"
    "murml|--help|time"
    "murml|--help|man murml"
    "murml|--help|murml --words"
    "murml|--words|hello"
    "murml|--version|murml (Murmelin) $version"
    "velp|--help|usage: velp FILE"
    "velp|--help|man velp"
    "velp|--version|velp (Murmelin) $version"
    "murml-pack|--help|usage: murml-pack"
    "murml-pack|--help|man murml-pack"
    "murml-pack|--version|murml-pack (Murmelin) $version"
)
for c in "${cases[@]}"; do
    IFS='|' read -r program arg words <<<"$c"
    status=0
    MURML_AUDIO=wav:out.wav "$bin/$program" "$arg" >out.txt 2>err.txt || status=$?
    ((status == 0)) || fail "$program $arg: status $status"
    grep -qF -- "$words" out.txt || fail "$program $arg: no '$words' in: $(cat out.txt)"
    [[ ! -s err.txt ]] || fail "$program $arg wrote to standard error: $(cat err.txt)"
    [[ ! -e out.wav ]] || fail "$program $arg made a sound"
done

# murml --words: the recorded words in the store's order, one a line, and nothing else.
[[ $("$bin/murml" --words) == "$(awk -F, 'NR > 1 { print $2 }' "$root/data/word_offsets.csv")" ]] ||
    fail "murml --words did not list the store's 105 words in order"

# A full standard output is an error, not a silent success.
if [[ -e /dev/full ]]; then
    for program in murml velp murml-pack; do
        "$bin/$program" --help >/dev/full 2>/dev/null && fail "$program --help >/dev/full ended with 0"
    done
    "$bin/murml" --words >/dev/full 2>/dev/null && fail "murml --words >/dev/full ended with 0"
fi

# Not the sole argument: murml speaks it as a token (a sound file that is missing: "oops").
MURML_AUDIO=wav:two.wav "$bin/murml" --help --version >out.txt
[[ ! -s out.txt ]] || fail "murml --help --version printed: $(cat out.txt)"
MURML_AUDIO=wav:oops_twice.wav "$bin/murml" oops oops
cmp -s two.wav oops_twice.wav ||
    fail "murml --help --version did not say oops twice"
MURML_AUDIO=wav:words_hello.wav "$bin/murml" --words hello >out.txt
[[ ! -s out.txt ]] || fail "murml --words hello printed: $(cat out.txt)"
MURML_AUDIO=wav:oops_hello.wav "$bin/murml" oops hello
cmp -s words_hello.wav oops_hello.wav || fail "murml --words hello did not say oops, hello"

# A sound file named --help plays as ./--help.
head -c 400 /dev/urandom >./--help
MURML_AUDIO=wav:file.wav "$bin/murml" ./--help
MURML_AUDIO=wav:oops_only.wav "$bin/murml" oops
cmp -s file.wav oops_only.wav && fail "./--help was not played as a sound file"
(($(soxi -s file.wav) > 400 * 8 * 48000 / 9322)) || fail "./--help was cut short"

# velp: a file of that name is played as ./--help (here a damaged recording: status 1).
status=0
MURML_AUDIO=none "$bin/velp" ./--help 2>err.txt || status=$?
((status == 1)) && grep -q -- "--help" err.txt || fail "velp ./--help: status $status, $(cat err.txt)"
status=0
MURML_AUDIO=none "$bin/velp" --help ./--help >out.txt 2>err.txt || status=$?
((status == 1)) && [[ ! -s out.txt ]] || fail "velp --help FILE printed the usage (status $status)"

# murml-pack: --help among other arguments is an unknown option.
status=0
"$bin/murml-pack" --help a b >out.txt 2>err.txt || status=$?
((status == 2)) && [[ ! -s out.txt ]] && grep -q "unknown option --help" err.txt ||
    fail "murml-pack --help a b: status $status, $(cat err.txt)"
echo "help and version: ok"
