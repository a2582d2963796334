# The recipe of the recorded vocabulary, shared by build_store.sh and the intelligibility bench.
# The engine, the rate and the quantiser settings are the ones the bench measured best (see
# data/README.md).
engine=rms  # one of flite's voices, or espeak-ng
rate=0.92   # flite's duration_stretch; for espeak-ng, words a minute
quantiser_args=(--method emphasis_sign --high-pass 1000 --low-pass 3000 --tilt 0 --hysteresis 0.01)
