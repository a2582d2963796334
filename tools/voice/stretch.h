// The time stretch of the recorded vocabulary: each word stretched (or squeezed) to its length
// in the store, its pitch and formants kept. Only the voice builder and its tests need it (and
// Rubber Band with it): a word a user makes keeps its own length.
#pragma once

#include <span>
#include <vector>

namespace voice {

// `audio` at `rate_hz` made `ratio` times as long (voice::Stretcher), by Rubber Band's finer
// engine, offline and on one thread, so that the same word gives the same samples every time.
std::vector<float> stretch(std::span<const float> audio, double rate_hz, double ratio);

} // namespace voice
