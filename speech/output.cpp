#include "output.h"

#include "interpreter.h"
#include "startup.h"
#include "vocabulary.h"

InterruptHandler old_timer_vector = nullptr;

namespace {

void mask_timer_irq() {
    port_out(port_pic_mask, static_cast<std::uint8_t>(port_in(port_pic_mask) | timer_irq_mask));
}
void unmask_timer_irq() {
    port_out(port_pic_mask, static_cast<std::uint8_t>(port_in(port_pic_mask) & ~timer_irq_mask));
}

void load_timer_divisor(std::uint16_t divisor) {
    port_out(port_pit_control, timer_channel0_mode2);
    port_out(port_pit_channel0, static_cast<std::uint8_t>(divisor & 0xFF));
    port_out(port_pit_channel0, static_cast<std::uint8_t>(divisor >> 8));
}

} // namespace

void play_bits() {
    if (cpu_is_at == 1) {
        play_bits_timed();
    } else {
        play_bits_polled();
    }
}

// The counted output loop, as an 8088 runs it:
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
// costs polled_loop_cycles (261); the delay loop 4 + 17 for each iteration but the last,
// which costs 5. A sample then lasts 253 + 17 * iterations cycles: speed 0 (1 iteration)
// 17,677 samples a second, speed 7 (15) 9,395, speed 20 (41) 5,024.
void play_bits_polled() {
    const std::uint16_t count = sample_count;
    for (std::uint16_t i = 0; i < count; ++i) {
        port_out(port_speaker, static_cast<std::uint8_t>(bit_buffer[i] | speaker_fixed_bits));
        spend_cycles(polled_loop_cycles);
        if (timing_value != 0) delay_loop(timing_value);
    }
}

void play_bits_timed() {
    old_timer_vector = dos_get_vector(timer_interrupt);
    disable_interrupts();
    mask_timer_irq();
    dos_set_vector(timer_interrupt, &sample_tick);
    disable_interrupts();
    load_timer_divisor(timing_value);
    unmask_timer_irq();
    enable_interrupts();

    halt_while(play_busy);

    disable_interrupts();
    mask_timer_irq();
    dos_set_vector(timer_interrupt, old_timer_vector);
    disable_interrupts();
    load_timer_divisor(0); // 65,536: the standard 18.2 ticks a second
    unmask_timer_irq();
    enable_interrupts();
}

void sample_tick() {
    const std::int16_t index = play_index.load(std::memory_order_relaxed);
    if (index < static_cast<std::int16_t>(sample_count.load(std::memory_order_relaxed))) {
        port_out(port_speaker, static_cast<std::uint8_t>(bit_buffer[index] | speaker_fixed_bits));
        play_index.store(static_cast<std::int16_t>(index + 1), std::memory_order_relaxed);
    } else {
        play_busy.store(0);
    }
    port_out(port_pic_command, pic_end_of_interrupt);
}
