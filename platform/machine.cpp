#include "machine.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

#include "audio_device.h"
#include "band_limited_steps.h"
#include "bios_data.h"
#include "cli_terminal.h"
#include "cpu8088.h"
#include "display.h"
#include "keyboard.h"
#include "pic.h"
#include "pit.h"
#include "speaker.h"
#include "testing.h"
#include "wav_writer.h"

namespace {

using host_clock = std::chrono::steady_clock;

// The device has stopped asking for frames when it has not for this long; the machine then
// goes on by the host's clock.
constexpr auto device_stall_limit = std::chrono::milliseconds(300);
// How far the processor may run ahead of the device in a counted loop.
constexpr TimerClocks cpu_lead_clocks = timer_input_hz / 50; // 20 ms
// The device's buffers are run through in slices of this many frames (10.7 ms).
constexpr std::size_t render_slice_frames = 512;
// How long the device's thread waits for the program to answer an interrupt.
constexpr auto program_answer_limit = std::chrono::microseconds(1500);
// After the last change of the speaker, how much more the device is fed before it closes,
// so that its own buffers play out.
constexpr TimerClocks drain_tail_clocks = timer_input_hz / 8; // 125 ms
// Height of one step of the speaker cone: about -12 dBFS at its peaks.
constexpr float speaker_step = 0.24f;

std::array<std::uint8_t, 0x110000> memory{}; // the first megabyte, and the HMA

struct Board {
    MachineConfig config;
    TimerClocks now = 0;
    TimerClocks cpu_time = 0; // the processor's own time in counted loops (real time)
    bool interrupts_enabled = true;
    std::array<InterruptHandler, 256> vectors{};
    Pit pit;
    Pic pic;
    Speaker speaker;
    std::unique_ptr<BandLimitedSteps> steps;
    std::uint64_t cpu_cycles_owed = 0;
    std::uint16_t emulated_flags = 0x0002;
    TimerClocks last_sound = 0;
    TimerClocks next_ms_edge = 0; // virtual time: when the millisecond clock next moves
    TimerClocks output_due = 0;   // virtual time: when a batch of frames is next complete
    bool sound_made = false;
    bool powered = false;
    // Output.
    WavWriter wav;
    std::unique_ptr<AudioDevice> device;
    bool device_asleep = false; // closed while the program idles
    bool device_lost_reported = false;
    std::vector<float> scratch;
    // Benchmarks: where to note the host time at which the first sound went to the device.
    std::string trace_path;
    bool first_sound_traced = false;
    // Tests.
    bool logging = false;
    std::vector<PortWrite> port_log;
    std::array<std::uint64_t, 256> interrupts_taken{};
    std::vector<float>* capture = nullptr;
};

Board board;
MachineHooks hooks;
// Held by whoever changes the machine: the program's thread in a port access or a vector
// change, the audio thread while it advances the clock and runs interrupt handlers.
std::recursive_mutex lock_;

// In virtual time the program's thread is the only one, and the board needs no lock.
bool board_shared = false;
class BoardLock {
  public:
    BoardLock() : held_(board_shared) {
        if (held_) lock_.lock();
    }
    ~BoardLock() {
        if (held_) lock_.unlock();
    }
    BoardLock(const BoardLock&) = delete;
    BoardLock& operator=(const BoardLock&) = delete;

  private:
    bool held_;
};

std::mutex wake_mutex;
std::condition_variable wake_cv;
std::uint64_t wake_count = 0;
std::atomic<std::int64_t> last_device_ns{0};
std::int64_t host_drive_ns = 0; // host time up to which the stalled machine has been driven

std::int64_t host_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               host_clock::now().time_since_epoch())
        .count();
}

void bios_timer_tick();

void deliver_interrupts() {
    while (board.interrupts_enabled) {
        const auto irq = board.pic.deliverable();
        if (!irq) return;
        board.pic.acknowledge(*irq);
        const auto vector = static_cast<std::uint8_t>(pic_first_vector + *irq);
        ++board.interrupts_taken[vector];
        board.interrupts_enabled = false; // the processor enters with IF clear
        if (InterruptHandler handler = board.vectors[vector]) {
            handler();
        } else {
            board.pic.write(port_pic_command, pic_end_of_interrupt);
        }
        board.interrupts_enabled = true; // iret restores IF
    }
}

// Frames rendered at a time in virtual time: few enough to stay in the cache, enough that the
// cost of a call does not count.
constexpr std::size_t virtual_batch_frames = 1024;

// Renders and hands over the frames that are final up to machine time `until`, once there
// are a batch of them (or all of them, when `all`).
void output_frames_until(TimerClocks until, bool all = false) {
    if (!machine_virtual_time() || !board.steps) return;
    if (!all && until < board.output_due) return;
    const std::size_t ready = board.steps->frames_ready(until);
    const std::uint64_t due_frame = board.steps->frames_read() + ready + virtual_batch_frames;
    board.output_due = (due_frame * timer_input_hz + device_rate_hz - 1) / device_rate_hz;
    if (ready == 0 || (!all && ready < virtual_batch_frames)) return;
    board.scratch.resize(ready);
    board.steps->read(board.scratch.data(), ready);
    const std::uint64_t first = board.steps->frames_read() - ready;
    // The steps lag by their latency; the file starts that much later, so it lines up with
    // the machine clock.
    const std::size_t skip =
        first < BandLimitedSteps::latency_frames
            ? static_cast<std::size_t>(BandLimitedSteps::latency_frames - first)
            : 0;
    if (skip >= ready) return;
    if (board.wav.is_open()) board.wav.write(board.scratch.data() + skip, ready - skip);
    if (board.capture)
        board.capture->insert(board.capture->end(),
                              board.scratch.begin() + static_cast<std::ptrdiff_t>(skip),
                              board.scratch.end());
}

TimerClocks event_time() {
    return board.cpu_time > board.now ? board.cpu_time : board.now;
}

void on_speaker_change(TimerClocks when, int delta) {
    if (board.steps) board.steps->add_step(when, speaker_step * static_cast<float>(delta));
    board.last_sound = when;
    board.sound_made = true;
}

// Notices about the sound, in one line each. The interactive mode holds them until the
// terminal has been given back, so that none is written over the page.
std::vector<std::string> held_notices;

void report_device(const std::string& what) {
    const std::string line = board.config.program_name + ": " + what + "\n";
    if (board.config.display) {
        held_notices.push_back(line);
    } else {
        std::fputs(line.c_str(), stderr);
    }
}

void say_held_notices() {
    for (const std::string& line : held_notices) std::fputs(line.c_str(), stderr);
    held_notices.clear();
}

bool device_stalled() {
    return host_ns() - last_device_ns.load() >=
           std::chrono::duration_cast<std::chrono::nanoseconds>(device_stall_limit).count();
}

// The WAV file as a message names it.
std::string wav_name() {
    return board.config.wav_path == "-" ? "standard output" : board.config.wav_path;
}

void report_device_lost() {
    if (board.device_lost_reported) return;
    board.device_lost_reported = true;
    report_device("the sound device stopped playing; going on without sound");
}

// The device is silent: drive the machine from the host's clock.
void drive_from_host_clock() {
    if (!board.device_asleep && !device_stalled()) {
        if (board.device && board.device->lost()) report_device_lost();
        return;
    }
    const std::int64_t now_ns = host_ns();
    BoardLock lock;
    if (!board.device_asleep) report_device_lost();
    if (host_drive_ns == 0 || host_drive_ns < last_device_ns.load())
        host_drive_ns = last_device_ns.load();
    const std::int64_t elapsed_ns = now_ns - host_drive_ns;
    host_drive_ns = now_ns;
    const auto clocks = static_cast<TimerClocks>(elapsed_ns) * timer_input_hz / 1'000'000'000u;
    machine_advance_to(board.now + clocks);
    if (board.steps) {
        const std::size_t ready = board.steps->frames_ready(board.now);
        board.scratch.resize(ready);
        board.steps->read(board.scratch.data(), ready);
    }
}

std::unique_ptr<AudioDevice> open_device() {
    std::string error;
    std::unique_ptr<AudioDevice> device = open_sound_device(error);
    if (!device) {
        // Once a run, however often the device is opened again after idling.
        static bool reported = false;
        if (!reported) report_device("no sound device (" + error + "); going on without sound");
        reported = true;
        device = open_silent_device();
    }
    return device;
}

// Opens the device again after the program idled; machine time has followed the host's clock.
void wake_device() {
    if (!board.device_asleep) return;
    drive_from_host_clock();
    board.device = open_device();
    last_device_ns = host_ns();
    host_drive_ns = 0;
    board.device_asleep = false;
    board.device->start();
}

// The program's thread waiting for the device: how many times it began to, and whether it
// waits now. The device's thread reads them to let the program answer an interrupt before
// the machine goes on (see machine_render_audio).
std::uint64_t program_waits = 0;
bool program_waiting = false;
std::condition_variable program_cv;

void wait_for_device(std::chrono::milliseconds timeout) {
    std::unique_lock lock(wake_mutex);
    const std::uint64_t seen = wake_count;
    ++program_waits;
    program_waiting = true;
    program_cv.notify_all();
    wake_cv.wait_for(lock, timeout, [seen] { return wake_count != seen; });
    program_waiting = false;
}

// Spends `clocks` of the processor's time.
void cpu_spend(TimerClocks clocks) {
    if (machine_virtual_time()) {
        BoardLock lock;
        machine_advance_to(board.now + clocks);
        output_frames_until(board.now);
        return;
    }
    wake_device();
    {
        BoardLock lock;
        board.cpu_time = event_time() + clocks;
    }
    while (board.cpu_time > machine_now() + cpu_lead_clocks) {
        wait_for_device(std::chrono::milliseconds(20));
        drive_from_host_clock();
    }
}

void power_on_board(const MachineConfig& config, std::vector<float>* capture) {
    board.wav.close();
    if (board.device) board.device->stop();
    board.device.reset();
    board.config = config;
    board_shared = config.audio == AudioOut::device;
    board.now = 0;
    board.cpu_time = 0;
    board.interrupts_enabled = true;
    board.vectors.fill(nullptr);
    board.vectors[pic_first_vector] = &bios_timer_tick;
    board.pit.reset();
    board.pic.reset();
    board.speaker.reset();
    board.steps = std::make_unique<BandLimitedSteps>(device_rate_hz);
    board.cpu_cycles_owed = 0;
    board.emulated_flags = 0x0002;
    board.last_sound = 0;
    board.next_ms_edge = 0;
    board.output_due = 0;
    board.sound_made = false;
    board.device_lost_reported = false;
    board.device_asleep = false;
    board.port_log.clear();
    board.interrupts_taken.fill(0);
    board.capture = capture;
    // The first megabyte starts zeroed; only a machine powered on again needs it cleared,
    // which spares the first start touching every page of it.
    static bool powered_before = false;
    if (powered_before) memory.fill(0);
    powered_before = true;
    bios_data_reset();
    last_device_ns = host_ns();
    host_drive_ns = 0;
    board.powered = true;
}

void bios_timer_tick() {
    std::uint8_t* ticks = far_pointer(bios_data_segment, bios_timer_ticks);
    std::uint32_t count = 0;
    std::memcpy(&count, ticks, sizeof count);
    ++count;
    std::memcpy(ticks, &count, sizeof count);
    port_out(port_pic_command, pic_end_of_interrupt);
}

} // namespace

// ---- Board internals ----------------------------------------------------------------------

TimerClocks machine_now() {
    BoardLock lock;
    return board.now;
}

void machine_advance_to(TimerClocks until) {
    while (board.pit.next_edge() <= until) {
        board.now = board.pit.next_edge();
        board.pit.edge_taken();
        board.pic.raise(0);
        deliver_interrupts();
    }
    if (until > board.now) board.now = until;
}

const MachineConfig& machine_config() {
    return board.config;
}
bool machine_virtual_time() {
    return board.config.audio != AudioOut::device;
}
MachineHooks& machine_hooks() {
    return hooks;
}

void machine_wake() {
    {
        std::lock_guard lock(wake_mutex);
        ++wake_count;
    }
    wake_cv.notify_all();
}

void machine_render_audio(float* out, std::size_t frames) {
    // The device asks for large buffers, which costs it little; the machine runs through them
    // in short slices, and after each one the program, if it was waiting for the device, may
    // answer what happened before the machine goes on: so the next word follows the last one
    // as closely as a slice, not a buffer. A program that does not come back to its wait in
    // time is not waited for again until it does.
    static std::uint64_t not_waited_for = ~std::uint64_t{0};
    for (std::size_t done = 0; done < frames;) {
        const std::size_t slice = std::min(render_slice_frames, frames - done);
        {
            BoardLock lock;
            last_device_ns = host_ns();
            // Every change before the end of these frames must be in before they are read.
            const std::uint64_t end_frame = board.steps->frames_read() + slice;
            const auto end_time = static_cast<TimerClocks>(
                (static_cast<unsigned __int128>(end_frame) * timer_input_hz + device_rate_hz - 1) /
                device_rate_hz);
            machine_advance_to(end_time);
            board.steps->read(out + done, slice);
            if (board.sound_made && !board.first_sound_traced && !board.trace_path.empty()) {
                board.first_sound_traced = true;
                if (std::FILE* trace = std::fopen(board.trace_path.c_str(), "w")) {
                    timespec now{};
                    clock_gettime(CLOCK_REALTIME, &now);
                    std::fprintf(trace, "first_sound_ns %lld\n",
                                 static_cast<long long>(now.tv_sec) * 1'000'000'000LL +
                                     now.tv_nsec);
                    std::fclose(trace);
                }
            }
        }
        done += slice;
        std::unique_lock lock(wake_mutex);
        const bool waiting = program_waiting;
        const std::uint64_t waits = program_waits;
        ++wake_count;
        wake_cv.notify_all();
        if (waiting && waits != not_waited_for && done < frames) {
            if (!program_cv.wait_for(lock, program_answer_limit,
                                     [waits] { return program_waits != waits; }))
                not_waited_for = program_waits;
        }
    }
}

// ---- Power ----------------------------------------------------------------------------------

MachineConfig config_from_environment(const char* program_name, bool display) {
    MachineConfig config;
    config.program_name = program_name;
    config.display = display;
    if (const char* audio = std::getenv("MURML_AUDIO"); audio != nullptr && *audio != '\0') {
        const std::string value = audio;
        if (value == "device") {
            config.audio = AudioOut::device;
        } else if (value == "none") {
            config.audio = AudioOut::none;
        } else if (value.rfind("wav:", 0) == 0 && value.size() > 4) {
            config.audio = AudioOut::wav;
            config.wav_path = value.substr(4);
        } else {
            std::fprintf(stderr,
                         "%s: MURML_AUDIO=%s is not device, wav:FILE, wav:- or none; using "
                         "device\n",
                         program_name, audio);
        }
    }
    if (const char* cpu = std::getenv("MURML_CPU"); cpu != nullptr && *cpu != '\0') {
        if (std::strcmp(cpu, "8088") == 0) {
            config.cpu = CpuClass::i8088;
        } else {
            std::fprintf(stderr, "%s: MURML_CPU=%s is not 8088; using the host's processor\n",
                         program_name, cpu);
        }
    }
    return config;
}

void pc_power_on(const MachineConfig& config) {
    power_on_board(config, nullptr);
    if (const char* trace = std::getenv("MURML_BENCH_TRACE")) board.trace_path = trace;
    board.first_sound_traced = false;
    if (config.audio == AudioOut::wav) {
        // Standard output is no place for sound when it is a terminal.
        const bool to_terminal = config.wav_path == "-" && isatty(STDOUT_FILENO);
        if (to_terminal || !board.wav.open(config.wav_path, device_rate_hz)) {
            std::fprintf(stderr, "%s: cannot write %s: %s; going on without sound\n",
                         config.program_name.c_str(), wav_name().c_str(),
                         to_terminal ? "it is a terminal" : std::strerror(errno));
        }
    }
    if (config.audio == AudioOut::device) {
        board.device = open_device();
        last_device_ns = host_ns();
        board.device->start();
    }
    if (config.display) {
        display_attach();
    } else {
        cli_terminal_attach(config.tokens_from_input);
    }
    // After the terminal's handlers, which it passes the signal on to.
    if (board.wav.is_open()) WavWriter::finish_on_ending_signals();
}

bool pc_power_off() {
    if (!board.powered) return true;
    board.device_asleep = false;
    bool written = true;
    if (board.device) {
        // Feed the device until the last sound has been through its buffers, but never wait
        // on a device that has stopped.
        const TimerClocks target = board.sound_made ? board.last_sound + drain_tail_clocks : 0;
        const auto deadline = host_clock::now() + std::chrono::milliseconds(1000);
        while (machine_now() < target && host_clock::now() < deadline) {
            wait_for_device(std::chrono::milliseconds(20));
            drive_from_host_clock();
        }
        if (device_stalled()) {
            abandon_device(std::move(board.device));
        } else {
            board.device->stop();
            board.device.reset();
        }
    }
    {
        BoardLock lock;
        if (board.steps && machine_virtual_time()) {
            output_frames_until(board.now, true);
            // Whatever the latency still holds, up to the machine's last instant.
            const std::uint64_t end_frame =
                board.steps->frame_of(board.now) + BandLimitedSteps::latency_frames;
            if (end_frame > board.steps->frames_read()) {
                const auto rest = static_cast<std::size_t>(end_frame - board.steps->frames_read());
                board.scratch.resize(rest);
                board.steps->read(board.scratch.data(), rest);
                if (board.wav.is_open()) board.wav.write(board.scratch.data(), rest);
                if (board.capture)
                    board.capture->insert(board.capture->end(), board.scratch.begin(),
                                          board.scratch.end());
            }
        }
        if (board.wav.is_open() && !board.wav.close()) {
            report_device("cannot write " + wav_name() + ": " + std::strerror(board.wav.error()));
            written = false;
        }
    }
    if (hooks.power_off) hooks.power_off();
    cli_terminal_detach();
    say_held_notices();
    board.powered = false;
    return written;
}

// ---- Processor --------------------------------------------------------------------------------

void disable_interrupts() {
    BoardLock lock;
    board.interrupts_enabled = false;
}

void enable_interrupts() {
    BoardLock lock;
    board.interrupts_enabled = true;
    deliver_interrupts();
}

void halt() {
    if (hooks.before_wait) hooks.before_wait();
    if (machine_virtual_time()) {
        BoardLock lock;
        // The next event: a timer edge that can interrupt, or the next millisecond.
        if (board.now >= board.next_ms_edge)
            board.next_ms_edge = clocks_from_ms(ms_from_clocks(board.now) + 1);
        TimerClocks next = board.next_ms_edge;
        if (board.interrupts_enabled && !board.pic.masked(0) && board.pit.next_edge() < next)
            next = board.pit.next_edge();
        machine_advance_to(next);
        output_frames_until(board.now);
        return;
    }
    wake_device();
    if (hooks.key_waiting && hooks.key_waiting()) return;
    wait_for_device(std::chrono::milliseconds(100)); // the device wakes it sooner
    drive_from_host_clock();
}

void machine_idle_begin() {
    if (machine_virtual_time()) {
        if (board.wav.is_open()) board.wav.flush();
        return;
    }
    if (!board.device || board.device_asleep) return;
    {
        BoardLock lock;
        // Only when all is quiet: a second since the last sound, and no handler of the
        // program's on the timer.
        if (board.now - board.last_sound < timer_input_hz ||
            board.vectors[pic_first_vector] != &bios_timer_tick)
            return;
    }
    if (device_stalled()) return; // a device that stopped answering is not closed
    board.device->stop();
    board.device.reset();
    BoardLock lock;
    board.device_asleep = true;
    host_drive_ns = host_ns();
}

void machine_idle_end() {
    if (board.device_asleep) drive_from_host_clock();
}

std::uint16_t read_flags() {
    std::uint16_t flags = 0;
    if (board.config.cpu == CpuClass::i8088) {
        // The 8088 has no bits 12-15: they always read as ones.
        return static_cast<std::uint16_t>(board.emulated_flags | 0xF000);
    }
#if defined(__x86_64__) || defined(__i386__)
    std::uintptr_t value = 0;
    asm volatile("pushf\n\tpop %0" : "=r"(value) : : "memory");
    flags = static_cast<std::uint16_t>(value);
#else
    flags = board.emulated_flags;
#endif
    return flags;
}

void write_flags(std::uint16_t flags) {
    if (board.config.cpu == CpuClass::i8088) {
        board.emulated_flags = flags;
        return;
    }
#if defined(__x86_64__) || defined(__i386__)
    // Only the arithmetic, direction and nested-task bits can change in user mode; the
    // interrupt flag and the privilege level stay as they are.
    std::uintptr_t value = 0;
    asm volatile("pushf\n\tpop %0" : "=r"(value) : : "memory");
    value = (value & ~static_cast<std::uintptr_t>(0xFFFF)) | flags;
    asm volatile("push %0\n\tpopf" : : "r"(value) : "memory", "cc");
#else
    board.emulated_flags = flags;
#endif
}

void delay_loop(std::uint16_t iterations) {
    if (board.config.cpu != CpuClass::i8088) return;
    board.cpu_cycles_owed += cycles_of_delay_loop(iterations);
    const TimerClocks clocks = board.cpu_cycles_owed / cpu_cycles_per_timer_clock;
    board.cpu_cycles_owed %= cpu_cycles_per_timer_clock;
    if (clocks > 0) cpu_spend(clocks);
}

// ---- Ports ------------------------------------------------------------------------------------

void port_out(std::uint16_t port, std::uint8_t value) {
    if (port == port_speaker && board.device_asleep) wake_device();
    {
        BoardLock lock;
        const TimerClocks when = event_time();
        if (board.logging) board.port_log.push_back({port, value, when});
        switch (port) {
        case port_pit_channel0:
        case port_pit_control:
            board.pit.write(port, value, when);
            break;
        case port_pic_command:
        case port_pic_mask:
            board.pic.write(port, value);
            deliver_interrupts();
            break;
        case port_speaker:
            if (const int delta = board.speaker.write(value); delta != 0)
                on_speaker_change(when, delta);
            break;
        default:
            break;
        }
    }
    if (port == port_speaker && board.config.cpu == CpuClass::i8088) {
        board.cpu_cycles_owed += cycles_per_speaker_write;
        const TimerClocks clocks = board.cpu_cycles_owed / cpu_cycles_per_timer_clock;
        board.cpu_cycles_owed %= cpu_cycles_per_timer_clock;
        cpu_spend(clocks);
    }
}

std::uint8_t port_in(std::uint16_t port) {
    BoardLock lock;
    switch (port) {
    case port_pit_channel0:
        return board.pit.read(port, event_time());
    case port_pic_command:
    case port_pic_mask:
        return board.pic.read(port);
    case port_speaker:
        return board.speaker.value();
    default:
        return 0xFF;
    }
}

// ---- Vectors and memory -----------------------------------------------------------------------

InterruptHandler dos_get_vector(std::uint8_t number) {
    BoardLock lock;
    return board.vectors[number];
}

void dos_set_vector(std::uint8_t number, InterruptHandler handler) {
    BoardLock lock;
    board.vectors[number] = handler;
}

std::uint8_t* far_pointer(std::uint16_t segment, std::uint16_t offset) {
    return &memory[(static_cast<std::size_t>(segment) << 4) + offset];
}

// ---- Tests ------------------------------------------------------------------------------------

void machine_power_on_for_test(CpuClass cpu, std::vector<float>* capture) {
    MachineConfig config;
    config.audio = AudioOut::none;
    config.cpu = cpu;
    power_on_board(config, capture);
    board.logging = true;
}

void machine_power_off_for_test() {
    pc_power_off();
    board.capture = nullptr;
    board.logging = false;
}

const std::vector<PortWrite>& port_log() {
    return board.port_log;
}
void clear_port_log() {
    board.port_log.clear();
}
std::uint64_t interrupts_taken(std::uint8_t vector) {
    return board.interrupts_taken[vector];
}
bool interrupts_are_enabled() {
    return board.interrupts_enabled;
}
std::uint8_t pic_mask_register() {
    return board.pic.read(port_pic_mask);
}
std::uint8_t pit_control_word() {
    return board.pit.control();
}
std::uint16_t pit_divisor() {
    return board.pit.divisor();
}
