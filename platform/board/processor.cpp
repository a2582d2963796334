// The processor's few privileged operations: the interrupt flag, hlt, the flags register,
// and the time its instructions take on an emulated 8088.
#include "processor.h"

#include "board.h"

namespace platform::board {

namespace {
std::uint64_t cycles_owed = 0; // 8088 cycles not yet a whole timer clock
std::uint16_t emulated_flags = 0x0002;
CpuClass cpu_class = CpuClass::host;

bool no_key() {
    return false;
}
// Until the BIOS attaches a source of keys: none arrives.
HaltKeys keys{nullptr, &no_key, false};

bool emulated_8088() {
    return cpu_class == CpuClass::i8088;
}
} // namespace

void processor_reset(CpuClass cpu) {
    cpu_class = cpu;
    cycles_owed = 0;
    emulated_flags = 0x0002;
}

void processor_watch_keys(const HaltKeys& watched) {
    keys = watched;
}

} // namespace platform::board

// ---- The facade: the processor's operations, by the PC's plain names -----------------------

using namespace platform;
using namespace platform::board;

void disable_interrupts() {
    state.interrupts_enabled = false;
}

void enable_interrupts() {
    state.interrupts_enabled = true;
    board::deliver_interrupts();
}

void halt() {
    if (keys.shows_before_wait) keys.before_wait();
    machine_clock().halt(keys.arrived);
}

void halt_while(const std::atomic<std::int16_t>& flag) {
    if (keys.shows_before_wait) {
        // The terminal shows what changed before every halt.
        while (flag.load() != 0) halt();
        return;
    }
    machine_clock().halt_while(flag, keys.arrived);
}

std::uint16_t read_flags() {
    std::uint16_t flags = 0;
    if (emulated_8088()) {
        // The 8088 has no bits 12-15: they always read as ones.
        return static_cast<std::uint16_t>(emulated_flags | 0xF000);
    }
#if defined(__x86_64__) || defined(__i386__)
    std::uintptr_t value = 0;
    asm volatile("pushf\n\tpop %0" : "=r"(value) : : "memory");
    flags = static_cast<std::uint16_t>(value);
#else
    flags = emulated_flags;
#endif
    return flags;
}

void write_flags(std::uint16_t flags) {
    if (emulated_8088()) {
        emulated_flags = flags;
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
    emulated_flags = flags;
#endif
}

void spend_cycles(std::uint32_t cycles) {
    if (!emulated_8088()) return;
    cycles_owed += cycles;
    const TimerClocks clocks = cycles_owed / cpu_cycles_per_timer_clock;
    cycles_owed %= cpu_cycles_per_timer_clock;
    if (clocks > 0) machine_clock().spend(clocks);
}

void delay_loop(std::uint16_t iterations) {
    if (iterations != 0) spend_cycles(cycles_of_delay_loop(iterations));
}
