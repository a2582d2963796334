# The listeners of the intelligibility bench, sourced by intelligibility.sh.
#
# recognise MODEL WORDS_DIR VOCAB_DIR OUT [GRAMMAR]  - recognises each WORDS_DIR/NNN.wav (16 kHz,
#   mono) with MODEL restricted to the grammar of the words in VOCAB_DIR, one decoder run per
#   file; writes "NNN HYP" lines to OUT and prints how many were right. GRAMMAR "words" (the
#   default) hears one word a file; "sentences", any number of the words in a row.
# adapt LINES DICT AUDIO_DIR OUT_MODEL  - MAP-adapts the en-us model to the lines (line k spoken
#   in AUDIO_DIR/LLLL.wav, k from 0) and writes the adapted model to OUT_MODEL.
# make_vocabulary WORDS.csv VOICE OUT_DIR  - the grammars and dictionary of the words (the 105 of
#   the vocabulary, or another list), each pronounced as the engine says it and as the CMU
#   dictionary has it.

base_model=/usr/share/pocketsphinx/model/en-us/en-us
cmudict=/usr/share/pocketsphinx/model/en-us/cmudict-en-us.dict
bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
jobs=${MURML_BENCH_JOBS:-6}

make_vocabulary() {
    local words=$1 voice=$2 out=$3
    mkdir -p "$out"
    : >"$out/words.dict"
    tail -n +2 "$words" | while IFS=, read -r index name kind text _; do
        local token
        token=$(printf 'w%03d' "$index")
        local option=-t
        [[ $kind == phones ]] && option=-p
        local phones
        phones=$(flite -voice "$voice" -ps $option "$text" -o none | tr -s ' \n' ' ' |
            sed -e 's/\bpau\b//g' -e 's/\bax\b/ah/g' -e 's/\baxr\b/er/g' | tr a-z A-Z | xargs)
        echo "$token $phones" >>"$out/words.dict"
        # The CMU dictionary's pronunciations of a one-word text, as alternatives.
        if [[ $kind == text && $text != *" "* ]]; then
            local n=2
            grep -i -E "^${text}(\([0-9]\))? " "$cmudict" | cut -d' ' -f2- | while read -r alt; do
                [[ $alt == "$phones" ]] && continue
                echo "$token($n) $alt"
                n=$((n + 1))
            done >>"$out/words.dict"
        fi
    done
    {
        echo "#JSGF V1.0;"
        echo "grammar words;"
        echo -n "public <word> = "
        tail -n +2 "$words" | cut -d, -f1 | while read -r index; do printf 'w%03d\n' "$index"; done |
            paste -sd'|' | sed 's/|/ | /g'
        echo ";"
    } >"$out/words.jsgf"
    sentence_grammar "$out"
}

sentence_grammar() {  # VOCAB_DIR: the grammar of sentences from the grammar of single words
    sed -e 's/^public <word>/<word>/' -e 's/^grammar words;/grammar sentences;/' "$1/words.jsgf" \
        >"$1/sentences.jsgf"
    echo "public <sentence> = <word>+;" >>"$1/sentences.jsgf"
}

recognise_one() {
    local model=$1 vocabulary=$2 wav=$3 out=$4 grammar=$5
    local dir name
    dir=$(dirname "$wav")
    name=$(basename "$wav" .wav)
    echo "$name" >"$out.ctl"
    # In a sentence, any of the words may follow any other: at the decoder's own word insertion
    # penalty (0.65) it hears short words in between (70% word errors at full quality, 136%
    # in the store), from 1e-2 down to 1e-4 far fewer (34-38%, on the choosing listeners), and
    # below 1e-5 its beam loses the sentence.
    local penalty=()
    [[ $grammar == sentences ]] && penalty=(-wip 1e-4)
    pocketsphinx_batch -hmm "$model" -jsgf "$vocabulary/$grammar.jsgf" -dict "$vocabulary/words.dict" \
        -ctl "$out.ctl" -cepdir "$dir" -cepext .wav -adcin yes -samprate 16000 -hyp "$out.hyp" \
        "${penalty[@]}" >/dev/null 2>&1 || true
    local hyp
    hyp=$(sed 's/ *(.*)$//' "$out.hyp" 2>/dev/null | tr -d '\n')
    echo "$name ${hyp:-(none)}" >"$out"
    rm -f "$out.ctl" "$out.hyp"
}
export -f recognise_one

recognise() {
    local model=$1 words=$2 vocabulary=$3 out=$4 grammar=${5:-words}
    local scratch
    scratch=$(mktemp -d)
    printf '%s\0' "$words"/*.wav | xargs -0 -P "$jobs" -I{} bash -c \
        'recognise_one "$1" "$2" "$3" "$4/$(basename "$3" .wav)" "$5"' _ "$model" "$vocabulary" {} \
        "$scratch" "$grammar"
    cat "$scratch"/* | sort >"$out"
    rm -rf "$scratch"
    awk '{ if ("w" $1 == $2) right++ } END { print right + 0 }' "$out"
}

# One pass of bw over the adaptation data with model $1, statistics to $2.
collect_statistics() {
    rm -rf "$2"
    mkdir -p "$2"
    /usr/lib/sphinxtrain/bw -hmmdir "$1" -moddeffn "$work/mdef.txt" -ts2cbfn .ptm. \
        -feat 1s_c_d_dd -svspec 0-12/13-25/26-38 -cmn current -agc none -dictfn "$dict" \
        -fdictfn "$work/base/noisedict" -ctlfn "$work/fileids" -lsnfn "$work/transcription" \
        -cepdir "$work/features" -accumdir "$2" >>"$work/bw.log" 2>&1
}

# Each pass moves the means by a global MLLR transform, then MAP-adapts means, variances,
# mixture weights and transitions from the transformed model. The channel is far from the
# speech the model learnt, so one MAP pass from the start leaves most frames unaligned;
# three passes align nearly all of them.
adaptation_passes=${MURML_BENCH_PASSES:-3}

adapt() {
    local lines=$1 dict=$2 audio=$3 out=$4
    local work
    work=$(mktemp -d)
    mkdir -p "$work/base" "$work/features" "$out"
    cp "$base_model"/{feat.params,mdef,means,variances,transition_matrices,noisedict} "$work/base/"
    /usr/bin/python3 "$bench_dir/sendump_to_mixw.py" "$base_model/sendump" "$work/base/mixture_weights"
    pocketsphinx_mdef_convert -text "$base_model/mdef" "$work/mdef.txt" >/dev/null 2>&1
    local k=0
    : >"$work/fileids"
    : >"$work/transcription"
    while read -r line; do
        local id
        id=$(printf '%04d' "$k")
        echo "$id" >>"$work/fileids"
        echo "<s> $line </s> ($id)" >>"$work/transcription"
        k=$((k + 1))
    done <"$lines"
    sphinx_fe -argfile "$base_model/feat.params" -samprate 16000 -c "$work/fileids" -di "$audio" \
        -do "$work/features" -ei wav -eo mfc -mswav yes >"$work/fe.log" 2>&1
    local current=$work/base pass
    for pass in $(seq 1 "$adaptation_passes"); do
        collect_statistics "$current" "$work/accum"
        mkdir -p "$work/mllr$pass"
        cp "$current"/* "$work/mllr$pass/"
        /usr/lib/sphinxtrain/mllr_solve -meanfn "$current/means" -varfn "$current/variances" \
            -outmllrfn "$work/mllr_matrix" -accumdir "$work/accum" >>"$work/mllr.log" 2>&1
        /usr/lib/sphinxtrain/mllr_transform -inmeanfn "$current/means" \
            -outmeanfn "$work/mllr$pass/means" -mllrmat "$work/mllr_matrix" >>"$work/mllr.log" 2>&1
        collect_statistics "$work/mllr$pass" "$work/accum"
        mkdir -p "$work/map$pass"
        /usr/lib/sphinxtrain/map_adapt -moddeffn "$work/mdef.txt" -ts2cbfn .ptm. \
            -meanfn "$work/mllr$pass/means" -varfn "$work/mllr$pass/variances" \
            -mixwfn "$work/mllr$pass/mixture_weights" \
            -tmatfn "$work/mllr$pass/transition_matrices" -accumdir "$work/accum" \
            -mapmeanfn "$work/map$pass/means" -mapvarfn "$work/map$pass/variances" \
            -mapmixwfn "$work/map$pass/mixture_weights" \
            -maptmatfn "$work/map$pass/transition_matrices" >>"$work/map.log" 2>&1
        cp "$base_model"/{feat.params,mdef,noisedict} "$work/map$pass/"
        current=$work/map$pass
    done
    cp "$current"/* "$out/"
    grep overall "$work/bw.log" | tail -1 | awk '{ print "adaptation: " $3 " frames aligned" }' >&2
    rm -rf "$work"
}

# Two groups of listeners, each listener adapted on lines of its own: the reporting listeners
# (0, 1, ...: lines, lines_1, ...) give a condition's score; the choosing listeners (c0, c1,
# ...: lines_c0, ...) are the ones a store's words may be chosen by. No line of one group is a
# line of the other, so a choice made by the one is scored honestly by the other.
reporting_listeners=()
for ((l = 0; l < ${MURML_BENCH_LISTENERS:-3}; l++)); do reporting_listeners+=("$l"); done
choosing_listeners=()
for ((l = 0; l < ${MURML_BENCH_CHOOSERS:-6}; l++)); do choosing_listeners+=("c$l"); done
# shellcheck disable=SC2034 # for intelligibility.sh, which sources this file
all_listeners=("${reporting_listeners[@]}" "${choosing_listeners[@]}")

lines_of() {  # LISTENER: the stem of the listener's lines in the work directory
    case $1 in
    0) echo "$work/lines" ;;
    *) echo "$work/lines_$1" ;;
    esac
}
seed_of() {  # LISTENER: the seed its lines are drawn with
    case $1 in
    c*) echo $((2048 + ${1#c})) ;;
    *) echo $((1948 + $1)) ;;
    esac
}
check_disjoint() {  # fails if a line is shared by a reporting and a choosing listener
    local l shared
    shared=$(comm -12 \
        <(for l in "${reporting_listeners[@]}"; do cat "$(lines_of "$l").txt"; done | sort -u) \
        <(for l in "${choosing_listeners[@]}"; do cat "$(lines_of "$l").txt"; done | sort -u) |
        wc -l)
    ((shared == 0)) || { echo "$shared lines are shared by both groups of listeners" >&2; return 1; }
}
