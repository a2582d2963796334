#!/bin/bash
# The recorded vocabulary and the word list it is built from agree: the list holds the 105
# words of the vocabulary in order, each word's bytes are its length in the store, and the
# store's checksum is the one its record gives (the quantiser's tests read the words' options).
# A store left stale after the list changed fails here. Run as: voice_recipe.sh BUILD/bin (it
# runs none of the programs)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }

source "$root/tools/voice/recipe.sh"
list=$root/tools/voice/$word_list
offsets=$root/data/word_offsets.csv
[[ $(head -1 "$list") == index,name,kind,text* ]] || fail "$word_list has no header"
(($(tail -n +2 "$list" | wc -l) == 105)) || fail "$word_list does not hold 105 words"
diff <(tail -n +2 "$root/tools/voice/words.csv" | cut -d, -f1,2) \
    <(tail -n +2 "$list" | cut -d, -f1,2) >/dev/null || fail "$word_list is not the vocabulary in order"

checked=0
while IFS=, read -r index name _kind _text _voice _pace bytes _options; do
    stored=$(awk -F, -v i="$index" 'NR > 1 && $1 == i { print $4 - $3 + 1 }' "$offsets")
    if [[ -n $bytes ]]; then
        [[ $bytes == "$stored" ]] || fail "$name: the list gives $bytes bytes, the store holds $stored"
        checked=$((checked + 1))
    fi
done < <(tail -n +2 "$list")
echo "bytes of $checked words checked against the store"

recorded=$(awk '/^sample_store.bin sha256:/ { print $3 }' "$root/data/voice.txt")
actual=$(sha256sum "$root/data/sample_store.bin" | cut -d' ' -f1)
[[ $recorded == "$actual" ]] || fail "voice.txt records $recorded, the store is $actual"
echo "PASS"
