// What the test machine's board did since the log started: its port writes in order, at
// their times, and the interrupts the processor took.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "testing.h"

// Starts a fresh log and watches the board; stop_board_log ends the watch.
void start_board_log();
void stop_board_log();

const std::vector<platform::board::PortWrite>& port_log();
void clear_port_log();
std::uint64_t interrupts_taken(std::uint8_t vector);

// The speaker's writes a second, measured on the machine's clock from the first write that
// `play` makes to its last: the rate a word plays at. Watches the board for the while when
// no log is running.
double speaker_rate_while(const std::function<void()>& play);
