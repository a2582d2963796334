// Instruction timing of the emulated 8088 at 4.77 MHz (four timer clocks a cycle), for the
// counted output loop of the speaker:
//
//   next:  lodsb            ; the sample
//          or   al, 48h
//          out  61h, al     ; the speaker
//          mov  cx, [delay]
//   wait:  loop wait        ; 17 cycles taken, 5 the last time
//          dec  bx
//          jnz  next
//
// The loop body around the port write, with the bus's wait states and the refresh cycles,
// costs 261 cycles; the delay loop 4 + 17 for each iteration but the last, which costs 5.
//
// A sample then lasts 253 + 17 * iterations cycles: speed 0 (1 iteration) 17,677 samples a
// second, speed 7 (15) 9,395, speed 20 (41) 5,024.
#pragma once

#include <cstdint>

constexpr std::uint32_t cycles_per_speaker_write = 261;

constexpr std::uint32_t cycles_of_delay_loop(std::uint16_t iterations) {
    // mov cx (4), then loop: 17 cycles each time it jumps, 5 when it falls through.
    return iterations == 0 ? 0 : 4 + 17u * (iterations - 1u) + 5u;
}
