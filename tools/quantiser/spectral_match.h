// The refinement of a one-bit word towards the word's short-time spectrum (see
// spectral_match.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "quantiser.h"

namespace quantiser {

struct MatchResult {
    double cost_before = 0.0; // summed over frames: squared cepstral distance
    double cost_after = 0.0;
    std::size_t flips = 0;
};

// Flips bits of `bits` (one per sample of `samples`, both at speaker_rate_hz) while a flip
// brings the speaker's short-time band levels nearer those of `samples`, for at most
// settings.passes passes over the word. Bands more than `floor_db` below the word's loudest band count as
// silent. Words shorter than one analysis frame are left as they are.
struct MatchSettings {
    int passes = 8;
    double floor_db = 45.0;
    double short_frames = 0.0; // weight of the 14 ms frames beside the 27 ms ones
    double flip_cost = 0.0;    // the cost of each bit moved from the sign's
};
MatchResult refine_bits(std::span<const float> samples, std::vector<std::uint8_t>& bits,
                        const MatchSettings& settings);

} // namespace quantiser
