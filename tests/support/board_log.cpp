/*
 * Collects port writes and a tally of interrupts by vector through two callbacks handed to
 * board::watch. The log is one state for the whole test program, and it stays readable after the
 * watch stops, until the next start or clear.
 */
#include "board_log.h"

#include <array>

#include "pc.h"

using namespace platform;
using namespace platform::board;

namespace {

std::vector<PortWrite> writes;
std::array<std::uint64_t, 256> taken{};
bool logging = false;

void log_port_write(const PortWrite& write) {
    writes.push_back(write);
}

void count_interrupt(std::uint8_t vector) {
    ++taken[vector];
}

} // namespace

void start_board_log() {
    writes.clear();
    taken.fill(0);
    board::watch({&log_port_write, &count_interrupt});
    logging = true;
}

void stop_board_log() {
    board::watch({});
    logging = false;
}

const std::vector<PortWrite>& port_log() {
    return writes;
}

void clear_port_log() {
    writes.clear();
}

std::uint64_t interrupts_taken(std::uint8_t vector) {
    return taken[vector];
}

double speaker_rate_while(const std::function<void()>& play) {
    // Only a log opened here is closed here, so a caller's running log goes on.
    const bool started = !logging;
    if (started) start_board_log();
    // Skips the writes a running log already holds.
    const std::size_t from = writes.size();
    play();
    std::vector<TimerClocks> times;
    for (std::size_t i = from; i < writes.size(); ++i) {
        if (writes[i].port == port_speaker) times.push_back(writes[i].clocks);
    }
    if (started) stop_board_log();
    if (times.size() < 2 || times.back() == times.front()) return 0.0;
    // The rate counts intervals, not writes: 101 writes span 100 intervals.
    return static_cast<double>(times.size() - 1) * timer_input_hz /
           static_cast<double>(times.back() - times.front());
}
