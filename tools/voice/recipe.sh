# The recipe of the recorded vocabulary, shared by build_store.sh and the intelligibility bench.
# The quantiser settings are the ones the bench measured best (see data/README.md).
voice=rms
duration_stretch=0.92
quantiser_args=(--method emphasis_sign --high-pass 1000 --low-pass 3500 --tilt 0 --hysteresis 0.01)
