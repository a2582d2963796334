#include "board_log.h"

#include <array>

using namespace platform;
using namespace platform::board;

namespace {

std::vector<PortWrite> writes;
std::array<std::uint64_t, 256> taken{};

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
}

void stop_board_log() {
    board::watch({});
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
