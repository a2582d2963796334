#!/bin/bash
# The bash completion that the build makes and the package installs: murml completes its
# tokens and file names, velp file names. Run as: completion.sh BUILD/bin
. "$(dirname "$0")/lib/start.sh"
set -o pipefail
script=$bin/../completion/murml
[[ -f $script ]] || fail "no completion script at $script"

# shellcheck disable=SC1090
. "$script"
[[ $(complete -p murml) == "complete -F _murml murml" ]] || fail "murml: $(complete -p murml)"
[[ $(complete -p velp) == "complete -F _murml_velp velp" ]] || fail "velp: $(complete -p velp)"

mkdir -p sounds "with space"
: >hello.snd
: >sp1.raw
: >"with space/bell"
: >./test

# What the completion offers for the command line COMMAND WORD... (the last word is the one
# being completed), one candidate a line, sorted.
candidates() {
    local function=_murml
    [[ $1 == velp ]] && function=_murml_velp
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    "$function" 2>/dev/null
    printf '%s\n' "${COMPREPLY[@]}" | sort
}

# command line, the candidates expected (separated by commas)
cases=(
    "murml hel|hello,hello.snd,help"
    "murml hello ti|time,tin"
    "murml sp1|sp1,sp1.raw,sp10,sp11,sp12,sp13,sp14,sp15,sp16,sp17,sp18,sp19"
    "murml del10|del10,del100"
    "murml sp2|sp2,sp20"
    "murml 10|10,100,1000"
    "murml --h|--help"
    "murml hello --h|"
    "murml sou|sounds"
    "murml with|with,with space"
    "velp te|test"
    "velp hel|hello.snd"
    "velp --v|--version"
)
for c in "${cases[@]}"; do
    IFS='|' read -r line expected <<<"$c"
    # shellcheck disable=SC2086
    got=$(candidates $line | paste -sd,)
    [[ $got == "$(tr ',' '\n' <<<"$expected" | sort | paste -sd,)" ]] ||
        fail "$line: offered '$got', not '$expected'"
done

# Every word of the vocabulary, and nothing else besides the commands and the files here.
words=$(awk -F, 'NR > 1 { print $2 }' "$here/../../data/word_offsets.csv")
[[ $(wc -l <<<"$words") == 105 ]] || fail "the offset table has not 105 words"
offered=$(candidates murml "")
for w in $words time sp0 sp7 sp20 del0 del55 del100; do
    grep -qxF -- "$w" <<<"$offered" || fail "murml offers no '$w'"
done
files=$(compgen -f | wc -l)
(($(wc -l <<<"$offered") == 105 + 1 + 21 + 101 + 2 + files)) ||
    fail "murml offers $(wc -l <<<"$offered") candidates, not the words, time, sp, del, options and $files files"
grep -qx 'sp21\|del101' <<<"$offered" && fail "murml offers a command out of range"
echo "completion: ok"
