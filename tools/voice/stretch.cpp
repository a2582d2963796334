/*
 * Runs a whole mono word through Rubber Band's offline sequence, study then process, and collects
 * the output until none is left.
 */
#include "stretch.h"

#include <cstddef>

#include <rubberband/RubberBandStretcher.h>

namespace voice {

std::vector<float> stretch(std::span<const float> audio, double rate_hz, double ratio) {
    using RubberBand::RubberBandStretcher;
    const RubberBandStretcher::Options options =
        RubberBandStretcher::OptionProcessOffline | RubberBandStretcher::OptionEngineFiner |
        RubberBandStretcher::OptionThreadingNever | RubberBandStretcher::OptionFormantPreserved;
    RubberBandStretcher stretcher(static_cast<std::size_t>(rate_hz), 1, options, ratio, 1.0);
    stretcher.setExpectedInputDuration(audio.size());
    // The word goes in as one block, so the largest block is its full length.
    stretcher.setMaxProcessSize(audio.size());
    const float* input = audio.data();
    stretcher.study(&input, audio.size(), true);
    stretcher.process(&input, audio.size(), true);
    std::vector<float> out;
    for (;;) {
        const int available = stretcher.available();
        // Rubber Band gives -1 once all output of the final block has been taken.
        if (available <= 0) break;
        const std::size_t old = out.size();
        out.resize(old + static_cast<std::size_t>(available));
        // Taken after the resize, which may move the vector's storage.
        float* output = out.data() + old;
        stretcher.retrieve(&output, static_cast<std::size_t>(available));
    }
    return out;
}

} // namespace voice
