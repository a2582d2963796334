// Speaker output: sends the bit_buffer to the speaker port, one sample at a time.
#pragma once

#include <cstdint>

#include "pc.h"

// The ports are the PC's (pc.h); these are the values the program writes to them.
constexpr std::uint8_t speaker_fixed_bits = 0x48;   // bits 3 and 6 set, timer gate (bit 0) clear
constexpr std::uint8_t timer_channel0_mode2 = 0x34; // channel 0, low then high byte, mode 2
constexpr std::uint8_t timer_irq_mask = 0x01;
constexpr std::uint8_t timer_interrupt = 8;

// The interrupt 8 handler found before a timed playback; valid only while one runs.
extern InterruptHandler old_timer_vector;

// Sends sample_count samples and returns after the last: timer-driven on an 80286 or later,
// paced by a counted loop on an 8086/8088. Expects play_busy = 1 and play_index = 0.
void play_bits();
void play_bits_polled();
// The counted loop's own instructions on an 8088 at 4.77 MHz, around the port write and the
// delay loop (see play_bits_polled).
constexpr std::uint32_t polled_loop_cycles = 261;
void play_bits_timed();
// The timer interrupt handler of a timed playback: one sample per tick, then play_busy = 0.
void sample_tick();
