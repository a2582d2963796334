// murml-voice: builds the recorded vocabulary, one word at a time.
//
//   murml-voice [options] WORDS.csv RECORDINGS_DIR OUT_DIR
//
// WORDS.csv lists index,name,kind,text for the 105 words, and may go on with voice,pace,bytes,
// options: kind is "text" or "phones" (flite's phones for TEXT), the voice one of flite's or
// another engine's (say.sh's names), the pace its duration stretch; bytes, if given, is the
// word's length in the store, and options are quantiser options for this word alone ("--dip-db
// 6"): the sound options murml-pack takes too, and the word options for the stages only some
// words turn on, on top of the command line's. A word without a voice or pace of its own is
// said in --voice at --pace (the vocabulary's, unless given). A word in one of flite's voices
// is said by libflite here, as murml-pack --say says a user's word; a word in another engine's
// voice is read from RECORDINGS_DIR/NNN.wav (synthesise.sh makes them; any rate libsndfile
// reads). Each word is trimmed of its leading and trailing silence, stretched in time (pitch
// kept) to the byte length the vocabulary's layout gives it, resampled to the speaker rate,
// quantised to one bit and packed (tools/voice/say.h: the steps --say takes). OUT_DIR receives
// sample_store.bin and word_offsets.csv; with --fitted DIR each fitted word is also written as
// a float WAV at the speaker rate (the full-quality reference of the bench).
//
// The same inputs give the same bytes: every step is single-threaded and free of randomness.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sndfile.h>

#include "quantiser.h"
#include "say.h"
#include "stretch.h"
#include "vocabulary_layout.h"

namespace {

struct Word {
    int index = 0;
    std::string name;
    voice::Recording recording; // trimmed, at the rate it was said at
    // The trimmed length in store bytes, before any stretching; kept as a fraction so that
    // rounding happens once, in share_bytes().
    double natural_bytes = 0.0;
    std::string voice, pace; // as the list gives them, for the report
    int given_bytes = 0;     // 0: the builder shares the run's bytes
    std::vector<std::string> options;
    int bytes = 0;
};

struct Options {
    quantiser::Settings settings = quantiser::default_settings();
    std::string voice = voice::vocabulary_voice; // for the words without a voice of their own
    double pace = voice::vocabulary_pace;
    std::string fitted_dir;
};

// Averages the channels, so a stereo file with the same sound on both sides keeps its level
// instead of doubling it.
std::vector<float> read_mono(const std::string& path, double& rate_hz) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
        throw std::runtime_error("cannot read " + path + ": " + sf_strerror(nullptr));
    std::vector<float> frames(static_cast<std::size_t>(info.frames * info.channels));
    const sf_count_t got = sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    // Sized by the frames really read, not by the header's count, so a file that ends early gives
    // a shorter word and not a tail of zeros.
    std::vector<float> mono(static_cast<std::size_t>(got), 0.0f);
    for (std::size_t i = 0; i < mono.size(); ++i) {
        float sum = 0.0f;
        for (int c = 0; c < info.channels; ++c)
            sum +=
                frames[i * static_cast<std::size_t>(info.channels) + static_cast<std::size_t>(c)];
        mono[i] = sum / static_cast<float>(info.channels);
    }
    rate_hz = info.samplerate;
    return mono;
}

// The samples are stored as floats, so the reference is neither rounded nor clipped to an integer
// range.
void write_float_wav(const std::string& path, const std::vector<float>& samples, int rate_hz) {
    SF_INFO info{};
    info.samplerate = rate_hz;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) throw std::runtime_error("cannot write " + path);
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
}

// Shares `total` bytes among words[first..last] in proportion to their natural lengths, each
// strictly between the shortest and the longest word's length, a word with bytes of its own
// exactly those, rounding by largest remainder.
void share_bytes(std::vector<Word>& words, int first, int last, int total) {
    std::vector<double> want(static_cast<std::size_t>(last - first + 1));
    std::vector<bool> clamped(want.size(), false);
    for (std::size_t k = 0; k < want.size(); ++k) {
        const Word& word = words[static_cast<std::size_t>(first) + k];
        // A given length counts as clamped from the start, so the passes below take it off the
        // total and do not scale it.
        if (word.given_bytes > 0) {
            want[k] = word.given_bytes;
            clamped[k] = true;
        }
    }
    // Clamping a word changes what is left for the others, so the scale is worked out again until
    // no word goes out of range. A clamped word is not released, so each pass that goes on has
    // fixed at least one more word, and 200 passes are more than the 105 words can need.
    for (int pass = 0; pass < 200; ++pass) {
        double free_natural = 0.0, fixed_sum = 0.0;
        for (std::size_t k = 0; k < want.size(); ++k) {
            if (clamped[k])
                fixed_sum += want[k];
            else
                free_natural += words[static_cast<std::size_t>(first) + k].natural_bytes;
        }
        // With no free word left there is nothing to scale, and the division below would be by
        // zero.
        if (free_natural == 0.0) break;
        // For example, 1,080 bytes with one word fixed at 200 and two free ones of natural length
        // 300 and 500: the scale is 880 / 800 = 1.1, and they want 330 and 550.
        const double scale = (total - fixed_sum) / free_natural;
        bool changed = false;
        for (std::size_t k = 0; k < want.size(); ++k) {
            if (clamped[k]) continue;
            const double natural = words[static_cast<std::size_t>(first) + k].natural_bytes;
            want[k] = natural * scale;
            const double low = shortest_word_bytes + 1.0;
            if (want[k] < low || want[k] > longest_word_bytes - 1) {
                want[k] = std::clamp(want[k], low, longest_word_bytes - 1.0);
                clamped[k] = true;
                changed = true;
            }
        }
        if (!changed) break;
    }
    int sum = 0;
    std::vector<std::pair<double, std::size_t>> remainders;
    for (std::size_t k = 0; k < want.size(); ++k) {
        // Rounding down first keeps the sum from passing the total through rounding alone. Wants
        // of 10.7, 10.2 and 10.1 for a total of 31 become 10 each, and the byte left over goes to
        // the first, whose remainder is the largest.
        const int whole = static_cast<int>(std::floor(want[k]));
        words[static_cast<std::size_t>(first) + k].bytes = whole;
        sum += whole;
        remainders.emplace_back(want[k] - whole, k);
    }
    // Stable, so that words with equal remainders stay in list order and the bytes fall to the
    // same words with any standard library.
    std::stable_sort(remainders.begin(), remainders.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // Hands out one byte at a time in order of remainder, starting again from the top if more
    // bytes are left than there are words.
    for (std::size_t r = 0; sum < total; ++r, ++sum)
        ++words[static_cast<std::size_t>(first) + remainders[r % remainders.size()].second].bytes;
    // The loop above only adds, so a sum still different is too large: the given lengths and the
    // lower limit ask for more than the gap holds.
    if (sum != total) throw std::runtime_error("the words do not fit the layout");
}

// Walks the fixed words and shares each gap before them among the words between. next_free is the
// first word without a length, next_start the store byte where it begins. If the first fixed word
// were index 5 at byte 1,000, words 0 to 4 would share 1,000 bytes. The table must ascend and end
// with the last word, since words after the last fixed one get no length here.
void fit_layout(std::vector<Word>& words) {
    int next_free = 0, next_start = 0;
    for (const FixedWord& fixed : fixed_words) {
        if (fixed.index > next_free)
            share_bytes(words, next_free, fixed.index - 1, fixed.start - next_start);
        Word& word = words[static_cast<std::size_t>(fixed.index)];
        // Catches a list whose words have shifted against the layout, which would otherwise put
        // the wrong word at a fixed place.
        if (word.name != fixed.name)
            throw std::runtime_error("the layout fixes " + std::string(fixed.name) + " at " +
                                     std::to_string(fixed.index) + ", the word list has " +
                                     word.name);
        // The end is the last byte of the word, not the one after it: 100 to 299 is 200 bytes.
        word.bytes = fixed.end - fixed.start + 1;
        if (word.given_bytes > 0 && word.given_bytes != word.bytes)
            throw std::runtime_error("the layout fixes " + word.name + " at " +
                                     std::to_string(word.bytes) + " bytes");
        next_free = fixed.index + 1;
        next_start = fixed.end + 1;
    }
}

std::vector<Word> read_words(const std::string& list_path, const std::string& dir,
                             const Options& options) {
    std::ifstream list(list_path);
    if (!list) throw std::runtime_error("cannot read " + list_path);
    std::string line;
    std::getline(list, line); // header
    std::vector<Word> words;
    while (std::getline(list, line)) {
        if (line.empty()) continue;
        std::istringstream fields(line);
        Word word;
        std::string index;
        std::string kind, text, bytes, options_text;
        std::getline(fields, index, ',');
        std::getline(fields, word.name, ',');
        std::getline(fields, kind, ',');
        std::getline(fields, text, ',');
        std::getline(fields, word.voice, ',');
        std::getline(fields, word.pace, ',');
        std::getline(fields, bytes, ',');
        std::getline(fields, options_text, ',');
        word.index = std::stoi(index);
        if (!bytes.empty()) word.given_bytes = std::stoi(bytes);
        std::istringstream option_words(options_text);
        for (std::string option; option_words >> option;) word.options.push_back(option);
        if (word.options.size() % 2 != 0)
            throw std::runtime_error("the options of " + word.name + " need a value each");
        if (word.index != static_cast<int>(words.size()))
            throw std::runtime_error("the word list is out of order at " + line);
        const voice::Rendering rendering{text, kind == "phones",
                                         word.voice.empty() ? options.voice : word.voice,
                                         word.pace.empty() ? options.pace : std::stod(word.pace)};
        if (kind != "text" && kind != "phones")
            throw std::runtime_error("the word list says " + word.name + " as " + kind +
                                     ", neither text nor phones");
        if (voice::flite_has(rendering.voice)) {
            word.recording = voice::record(rendering);
        } else {
            char file_name[16];
            std::snprintf(file_name, sizeof file_name, "%03d.wav", word.index);
            voice::Recording raw;
            raw.samples = read_mono(dir + "/" + file_name, raw.rate_hz);
            word.recording = voice::trim_silence(raw);
        }
        word.natural_bytes = word.recording.seconds() * quantiser::speaker_rate_hz / 8.0;
        words.push_back(std::move(word));
    }
    if (words.size() != static_cast<std::size_t>(recorded_words))
        throw std::runtime_error("the word list needs " + std::to_string(recorded_words) +
                                 " words");
    return words;
}

// Sets the quantiser option `name`, a sound or a word option, from `value`; false for a name
// that is neither.
bool apply_quantiser_option(const std::string& name, const std::string& value,
                            quantiser::Settings& settings) {
    return quantiser::apply_option(quantiser::sound_options(), name, value, settings) ||
           quantiser::apply_option(quantiser::word_options(), name, value, settings);
}

int usage() {
    std::cerr << "usage: murml-voice [QUANTISER-OPTION VALUE]... [--voice NAME] [--pace STRETCH]"
                 "\n  [--fitted DIR] WORDS.csv RECORDINGS_DIR OUT_DIR\nThe quantiser's options:\n"
              << quantiser::option_help(quantiser::sound_options())
              << "and the stages some words turn on (0: off):\n"
              << quantiser::option_help(quantiser::word_options());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    std::vector<std::string> positional;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            auto value = [&]() -> std::string {
                if (i + 1 >= argc) throw std::runtime_error(arg + " needs a value");
                return argv[++i];
            };
            if (arg == "--fitted")
                options.fitted_dir = value();
            else if (arg == "--voice")
                options.voice = value();
            else if (arg == "--pace")
                options.pace = std::stod(value());
            else if (arg.starts_with("--") && i + 1 < argc &&
                     apply_quantiser_option(arg, argv[i + 1], options.settings))
                ++i;
            else if (arg.starts_with("--"))
                return usage();
            else
                positional.push_back(arg);
        }
        if (positional.size() != 3) return usage();

        std::vector<Word> words = read_words(positional[0], positional[1], options);
        fit_layout(words);
        std::vector<std::uint8_t> store;
        std::ostringstream offsets;
        offsets << "index,name,start,end\n";
        double natural_total = 0.0, worst_ratio = 1.0;
        for (const Word& word : words) {
            quantiser::Settings settings = options.settings;
            for (std::size_t k = 0; k < word.options.size(); k += 2)
                if (!apply_quantiser_option(word.options[k], word.options[k + 1], settings))
                    throw std::runtime_error("the options of " + word.name + " are not " +
                                             "quantiser options: " + word.options[k]);
            voice::Fit fit;
            fit.samples = static_cast<std::size_t>(word.bytes) * 8;
            fit.stretch = voice::stretch;
            std::vector<float> fitted;
            const std::vector<std::uint8_t> bytes =
                voice::pack(word.recording, settings, fit, &fitted);
            if (!options.fitted_dir.empty()) {
                char file_name[16];
                std::snprintf(file_name, sizeof file_name, "%03d.wav", word.index);
                write_float_wav(options.fitted_dir + "/" + file_name, fitted,
                                static_cast<int>(std::lround(quantiser::speaker_rate_hz)));
            }
            offsets << word.index << ',' << word.name << ',' << store.size() << ','
                    << store.size() + bytes.size() - 1 << '\n';
            store.insert(store.end(), bytes.begin(), bytes.end());
            natural_total += word.natural_bytes;
            const double ratio = word.bytes / word.natural_bytes;
            if (std::fabs(std::log(ratio)) > std::fabs(std::log(worst_ratio))) worst_ratio = ratio;
        }
        if (store.size() != static_cast<std::size_t>(sample_store_bytes))
            throw std::runtime_error("the store came out the wrong size");
        std::ofstream(positional[2] + "/sample_store.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(store.data()),
                   static_cast<std::streamsize>(store.size()));
        std::ofstream(positional[2] + "/word_offsets.csv") << offsets.str();
        std::cout << "quantiser: " << quantiser::describe(options.settings) << "\n";
        std::cout << "natural length " << std::lround(natural_total) << " bytes, store "
                  << store.size() << " bytes, largest stretch " << worst_ratio << "\n";
        for (const Word& word : words) {
            std::cout << word.index << ' ' << word.name << ' ' << std::lround(word.natural_bytes)
                      << " -> " << word.bytes;
            if (!word.voice.empty()) std::cout << ' ' << word.voice;
            if (!word.pace.empty()) std::cout << " at " << word.pace;
            for (const std::string& option : word.options) std::cout << ' ' << option;
            std::cout << '\n';
        }
    } catch (const std::exception& error) {
        std::cerr << "murml-voice: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
