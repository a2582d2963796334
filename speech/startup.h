// Start-up: what the program finds out about the machine once, before anything else runs.
#pragma once

#include <cstdint>

#include "text_page.h" // video_mode

extern std::int16_t cpu_is_at; // a 16-bit flag: 1 on an 80286 or later, 0 on an 8086/8088

// The byte at 0040:0049, zero-extended.
std::int16_t get_video_mode();
// 1 for an 80286 or later, 0 for the 8086/8088 class (whose flags bits 12-15 are always set).
std::int16_t test_cpu_class();

// Sets video_mode, the screen scheme and cursor shapes, cpu_is_at, timing_value and
// voice_speed, in that order.
void startup();
