// murml-pack: turns an audio file, or a word said in the vocabulary's voice, into a sound file
// that murml plays.
//
//   murml-pack [--trim] [QUANTISER-OPTION VALUE]... IN OUT
//   murml-pack [--trim] [QUANTISER-OPTION VALUE]... --say TEXT OUT
//
// IN is anything libsndfile reads (WAV, FLAC, Ogg, ...); channels are mixed to mono. TEXT is a
// word or a short phrase, said as the recorded words were (tools/voice/say.h). OUT gets raw
// packed 1-bit samples at the speed-7 rate, most significant bit first, made by the same
// emphasis and quantiser as the vocabulary. murml plays sound files shorter than 2,000 bytes, so
// longer input is refused unless --trim keeps its first 1,999 bytes. A regular OUT (or the
// target of a symbolic link) is written beside itself under a temporary name and renamed, so
// it is either the whole new file or untouched; a FIFO or a device is written as it is, and
// so is standard output (OUT "-" or /dev/stdout) or another open stream (/dev/fd/N).
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include "process_start.h"
#include "quantiser.h"
#include "say.h"
#include "vocabulary_layout.h"

namespace {

// murml plays a sound file only of fewer bytes than its buffer holds.
constexpr std::size_t max_sound_file_bytes = packed_buffer_bytes - 1;
constexpr std::size_t max_samples = max_sound_file_bytes * 8;
// A peak below this (about -80 dBFS) is taken for silence: it would quantise to noise only.
constexpr float silence_peak = 1e-4f;
constexpr double trim_fade_ms = 4.0;

// The longest sound murml plays, in seconds.
constexpr double max_seconds() {
    return static_cast<double>(max_samples) / quantiser::speaker_rate_hz;
}

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The frames that are left of a stream (standard input, a pipe, a FIFO), read to its end:
// its header cannot say how long it is. A WAV written as it was made says "length unknown"
// there, which libsndfile takes for the largest length a header holds.
sf_count_t frames_to_end(SNDFILE* file, const SF_INFO& info) {
    std::vector<float> block(4096 * static_cast<std::size_t>(info.channels));
    sf_count_t frames = 0;
    for (;;) {
        const sf_count_t got = sf_readf_float(file, block.data(), 4096);
        if (got <= 0) return frames;
        frames += got;
    }
}

// Reads the first `seconds_limit` of `path`, mixed to mono; `total_frames` is the length of the
// whole file, or of all that a stream holds.
std::vector<float> read_mono(const std::string& path, double seconds_limit, double& rate_hz,
                             sf_count_t& total_frames) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) throw Failure("cannot read " + path + ": " + sf_strerror(nullptr));
    rate_hz = info.samplerate;
    const bool stream = info.seekable == 0;
    const auto frame_limit = static_cast<sf_count_t>(std::ceil(seconds_limit * rate_hz));
    std::vector<float> mono;
    std::vector<float> block(4096 * static_cast<std::size_t>(info.channels));
    for (sf_count_t left = stream ? frame_limit : std::min(frame_limit, info.frames); left > 0;) {
        const sf_count_t got = sf_readf_float(file, block.data(), std::min<sf_count_t>(4096, left));
        left -= got;
        if (got <= 0) break;
        for (sf_count_t i = 0; i < got; ++i) {
            float sum = 0.0f;
            for (int c = 0; c < info.channels; ++c)
                sum += block[static_cast<std::size_t>(i * info.channels + c)];
            // A float file can hold what is no sound at all; it would turn every sample the
            // resampler and the quantiser touch into noise.
            if (!std::isfinite(sum)) {
                sf_close(file);
                throw Failure(path + " holds samples that are not numbers (NaN or infinity)");
            }
            mono.push_back(sum / static_cast<float>(info.channels));
        }
    }
    total_frames = info.frames;
    if (stream) total_frames = static_cast<sf_count_t>(mono.size()) + frames_to_end(file, info);
    const int error = sf_error(file);
    sf_close(file);
    if (error != SF_ERR_NO_ERROR)
        throw Failure("cannot read " + path + ": " + sf_error_number(error));
    return mono;
}

// Where OUT's bytes go: OUT itself, or the file at the end of its chain of symbolic links, or
// one of the program's open descriptors.
struct Destination {
    std::string path;
    bool write_through = false; // a FIFO or a device: opened and written, never replaced
    int fd = -1;                // standard output and the like: written as it is, never closed
};

// The descriptor that a name of the program's own streams gives ("-" is standard output,
// as everywhere), or -1 for any other name. Through /proc those names lead nowhere that can
// be opened for a pipe or a socket, so they are taken as the streams that are already open.
int stream_descriptor(const std::string& path) {
    if (path == "/dev/stdout") return STDOUT_FILENO;
    if (path == "/dev/stderr") return STDERR_FILENO;
    for (const std::string_view folder : {"/dev/fd/", "/proc/self/fd/"}) {
        if (!path.starts_with(folder) || path.size() == folder.size()) continue;
        const std::string number = path.substr(folder.size());
        if (number.size() > 6 || number.find_first_not_of("0123456789") != std::string::npos)
            return -1;
        return std::stoi(number);
    }
    return -1;
}

// Refuses `out` when it is the file IN names: packing would overwrite what it reads.
void refuse_input(const struct stat& out_info, const std::string& in, const std::string& out) {
    struct stat input {};
    if (stat(in.c_str(), &input) == 0 && input.st_dev == out_info.st_dev &&
        input.st_ino == out_info.st_ino)
        throw Failure(in + " and " + out +
                      " are the same file, which packing would overwrite; give OUT another name");
}

// The path that the symbolic link `path` leads to; a relative link is read from the folder
// the link lies in.
std::string link_target(const std::string& path, const std::string& out) {
    char target[4'096];
    const ssize_t n = readlink(path.c_str(), target, sizeof target);
    if (n < 0 || static_cast<std::size_t>(n) == sizeof target)
        throw Failure("cannot write " + out + ": " + std::strerror(n < 0 ? errno : ENAMETOOLONG));
    std::string next(target, static_cast<std::size_t>(n));
    if (next.front() != '/') {
        const std::size_t slash = path.rfind('/');
        if (slash != std::string::npos) next.insert(0, path, 0, slash + 1);
    }
    return next;
}

// Follows OUT's symbolic links (a dangling one names the file to create) and refuses what
// cannot take a sound file: a directory, a socket, or IN itself, which packing would lose.
Destination find_destination(const std::string& out, const std::string& in) {
    std::string path = out == "-" ? "/dev/stdout" : out;
    for (int hops = 0;; ++hops) {
        if (const int fd = stream_descriptor(path); fd >= 0) {
            struct stat held {};
            if (fstat(fd, &held) == 0) refuse_input(held, in, out);
            return {path, false, fd};
        }
        struct stat link {};
        if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) break;
        if (hops == 40) throw Failure("cannot write " + out + ": " + std::strerror(ELOOP));
        path = link_target(path, out);
    }
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return {path, false};
        throw Failure("cannot write " + out + ": " + std::strerror(errno));
    }
    refuse_input(info, in, out);
    if (S_ISDIR(info.st_mode)) throw Failure("cannot write " + out + ": it is a directory");
    if (S_ISREG(info.st_mode)) return {path, false};
    if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return {path, true};
    throw Failure("cannot write " + out + ": it is no file, FIFO or device");
}

// Writes all of `bytes` to `fd`; false, with errno set, when it cannot.
bool write_all(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// An open stream takes the bytes where it stands, and stays open for whoever shares it.
void write_to_stream(const Destination& to, const std::string& out,
                     const std::vector<std::uint8_t>& bytes) {
    if (!write_all(to.fd, bytes))
        throw Failure("cannot write " + (out == "-" ? std::string("standard output") : out) + ": " +
                      std::strerror(errno));
}

// A FIFO or a device takes the bytes as they are: it is never replaced by a regular file.
void write_through(const Destination& to, const std::string& out,
                   const std::vector<std::uint8_t>& bytes) {
    const int fd = open(to.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw Failure("cannot write " + out + ": " + std::strerror(errno));
    const bool written = write_all(fd, bytes);
    const int saved_errno = errno;
    const bool closed = close(fd) == 0;
    if (!written || !closed)
        throw Failure("cannot write " + out + ": " + std::strerror(written ? errno : saved_errno));
}

// The temporary file of a replacement while it has its name, for the handlers of the signals
// that end the program: "" when there is none.
char temporary_name[PATH_MAX + 8] = {};

constexpr int ending_signals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1, SIGUSR2,
                                  SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGXFSZ};

void remove_temporary_and_end(int signal_number) {
    if (temporary_name[0] != '\0') unlink(temporary_name);
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

// Signals that end the program held off, or let through again.
void hold_ending_signals(bool held) {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal_number : ending_signals) sigaddset(&set, signal_number);
    sigprocmask(held ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

// Makes a temporary file from the template `name` (mkstemp's), private to the program. From
// then to its rename or removal (forget_temporary) it is removed by any signal that ends the
// program and can be caught: nothing is left beside OUT. The signals wait while the name is
// taken on or given up. A signal ignored from the start (nohup) stays ignored.
int make_temporary(std::string& name) {
    if (name.size() >= sizeof temporary_name) {
        errno = ENAMETOOLONG;
        return -1;
    }
    hold_ending_signals(true);
    const int fd = mkstemp(name.data());
    if (fd >= 0) {
        std::memcpy(temporary_name, name.c_str(), name.size() + 1);
        for (const int signal_number : ending_signals) {
            struct sigaction before {};
            if (sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
                continue;
            signal(signal_number, remove_temporary_and_end);
        }
    }
    const int saved_errno = errno;
    hold_ending_signals(false);
    errno = saved_errno;
    return fd;
}

// Gives the temporary file `done` (its rename or removal) with the signals held off, and
// forgets its name; returns what `done` returned, errno as it left it.
template <typename Done>
int forget_temporary(Done done) {
    hold_ending_signals(true);
    const int result = done();
    const int saved_errno = errno;
    temporary_name[0] = '\0';
    hold_ending_signals(false);
    errno = saved_errno;
    return result;
}

// A regular file is written beside itself under a temporary name and renamed over, so it is
// either the whole new file or untouched.
void write_replacing(const Destination& to, const std::string& out,
                     const std::vector<std::uint8_t>& bytes) {
    std::string temp = to.path + ".XXXXXX";
    const int fd = make_temporary(temp);
    if (fd < 0) throw Failure("cannot write " + out + ": " + std::strerror(errno));
    // mkstemp makes the file private; give it the mode a newly created file would have.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    const bool written = write_all(fd, bytes);
    const int saved_errno = errno;
    const bool closed = close(fd) == 0;
    if (!written || !closed) {
        forget_temporary([&temp] { return std::remove(temp.c_str()); });
        throw Failure("cannot write " + out + ": " + std::strerror(written ? errno : saved_errno));
    }
    const int renamed = forget_temporary([&] {
        const int result = std::rename(temp.c_str(), to.path.c_str());
        if (result != 0) {
            const int rename_errno = errno;
            std::remove(temp.c_str());
            errno = rename_errno;
        }
        return result;
    });
    if (renamed != 0) throw Failure("cannot write " + out + ": " + std::strerror(errno));
}

void usage(std::ostream& to) {
    to << "usage: murml-pack [--trim] [QUANTISER-OPTION VALUE]... IN OUT\n"
       << "       murml-pack [--trim] [QUANTISER-OPTION VALUE]... --say TEXT OUT\n"
       << "Makes IN (WAV, FLAC, Ogg, ...) a sound file OUT that murml plays; with --say, TEXT\n"
       << "(a word or a short phrase: letters, digits, apostrophes and spaces) said in the\n"
       << "voice of murml's words.\n"
       << "  --say TEXT              say TEXT instead of reading IN\n"
       << "  --trim                  keep a longer sound's first " << max_sound_file_bytes
       << " bytes (" << std::fixed << std::setprecision(2) << max_seconds() << std::defaultfloat
       << " s)\n"
       << "The quantiser's options, each a number of 0 or more, with the defaults that made\n"
       << "murml's words (0 turns a corner, the hysteresis or the refinement off):\n"
       << quantiser::option_help(quantiser::sound_options())
       << "OUT may be - (standard output), a FIFO or a device, written as it is, or a\n"
       << "symbolic link, whose target is replaced. --help and --version count only as the\n"
       << "sole argument.\n"
       << "The manual: man murml-pack\n";
}

// Standard output, flushed: 0, or 1 with one line when it could not be written.
int finish_standard_output() {
    if (std::cout.flush()) return 0;
    std::cerr << "murml-pack: standard output: " << std::strerror(errno) << '\n';
    return 1;
}

int usage_error() {
    usage(std::cerr);
    return 2;
}

// What the command line asks for.
struct Request {
    quantiser::Settings settings = quantiser::default_settings();
    bool trim = false;
    bool say = false;
    std::string text;               // with --say
    std::vector<std::string> paths; // IN OUT, or OUT alone with --say
};

// The request of `argv`; 0, or the exit status of a command line that asks for nothing
// (its message written).
int read_request(int argc, char** argv, Request& request) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool takes_value =
            arg == "--say" || quantiser::find_option(quantiser::sound_options(), arg) != nullptr;
        if (takes_value && i + 1 == argc) {
            std::cerr << "murml-pack: " << arg << " needs a value\n";
            return usage_error();
        }
        if (arg == "--trim") {
            request.trim = true;
        } else if (arg == "--say") {
            if (request.say) {
                std::cerr << "murml-pack: --say takes one text; put its words in quotes\n";
                return usage_error();
            }
            request.say = true;
            request.text = argv[++i];
        } else if (takes_value) {
            const std::string value = argv[++i];
            try {
                quantiser::apply_option(quantiser::sound_options(), arg, value, request.settings);
            } catch (const std::exception&) {
                std::cerr << "murml-pack: " << arg << " does not take the value '" << value
                          << "'\n";
                return 2;
            }
        } else if (arg.starts_with("-") && arg.size() > 1) {
            std::cerr << "murml-pack: unknown option " << arg << '\n';
            return usage_error();
        } else {
            request.paths.push_back(arg);
        }
    }
    return request.paths.size() == (request.say ? 1U : 2U) ? 0 : usage_error();
}

// The length of `samples` at the speaker rate, as murml-pack's messages give it.
std::string bytes_and_seconds(std::size_t samples) {
    char text[64];
    std::snprintf(text, sizeof text, "%zu bytes (%.2f s)", (samples + 7) / 8,
                  static_cast<double>(samples) / quantiser::speaker_rate_hz);
    return text;
}

std::string too_long(const std::string& what, std::size_t samples, const char* advice) {
    return what + " would give " + bytes_and_seconds(samples) +
           "; murml plays sound files of up to " + bytes_and_seconds(max_samples) + ": " + advice;
}

// IN's sound, packed; a longer one than murml plays only with `trim`.
std::vector<std::uint8_t> pack_audio(const std::string& in, const Request& request) {
    // Only the start of a long file is read: what --trim keeps, with a margin for the
    // resampler's filter.
    const double read_seconds = max_seconds() + 0.1;
    double rate_hz = 0.0;
    sf_count_t total_frames = 0;
    const std::vector<float> input = read_mono(in, read_seconds, rate_hz, total_frames);
    const auto whole_samples = static_cast<std::size_t>(
        std::ceil(static_cast<double>(total_frames) / rate_hz * quantiser::speaker_rate_hz));
    if (whole_samples > max_samples && !request.trim)
        throw Failure(too_long(in, whole_samples, "pass --trim to keep only the start"));
    std::vector<float> samples = quantiser::resample(input, rate_hz, quantiser::speaker_rate_hz);
    if (samples.size() > max_samples) {
        samples.resize(max_samples);
        const auto fade =
            static_cast<std::size_t>(quantiser::speaker_rate_hz * trim_fade_ms / 1000.0);
        for (std::size_t i = 0; i < fade; ++i)
            samples[samples.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    }
    float peak = 0.0f;
    for (const float s : samples) peak = std::max(peak, std::fabs(s));
    if (peak < silence_peak) throw Failure(in + " is silent: there is nothing to pack");
    return quantiser::pack_bits(quantiser::quantise(samples, request.settings));
}

// TEXT as the start of a message: in quotes, and cut where it runs long.
std::string quoted(const std::string& text) {
    constexpr std::size_t longest = 40;
    return '"' + (text.size() > longest ? text.substr(0, longest) + "..." : text) + '"';
}

// TEXT said in the vocabulary's voice and packed; a longer sound than murml plays only with
// `trim`. Only what an English word or phrase holds is taken: letters, digits, apostrophes,
// spaces.
std::vector<std::uint8_t> pack_text(const Request& request) {
    const std::string& text = request.text;
    const auto odd = std::find_if_not(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '\'' || c == ' ';
    });
    if (odd != text.end()) {
        char what[32];
        const auto byte = static_cast<unsigned char>(*odd);
        if (byte > 0x20 && byte < 0x7F)
            std::snprintf(what, sizeof what, "'%c'", *odd);
        else
            std::snprintf(what, sizeof what, "the byte 0x%02X", byte);
        throw Failure("cannot say " + quoted(text) + ": it holds " + what +
                      "; --say takes English letters, digits, apostrophes and spaces");
    }
    if (text.find_first_not_of(" '") == std::string::npos)
        throw Failure("--say needs a word to say, not " + quoted(text));
    voice::Fit fit;
    fit.most_samples = max_samples;
    fit.cut_longer = request.trim;
    try {
        return voice::say({text}, request.settings, fit);
    } catch (const voice::TooLong& error) {
        throw Failure(too_long(quoted(text), error.samples,
                               "say fewer words, or pass --trim to keep only the start"));
    }
}

// The bytes to OUT, the way its destination takes them.
void write_packed(const Destination& destination, const std::string& out,
                  const std::vector<std::uint8_t>& packed) {
    if (destination.fd >= 0)
        write_to_stream(destination, out, packed);
    else if (destination.write_through)
        write_through(destination, out, packed);
    else
        write_replacing(destination, out, packed);
}

// --help or --version as the sole argument: its answer on standard output, and the exit
// status of that; nothing for any other command line.
std::optional<int> answer_help_or_version(int argc, char** argv) {
    if (argc != 2) return std::nullopt;
    if (std::strcmp(argv[1], "--help") == 0) {
        usage(std::cout);
    } else if (std::strcmp(argv[1], "--version") == 0) {
        std::cout << "murml-pack (Murmelin) " << MURML_VERSION << '\n';
    } else {
        return std::nullopt;
    }
    return finish_standard_output();
}

} // namespace

int main(int argc, char** argv) {
    if (!process_start()) {
        std::cerr << "murml-pack: /dev/null: " << std::strerror(errno) << '\n';
        return 1;
    }
    if (const std::optional<int> status = answer_help_or_version(argc, argv)) return *status;
    // A reader of OUT that goes away is an error to report, not a reason to die in silence.
    std::signal(SIGPIPE, SIG_IGN);
    Request request;
    if (const int status = read_request(argc, argv, request); status != 0) return status;
    const std::string& out = request.paths.back();
    const std::string in = request.say ? std::string() : request.paths.front();
    try {
        const Destination destination = find_destination(out, in);
        const std::vector<std::uint8_t> packed =
            request.say ? pack_text(request) : pack_audio(in, request);
        write_packed(destination, out, packed);
    } catch (const std::exception& error) {
        std::cerr << "murml-pack: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
