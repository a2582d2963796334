// The emulated IBM PC, as the program sees it: the processor's few privileged operations,
// I/O ports, interrupt vectors, real-mode memory, and the BIOS and DOS services that the
// program calls. Everything here has the meaning it has on a PC running DOS; how the host
// provides it is this folder's business alone.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>

// ---- Processor ------------------------------------------------------------------------

// cli / sti. While interrupts are disabled no interrupt handler runs; a hardware interrupt
// that arrives meanwhile is held by the interrupt controller until they are enabled again.
void disable_interrupts();
void enable_interrupts();

// hlt: waits for the next interrupt, key or millisecond tick of the machine clock, then
// returns. Loops that poll a flag or the clock call it between polls.
void halt();
// while (flag != 0) hlt; the program's wait for its own interrupt handler to finish. The
// machine takes the same interrupts at the same times as that loop would, and may take them
// in runs.
void halt_while(const std::atomic<std::int16_t>& flag);

// pushf / popf. On an 80286 or later bits 12-15 read back as loaded; on an 8088 they always
// read as ones.
std::uint16_t read_flags();
void write_flags(std::uint16_t flags);

// An empty delay loop of `iterations` steps (mov cx, n / loop $); costs the processor's time.
void delay_loop(std::uint16_t iterations);

// What delay_loop(iterations) costs an 8088: mov cx (4), then loop: 17 cycles each time it
// jumps, 5 when it falls through.
constexpr std::uint32_t cycles_of_delay_loop(std::uint16_t iterations) {
    return iterations == 0 ? 0 : 4 + 17u * (iterations - 1u) + 5u;
}

// The time that `cycles` cycles of an 8088 at 4.77 MHz take, spent: a counted loop's own
// instructions tell the processor what they cost. On the host's processor, which runs as
// fast as it does, nothing.
void spend_cycles(std::uint32_t cycles);

// ---- I/O ports --------------------------------------------------------------------------

constexpr std::uint16_t port_pic_command = 0x20;  // 8259A: 0x20 = end of interrupt
constexpr std::uint16_t port_pic_mask = 0x21;     // 8259A: bit n set masks IRQ n
constexpr std::uint16_t port_pit_channel0 = 0x40; // 8253: the system timer's count
constexpr std::uint16_t port_pit_control = 0x43;  // 8253: the control word
constexpr std::uint16_t port_speaker = 0x61;      // 8255 port B: bit 0 timer gate, bit 1 cone

constexpr std::uint8_t pic_end_of_interrupt = 0x20; // non-specific
constexpr std::uint8_t pic_first_vector = 0x08;     // IRQ 0-7 on vectors 8-15

void port_out(std::uint16_t port, std::uint8_t value);
std::uint8_t port_in(std::uint16_t port);

// ---- Interrupt vectors (DOS services 0x35 and 0x25) ---------------------------------------

// A handler is entered with interrupts disabled and returns with iret.
using InterruptHandler = void (*)();
InterruptHandler dos_get_vector(std::uint8_t number);
void dos_set_vector(std::uint8_t number, InterruptHandler handler);

// ---- Real-mode memory ---------------------------------------------------------------------

// The BIOS data area at 0040:0000, as far as the machine fills it in.
constexpr std::uint16_t bios_data_segment = 0x0040;
constexpr std::uint16_t bios_video_mode = 0x0049;       // byte: current video mode
constexpr std::uint16_t bios_screen_columns = 0x004A;   // word
constexpr std::uint16_t bios_cursor_positions = 0x0050; // 8 x (column, row) bytes, one per page
constexpr std::uint16_t bios_cursor_mode = 0x0060;      // last scan line, then first scan line
constexpr std::uint16_t bios_active_page = 0x0062;      // byte
constexpr std::uint16_t bios_timer_ticks = 0x006C;      // dword: ticks since midnight
constexpr std::uint16_t bios_screen_rows = 0x0084;      // byte: rows - 1

constexpr std::uint8_t video_mode_bw80 = 2;
constexpr std::uint8_t video_mode_colour80 = 3;
constexpr std::uint8_t video_mode_mono80 = 7;

// The text pages: the monochrome adapter's (video mode 7) and the colour adapter's.
constexpr std::uint16_t monochrome_text_segment = 0xB000;
constexpr std::uint16_t colour_text_segment = 0xB800;

// The byte at segment:offset of the first megabyte. Holds the BIOS data area (0x0040:0000)
// and the text pages of the display adapters (0xB000:0000 monochrome, 0xB800:0000 colour).
std::uint8_t* far_pointer(std::uint16_t segment, std::uint16_t offset);

// Heap blocks (farmalloc / farfree). far_alloc returns nullptr, with errno set, when the
// block cannot be had.
void* far_alloc(std::uint32_t bytes);
void far_free(void* block);

// ---- BIOS video (interrupt 0x10) ---------------------------------------------------------

struct CursorState {
    std::uint8_t row = 0;    // 0-based
    std::uint8_t column = 0; // 0-based
    std::uint16_t shape = 0; // high byte first scan line, low byte last; bit 13 hides it
};
void bios_set_cursor_shape(std::uint16_t shape);                                         // AH = 1
void bios_set_cursor_position(std::uint8_t page, std::uint8_t row, std::uint8_t column); // AH = 2
CursorState bios_get_cursor(std::uint8_t page);                                          // AH = 3

// ---- BIOS keyboard (interrupt 0x16) ------------------------------------------------------

// AH = 0: removes the next key from the keyboard buffer and returns it, waiting for one if
// the buffer is empty. Scan code in the high byte, character in the low byte.
std::uint16_t bios_read_key();
// AH = 1: true and the waiting key's code when a key is waiting (it stays in the buffer).
bool bios_peek_key(std::uint16_t& code);

// ---- DOS files -----------------------------------------------------------------------------

using FileHandle = int;
constexpr FileHandle no_file = -1;

// Opens a file for reading. Only a regular file that may be read opens: a directory, a
// device, a pipe or a missing file gives no_file, at once.
FileHandle file_open_read(const char* name);
// Opens a file for appending, creating it when it is missing. Only a regular file opens, and
// only by its own name, never through a symbolic link nor when it has other names; errno
// tells why another does not (EINVAL: not a regular file, ELOOP: a symbolic link, EMLINK: a
// file of more than one name, a hard link).
FileHandle file_open_append(const char* name);
// Opens a file as file_open_append does and holds it (a lock, as SHARE gives, that other
// programs honour when they ask for it too): waits while another program holds it. The
// hold ends when the handle is closed. Where the file system cannot lock, the file opens
// all the same, not held.
FileHandle file_open_held(const char* name);
// The file's length in bytes, -1 when it cannot be told.
std::int64_t file_length(FileHandle file);
// Reads up to `bytes` bytes; returns how many were read, -1 on an error.
std::int64_t file_read(FileHandle file, void* buffer, std::uint32_t bytes);
// Reads what has arrived, up to `bytes` bytes, waiting only while nothing has: a device or a
// pipe gives a line or a burst at a time. Returns how many were read, 0 at the end, -1 on an
// error.
std::int64_t file_read_some(FileHandle file, void* buffer, std::uint32_t bytes);
// Appends `bytes` bytes as one whole, in one write at the end of the file: when they cannot
// all be written (a full disk), what was written of them is taken off again (unless another
// writer has appended behind them meanwhile) and false is returned, errno telling why.
bool file_append_whole(FileHandle file, const void* data, std::uint32_t bytes);
void file_close(FileHandle file);
// Closes every file the program has open (fcloseall).
void file_close_all();

// The handle that DOS opens for a program's standard input; never closed by file_close_all.
constexpr FileHandle standard_input = 0;
// Service 0x44, AL = 0 (device information), bit 0: the handle is the console's keyboard,
// not a file or a pipe. Stateless; may be asked before the machine is powered on.
bool file_is_console(FileHandle file);

// ---- DOS --------------------------------------------------------------------------------

// Service 0x0B: true when a keystroke is waiting. Never takes it.
bool dos_key_waiting();

// Interrupt 0x2F, AX = 0x1680: gives the processor away until a key is waiting or the
// second of the time of day changes, whichever comes first.
void release_time_slice();

struct DosTime {
    std::uint8_t hour = 0; // 0-23
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
    std::uint8_t hundredths = 0;
};
DosTime dos_get_time(); // service 0x2C, local time

// The local calendar date and time (the C library's time and localtime).
std::tm local_calendar_time();

// Milliseconds since the program started, on the machine's own clock.
std::uint32_t millisecond_clock();

// Ends the program with the given status, once everything sent to the speaker has been heard.
[[noreturn]] void dos_exit(int status);
