// The refinement of a one-bit word towards the word's short-time spectrum (see
// refinement.cpp).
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
// brings the speaker's short-time band levels nearer those of `samples`, with the
// settings passes and floor_db. Words shorter than one analysis frame
// are left as they are.
MatchResult refine_bits(std::span<const float> samples, std::vector<std::uint8_t>& bits,
                        const Settings& settings);

} // namespace quantiser
