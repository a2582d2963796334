#!/usr/bin/python3
"""Short-time objective intelligibility (Taal et al., IEEE TASLP 19, 2011) of each condition's
words against the same words at full quality:  stoi.py REF_DIR TEST_DIR

Both directories hold NNN.wav at 16 kHz. Each test word is aligned to its reference by
cross-correlation (the playback path adds latency); the aligned words are joined and scored as
one signal, since a single short word is shorter than one 384 ms analysis segment."""
import glob
import os
import sys

import numpy
from scipy.io import wavfile
from scipy.signal import resample_poly

RATE = 10000
FRAME = 256
FFT = 512
BANDS = 15
LOWEST_HZ = 150.0
SEGMENT = 30
BETA_DB = -15.0
RANGE_DB = 40.0


def read(path):
    rate, data = wavfile.read(path)
    data = data.astype(numpy.float64)
    if data.ndim > 1:
        data = data.mean(axis=1)
    return resample_poly(data, RATE // 1000, rate // 1000)


def align(ref, test):
    n = len(ref) + len(test)
    size = 1 << (n - 1).bit_length()
    corr = numpy.fft.irfft(numpy.fft.rfft(test, size) * numpy.conj(numpy.fft.rfft(ref, size)), size)
    limit = int(0.05 * RATE)
    lags = numpy.r_[numpy.arange(0, limit), numpy.arange(size - limit, size)]
    best = lags[numpy.argmax(numpy.abs(corr[lags]))]
    lag = best if best < size // 2 else best - size
    shifted = numpy.zeros_like(ref)
    for i in range(len(ref)):
        j = i + lag
        if 0 <= j < len(test):
            shifted[i] = test[j]
    return shifted


def frames(x):
    window = numpy.hanning(FRAME + 2)[1:-1]
    count = (len(x) - FRAME) // (FRAME // 2) + 1
    return numpy.array([x[k * FRAME // 2 : k * FRAME // 2 + FRAME] * window for k in range(count)])


def band_matrix():
    freqs = numpy.linspace(0, RATE, FFT + 1)[: FFT // 2 + 1]
    centres = LOWEST_HZ * 2.0 ** (numpy.arange(BANDS) / 3.0)
    low = centres * 2.0 ** (-1.0 / 6.0)
    high = centres * 2.0 ** (1.0 / 6.0)
    matrix = numpy.zeros((BANDS, len(freqs)))
    for b in range(BANDS):
        lo = numpy.argmin(numpy.abs(freqs - low[b]))
        hi = numpy.argmin(numpy.abs(freqs - high[b]))
        matrix[b, lo:hi] = 1.0
    return matrix


def stoi(ref, test):
    ref_frames, test_frames = frames(ref), frames(test)
    energy = 20 * numpy.log10(numpy.linalg.norm(ref_frames, axis=1) + 1e-12)
    keep = energy > energy.max() - RANGE_DB
    ref_frames, test_frames = ref_frames[keep], test_frames[keep]
    matrix = band_matrix()
    ref_bands = numpy.sqrt(matrix @ (numpy.abs(numpy.fft.rfft(ref_frames, FFT)) ** 2).T)
    test_bands = numpy.sqrt(matrix @ (numpy.abs(numpy.fft.rfft(test_frames, FFT)) ** 2).T)
    clip = 10 ** (-BETA_DB / 20)
    scores = []
    for m in range(SEGMENT, ref_bands.shape[1] + 1):
        x = ref_bands[:, m - SEGMENT : m]
        y = test_bands[:, m - SEGMENT : m]
        y = y * (numpy.linalg.norm(x, axis=1, keepdims=True) / (numpy.linalg.norm(y, axis=1, keepdims=True) + 1e-12))
        y = numpy.minimum(y, x * (1 + clip))
        x = x - x.mean(axis=1, keepdims=True)
        y = y - y.mean(axis=1, keepdims=True)
        scores.append((x * y).sum(axis=1) / (numpy.linalg.norm(x, axis=1) * numpy.linalg.norm(y, axis=1) + 1e-12))
    return float(numpy.mean(scores))


def main(ref_dir, test_dir):
    refs, tests = [], []
    for path in sorted(glob.glob(os.path.join(ref_dir, "*.wav"))):
        ref = read(path)
        test = read(os.path.join(test_dir, os.path.basename(path)))
        refs.append(ref)
        tests.append(align(ref, test))
    print(f"{stoi(numpy.concatenate(refs), numpy.concatenate(tests)):.3f}")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
