# zsh's own completion of a command line, as Tab gives it at an interactive zsh:
#   zsh -f complete.zsh FOLDER OUT LINE
# types LINE at a zsh (in a pseudo-terminal) whose fpath starts with FOLDER, presses Tab and
# writes every match that the completion functions add to OUT, one a line, then <end>.
# Fails when zsh has not completed within 10 s.
zmodload zsh/zpty || exit 1
dir=$1 out=$2 line=$3
: >$out
zpty z zsh -f -i
zpty -w z "PS1='> '; fpath=($dir \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -w z "compadd() { local -a hits; builtin compadd -O hits \"\$@\"; print -rl -- \$hits >>$out; builtin compadd \"\$@\"; }"
zpty -w z "_done() { print -r -- '<end>' >>$out; }"
zpty -w z "_capture() { comppostfuncs=(_done); _main_complete; }"
zpty -w z "zle -C capture complete-word _capture; bindkey '^I' capture"
zpty -w -n z "$line"$'\t'
for _ in {1..100}; do
    grep -qx '<end>' $out && break
    sleep 0.1
done
zpty -d z
grep -qx '<end>' $out
