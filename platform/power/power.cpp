// Power-on and power-off: reads the settings, chooses the back ends (the clock and its sound
// out, the terminal) and wires them to the board.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "alsa_device.h"
#include "bios_data.h"
#include "board.h"
#include "cli_terminal.h"
#include "display.h"
#include "edge.h"
#include "keyboard.h"
#include "machine_clock.h"
#include "pc.h"
#include "power.h"
#include "processor.h"
#include "pulse_device.h"
#include "sdl_device.h"
#include "steady_clock.h"
#include "stream_clock.h"
#include "terminal_kind.h"
#include "testing.h"
#include "virtual_clock.h"
#include "wav_writer.h"

namespace platform::power {

namespace {

MachineConfig config;
bool powered = false;

// What the machine was wired from at power-on; kept until the next power-on.
std::unique_ptr<host::sound::WavWriter> wav;
std::unique_ptr<board::VirtualClock> virtual_clock;
std::unique_ptr<board::StreamClock> stream_clock;

// A test's capture of the speaker's PCM.
class Capture final : public board::FrameSink {
  public:
    explicit Capture(std::vector<float>& frames) : frames_(frames) {}
    void write(const float* frames, std::size_t count) override {
        frames_.insert(frames_.end(), frames, frames + count);
    }

  private:
    std::vector<float>& frames_;
};
std::unique_ptr<Capture> capture;

// Notices about the sound, in one line each. The interactive mode holds them until the
// terminal has been given back, so that none is written over the page.
std::vector<std::string> held_notices;

void notice(const std::string& what) {
    const std::string line = config.program_name + ": " + what + "\n";
    if (config.display) {
        held_notices.push_back(line);
    } else {
        std::fputs(line.c_str(), stderr);
    }
}

void say_held_notices() {
    for (const std::string& line : held_notices) std::fputs(line.c_str(), stderr);
    held_notices.clear();
}

// The WAV file as a message names it.
std::string wav_name() {
    return config.wav_path == "-" ? "standard output" : config.wav_path;
}

// The input that the WAV file would overwrite (by any name, or standard output redirected
// to it), or nullptr: a regular file only, as nothing else can be both.
const MachineInput* input_overwritten() {
    struct stat target {};
    const bool found = config.wav_path == "-" ? fstat(STDOUT_FILENO, &target) == 0
                                              : stat(config.wav_path.c_str(), &target) == 0;
    if (!found || !S_ISREG(target.st_mode)) return nullptr;
    for (const MachineInput& input : config.inputs) {
        struct stat info {};
        const bool is = input.path.empty() ? fstat(STDIN_FILENO, &info) == 0
                                           : stat(input.path.c_str(), &info) == 0;
        if (is && info.st_dev == target.st_dev && info.st_ino == target.st_ino) return &input;
    }
    return nullptr;
}

// A sound server's stream: 120 ms from a write to its sound, asking for half of it at a time
// (smaller requests lost 10-30 ms of a sentence on a null sink in its default setup), and the
// machine runs 30 ms ahead of it before it hands them over. So what a key changes is heard
// within about 150 ms. SDL's queue holds as much, beside the card's own buffer. While a word
// plays the device is given more (see StreamClock).
constexpr std::size_t stream_buffer_frames = device_rate_hz * 12 / 100;
// The server asks for more half a buffer at a time: the device has room again once it has
// played that much.
constexpr std::size_t stream_request_frames = stream_buffer_frames / 2;
constexpr std::size_t stream_chunk_frames = device_rate_hz * 3 / 100;

// The sound device: the sound server's stream, else ALSA's default device, else SDL's (the
// other ways SDL knows, or those SDL_AUDIODRIVER names); nullptr, with one notice, when there
// is none. A server that did not answer would not answer the others either. Where
// SDL_AUDIODRIVER, SDL's own setting, asks for ALSA or for nothing in particular, ALSA is the
// program's own way to the card; where it asks for ALSA alone, SDL is not tried.
std::unique_ptr<board::StreamDevice> open_stream_device() {
    host::sound::PulseOpening opening = host::sound::PulseOpening::no_server;
    std::string error;
    std::unique_ptr<board::StreamDevice> device =
        host::sound::open_pulse_device(stream_buffer_frames, stream_request_frames, opening, error);
    if (!device && opening == host::sound::PulseOpening::no_server) {
        const char* setting = std::getenv("SDL_AUDIODRIVER");
        const std::string_view chosen = setting != nullptr ? setting : "";
        const bool alsa_tried = chosen.empty() || chosen == "alsa";
        auto alsa = host::sound::AlsaOpening::refused;
        if (alsa_tried)
            device = host::sound::open_alsa_device(stream_buffer_frames, stream_request_frames,
                                                   alsa, error);
        if (!device && alsa != host::sound::AlsaOpening::no_answer && chosen != "alsa") {
            std::string sdl_error;
            device = host::sound::open_sdl_device(stream_buffer_frames, sdl_error);
            if (!device) error = alsa_tried ? error + "; SDL: " + sdl_error : sdl_error;
        }
    }
    if (!device) notice("no sound device (" + error + "); going on without sound");
    return device;
}

// The parts every power-on starts from.
void power_on_board(const MachineConfig& new_config) {
    stream_clock.reset();
    virtual_clock.reset();
    wav.reset();
    capture.reset();
    config = new_config;
    board::reset();
    board::processor_reset(config.cpu);
    bios::reset_data_area(config.video_mode);
    board::set_machine_clock(nullptr);
    powered = true;
}

// A setting's value as a message shows it: a control byte (a line end, an escape that would
// work on the terminal) as \xNN, the rest as it is.
std::string shown(const char* value) {
    std::string text;
    for (const char* c = value; *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(byte));
            text += escaped;
        } else {
            text += *c;
        }
    }
    return text;
}

} // namespace

MachineConfig settings(const char* program_name, bool display) {
    MachineConfig settings;
    settings.program_name = program_name;
    settings.display = display;
    settings.video_mode = host::terminal::terminal_video_mode();
    if (const char* audio = std::getenv("MURML_AUDIO"); audio != nullptr && *audio != '\0') {
        const std::string value = audio;
        if (value == "device") {
            settings.audio = AudioOut::device;
        } else if (value == "none") {
            settings.audio = AudioOut::none;
        } else if (value.rfind("wav:", 0) == 0 && value.size() > 4) {
            settings.audio = AudioOut::wav;
            settings.wav_path = value.substr(4);
        } else {
            std::fprintf(stderr,
                         "%s: MURML_AUDIO=%s is not device, wav:FILE, wav:- or none; using "
                         "device\n",
                         program_name, shown(audio).c_str());
        }
    }
    if (const char* cpu = std::getenv("MURML_CPU"); cpu != nullptr && *cpu != '\0') {
        if (std::strcmp(cpu, "8088") == 0) {
            settings.cpu = CpuClass::i8088;
        } else {
            std::fprintf(stderr, "%s: MURML_CPU=%s is not 8088; using the host's processor\n",
                         program_name, shown(cpu).c_str());
        }
    }
    return settings;
}

void power_on(const MachineConfig& new_config) {
    // Tokens from a standard input that no read can take (a directory) are an error that
    // comes before anything else the program would say, a sound device's notice too.
    struct stat tokens {};
    if (new_config.tokens_from_input && fstat(STDIN_FILENO, &tokens) == 0 &&
        S_ISDIR(tokens.st_mode)) {
        std::fprintf(stderr, "%s: standard input: %s\n", new_config.program_name.c_str(),
                     std::strerror(EISDIR));
        std::exit(1);
    }
    power_on_board(new_config);
    switch (config.audio) {
    case AudioOut::wav: {
        wav = std::make_unique<host::sound::WavWriter>();
        // Standard output is no place for sound when it is a terminal.
        const bool to_terminal = config.wav_path == "-" && isatty(STDOUT_FILENO);
        if (const MachineInput* input = input_overwritten(); input != nullptr) {
            std::fprintf(stderr, "%s: cannot write %s: it is %s, which the WAV would overwrite\n",
                         config.program_name.c_str(), wav_name().c_str(),
                         input->description.c_str());
            wav.reset();
            dos_exit(1);
        }
        // A WAV that was asked for and cannot be written ends the program before it
        // speaks: the sound would be lost.
        if (to_terminal || !wav->open(config.wav_path, device_rate_hz)) {
            std::fprintf(stderr, "%s: cannot write %s: %s\n", config.program_name.c_str(),
                         wav_name().c_str(),
                         to_terminal ? "it is a terminal" : std::strerror(errno));
            wav.reset();
            dos_exit(1);
        }
        virtual_clock = std::make_unique<board::VirtualClock>(wav.get());
        board::set_machine_clock(virtual_clock.get());
        break;
    }
    case AudioOut::none:
        virtual_clock = std::make_unique<board::VirtualClock>(nullptr);
        board::set_machine_clock(virtual_clock.get());
        break;
    case AudioOut::device:
        // The program's thread writes to the device, which is the machine's clock.
        stream_clock = std::make_unique<board::StreamClock>(
            host::sound::steady_host_clock(), open_stream_device(), stream_chunk_frames,
            [](const char* what) { notice(what); }, &bios::keyboard_input_fd);
        board::set_machine_clock(stream_clock.get());
        break;
    }
    if (config.display) {
        bios::KeySource* display = host::terminal::open_display(config.program_name);
        // Without the terminal there is no interactive mode: that has been said.
        if (display == nullptr) dos_exit(1);
        bios::keyboard_attach(display);
    } else {
        bios::keyboard_attach(host::terminal::open_cli_terminal(config.tokens_from_input));
    }
    // After the terminal's handlers, which it passes the signal on to.
    if (wav) host::sound::WavWriter::finish_on_ending_signals();
}

bool power_off() {
    if (!powered) return true;
    board::machine_clock().power_off();
    bool written = true;
    if (wav && wav->is_open() && !wav->close()) {
        notice("cannot write " + wav_name() + ": " + std::strerror(wav->error()));
        written = false;
    }
    if (bios::KeySource* terminal = bios::keyboard_source()) terminal->give_back();
    bios::keyboard_attach(nullptr);
    say_held_notices();
    powered = false;
    return written;
}

// ---- Tests --------------------------------------------------------------------------------

void machine_power_on_for_test(CpuClass cpu, std::vector<float>* frames) {
    MachineConfig test_config;
    test_config.audio = AudioOut::none;
    test_config.cpu = cpu;
    test_config.video_mode = host::terminal::terminal_video_mode();
    power_on_board(test_config);
    if (frames != nullptr) capture = std::make_unique<Capture>(*frames);
    virtual_clock = std::make_unique<board::VirtualClock>(capture.get());
    board::set_machine_clock(virtual_clock.get());
}

void machine_power_off_for_test() {
    power_off();
    capture.reset();
}

} // namespace platform::power
