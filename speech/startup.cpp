/*
 * Reads the video mode and processor class, then sets the screen scheme and the speech timing from
 * them.
 */
#include "startup.h"

#include "interpreter.h"
#include "pc.h"
#include "scheme.h"

std::int16_t cpu_is_at = 0;

std::int16_t get_video_mode() {
    return *far_pointer(bios_data_segment, bios_video_mode);
}

std::int16_t test_cpu_class() {
    const std::uint16_t saved = read_flags();
    // Zero also clears the interrupt flag, until the saved flags are written back.
    write_flags(0);
    const std::uint16_t high_bits = read_flags() & 0xF000;
    write_flags(saved);
    return high_bits == 0xF000 ? 0 : 1;
}

void startup() {
    video_mode = get_video_mode();
    choose_screen_scheme();
    cpu_is_at = test_cpu_class();
    timing_value = cpu_is_at == 1 ? 128 : 15;
    voice_speed = regular_speed;
}
