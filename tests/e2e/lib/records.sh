# Building recording files by hand: little-endian words and the vocabulary's sound records.
# Needs data_dir (the folder of the store) and lib/wav.sh.
# shellcheck disable=SC2154 # data_dir is the test's

word16() { printf "\\$(printf %03o $(($1 & 255)))\\$(printf %03o $((($1 >> 8) & 255)))"; }
speed_record() { word16 0; word16 "$1"; }
pause_record() { word16 1; word16 "$1"; }
sound_record() {
    local start bytes
    start=$(awk -F, -v name="$1" 'NR > 1 && $2 == name { print $3 }' "$data_dir/word_offsets.csv")
    bytes=$(word_bytes "$1")
    word16 "$bytes"
    dd if="$data_dir/sample_store.bin" bs=1 skip="$start" count="$bytes" status=none
}
