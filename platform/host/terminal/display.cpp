#include "display.h"

#include <cstdio>
#include <cstdlib>

#include "key_decoder.h"
#include "keyboard.h"
#include "pc.h"
#include "presenter.h"
#include "terminal.h"

namespace platform::host::terminal {

namespace {

Presenter* presenter = nullptr;
KeyDecoder* decoder = nullptr;
// The last decoding stopped at a full keyboard buffer: the library may hold input it has
// already read from the terminal.
bool input_held = false;

void take_events() {
    const TerminalEvents events = terminal_take_events();
    if ((events.resized || events.resumed) && presenter != nullptr) presenter->redraw_all();
}

bool input_waiting() {
    return input_held || terminal_input_ready();
}

// Moves the keys the terminal has into the keyboard buffer, as many as it has room for: the
// rest waits in the terminal's own queue until the program reads keys, so nothing typed
// ahead or pasted is lost, and a flush of the buffer reads and discards it too. While the
// notice of a terminal too small shows, keys are read and dropped: nothing may act behind
// it. Decoding always reads until the library has nothing left, so with nothing to read at
// the terminal there is nothing to do; looking first spares the library's own several looks
// on every wait.
void take_terminal_keys() {
    if (!terminal_taken() || !input_waiting()) return;
    if (presenter->showing_notice()) {
        decoder->decode(terminal_input());
        input_held = false;
        return;
    }
    const int room = bios::keyboard_room();
    if (room <= 0) return;
    const std::vector<std::uint16_t> keys =
        decoder->decode(terminal_input(), static_cast<std::size_t>(room));
    input_held = keys.size() >= static_cast<std::size_t>(room);
    for (std::uint16_t code : keys) bios::keyboard_push(code);
}

void present() {
    if (!terminal_taken()) return;
    take_events();
    presenter->present(read_page_view(), terminal_size());
    terminal_set_exit_row(presenter->first_free_row());
}

// Every look at the keyboard also shows the page, while the buffer is empty: a program that
// polls for keys without waiting still sees its screen current. Keys already in the buffer
// are read without a wait, so the page is shown once they are taken, not after each (a
// paste of thousands of keys would otherwise be drawn key by key).
class TerminalKeys final : public bios::KeySource {
  public:
    void take_ready_keys() override {
        if (bios::keyboard_empty()) present();
        take_terminal_keys();
    }
    void before_wait() override {
        present();
        take_terminal_keys();
    }
    // Input that cannot go into a full buffer is no reason to stop waiting.
    bool input_arrived() override {
        return terminal_taken() && bios::keyboard_room() > 0 && input_waiting();
    }
    int input_fd() override { return terminal_taken() ? terminal_input_fd() : -1; }
    void give_back() override;
    void wait_for_input(int timeout_ms) override {
        if (terminal_taken()) terminal_wait(input_held ? 0 : timeout_ms);
    }
};

TerminalKeys terminal_keys;

// Before the program starts: a terminal smaller than the page is asked to grow; one that
// stays too small even for the page's first 24 rows shows a notice until it is made large
// enough. Keys typed meanwhile are not for the program.
void wait_until_large_enough() {
    terminal_ask_for_size(page_rows, page_columns);
    for (;;) {
        present();
        if (!presenter->showing_notice()) return;
        terminal_wait(1000);
        decoder->decode(terminal_input());
    }
}

// The last look at the page, then the terminal goes back. A terminal that had grown for the
// page gets its old size first, and the page is shown anew at that size.
void show_last_page() {
    present();
    if (terminal_ask_for_old_size()) {
        take_events();
        // Where the page no longer fits, what the terminal shows stays rather than a notice.
        if (rows_shown(read_page_view(), terminal_size()) > 0) present();
    }
    terminal_give_back();
}

void TerminalKeys::give_back() {
    show_last_page();
}

} // namespace

bios::KeySource* open_display(const std::string& program_name) {
    std::string problem;
    if (!terminal_take(problem)) {
        std::fprintf(stderr, "%s: %s\n", program_name.c_str(), problem.c_str());
        return nullptr;
    }
    // Never freed: the exit handlers use them until the process is gone.
    presenter = new Presenter(terminal_output());
    decoder = new KeyDecoder;
    terminal_bind_keys(*decoder);
    wait_until_large_enough();

    // A program that ends through the C library's exit without powering off still leaves
    // its last page on the screen.
    std::atexit(show_last_page);
    return &terminal_keys;
}

} // namespace platform::host::terminal
