# The recipe of the recorded vocabulary, shared by build_store.sh and the intelligibility bench.
# The engine, the rate and the quantiser settings are the ones the bench measured best (see
# data/README.md).
# shellcheck disable=SC2034 # the settings are for the scripts that source this file
engine=rms  # one of flite's voices, or espeak-ng
rate=0.92   # flite's duration_stretch; for espeak-ng, words a minute
# The word list the store is built from: each word's text or phones, and where it has its own,
# its voice, pace, bytes and quantiser options (see murml-voice).
word_list=renderings.csv
# Options to murml-voice on top of murml_quantiser's defaults. None: the vocabulary is made
# with the defaults, which murml-pack uses too, so that users' sounds match the words.
quantiser_args=()
# Options to murml-voice that shape the store but not the quantiser (how the bytes are shared,
# where a word rests).
builder_args=()
