#!/bin/bash
# The completions that the build makes and the package installs, each run by its own shell
# (bash, zsh in a pseudo-terminal, fish): murml completes its tokens and file names, velp
# file names, murml-pack its options and file names. Run as: completion.sh BUILD/bin
. "$(dirname "$0")/lib/start.sh"
set -o pipefail
completions=$bin/../completion
for script in murml.bash _murml murml.fish velp.fish murml-pack.fish; do
    [[ -f $completions/$script ]] || fail "no completion script $script in $completions"
done

# shellcheck disable=SC1091 # made by the build
. "$completions/murml.bash"
[[ $(complete -p murml) == "complete -F _murml murml" ]] || fail "murml: $(complete -p murml)"
[[ $(complete -p velp) == "complete -F _murml_velp velp" ]] || fail "velp: $(complete -p velp)"
[[ $(complete -p murml-pack) == "complete -F _murml_pack murml-pack" ]] ||
    fail "murml-pack: $(complete -p murml-pack)"

mkdir -p sounds "with space"
: >hello.snd
: >sp1.raw
: >"with space/bell"
: >./test

# What SHELL's completion offers for the command line COMMAND WORD... (the last word is the
# one being completed), one candidate a line, sorted: folders without their slash, names
# without the shell's quoting.
candidates() {
    local shell=$1
    shift
    case $shell in
    bash)
        local function=_murml
        [[ $1 == velp ]] && function=_murml_velp
        [[ $1 == murml-pack ]] && function=_murml_pack
        COMP_WORDS=("$@")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMPREPLY=()
        "$function" 2>/dev/null
        printf '%s\n' "${COMPREPLY[@]}"
        ;;
    zsh)
        zsh -f "$here/lib/complete.zsh" "$completions" zsh.out "$*" || fail "zsh did not complete '$*'"
        grep -vx '<end>' zsh.out || true # none at all is a candidate list too
        ;;
    fish)
        fish --no-config -c "source $completions/murml.fish; source $completions/velp.fish
            source $completions/murml-pack.fish; complete -C '$*'" | cut -f1
        ;;
    esac | sed 's|\\||g; s|/$||; /^$/d' | sort -u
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
    "murml --w|--words"
    "murml hello --h|"
    "murml sou|sounds"
    "murml with|with,with space"
    "velp te|test"
    "velp hel|hello.snd"
    "velp --v|--version"
    "velp --w|"
    "murml-pack --s|--say"
    "murml-pack --t|--trim"
    "murml-pack --h|--help,--high-pass,--hysteresis"
    "murml-pack --trim --h|--high-pass,--hysteresis"
    "murml-pack --say hel|"
    "murml-pack --passes 1|"
    "murml-pack --trim hel|hello.snd"
    "murml-pack --say hello hel|hello.snd"
)
# Every word of the vocabulary, and nothing else besides the commands and the files here.
words=$(awk -F, 'NR > 1 { print $2 }' "$here/../../data/word_offsets.csv")
[[ $(wc -l <<<"$words") == 105 ]] || fail "the offset table has not 105 words"
files=$(compgen -f | grep -vc '^zsh.out$')
for shell in bash zsh fish; do
    for c in "${cases[@]}"; do
        IFS='|' read -r line expected <<<"$c"
        # shellcheck disable=SC2086 # the words of the line
        got=$(candidates "$shell" $line | paste -sd,)
        [[ $got == "$(tr ',' '\n' <<<"$expected" | sort | paste -sd,)" ]] ||
            fail "$shell: $line: offered '$got', not '$expected'"
    done

    offered=$(candidates "$shell" murml "" | sed '/^zsh.out$/d')
    for w in $words time sp0 sp7 sp20 del0 del55 del100; do
        grep -qxF -- "$w" <<<"$offered" || fail "$shell: murml offers no '$w'"
    done
    # fish offers options only for a word that begins with a dash.
    options=3
    [[ $shell == fish ]] && options=0
    (($(wc -l <<<"$offered") == 105 + 1 + 21 + 101 + options + files)) ||
        fail "$shell: murml offers $(wc -l <<<"$offered") candidates, not the words, time, sp, del, options and $files files"
    grep -qx 'sp21\|del101' <<<"$offered" && fail "$shell: murml offers a command out of range"
done
echo "completion: ok"
