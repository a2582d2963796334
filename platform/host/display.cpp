#include "display.h"

#include <cstdio>
#include <cstdlib>

#include "key_decoder.h"
#include "keyboard.h"
#include "pc.h"
#include "presenter.h"
#include "terminal.h"

namespace {

Presenter* presenter = nullptr;
KeyDecoder* decoder = nullptr;
int exit_row = -1;
int exit_column = -1;

void take_events() {
    const TerminalEvents events = terminal_take_events();
    if ((events.resized || events.resumed) && presenter != nullptr) presenter->redraw_all();
}

// Moves the keys the terminal has into the keyboard buffer. Decoding always reads until the
// library has nothing left, so with nothing to read at the terminal there is nothing to do;
// looking first spares the library's own several looks on every wait.
void pump_keys() {
    if (!terminal_taken() || !terminal_input_ready()) return;
    for (std::uint16_t code : decoder->decode(terminal_input())) keyboard_push(code);
}

void present() {
    if (!terminal_taken()) return;
    take_events();
    const PageView view = read_page_view();
    presenter->present(view, terminal_size());
    if (view.cursor_row != exit_row || view.cursor_column != exit_column) {
        exit_row = view.cursor_row;
        exit_column = view.cursor_column;
        const bool on_page = exit_row < page_rows && exit_column < page_columns;
        terminal_set_exit_position(on_page ? exit_row : page_rows - 1, on_page ? exit_column : 0);
    }
}

// Every look at the keyboard also shows the page: a program that polls for keys without
// waiting still sees its screen current.
class TerminalKeys final : public KeySource {
  public:
    void pump() override {
        pump_keys();
        present();
    }
    void before_wait() override {
        pump_keys();
        present();
    }
    bool input_arrived() override { return terminal_taken() && terminal_input_ready(); }
    void give_back() override;
    void wait_for_input(int timeout_ms) override {
        if (terminal_taken()) terminal_wait(timeout_ms);
    }
};

TerminalKeys terminal_keys;

// Before the program starts: a terminal too small for the page shows a notice until it is
// made large enough. Keys typed meanwhile are not for the program.
void wait_until_large_enough() {
    for (;;) {
        take_events();
        const TerminalSize size = terminal_size();
        if (size.rows >= page_rows && size.columns >= page_columns) return;
        presenter->present(read_page_view(), size);
        terminal_wait(1000);
        decoder->decode(terminal_input());
    }
}

// The last look at the page, then the terminal goes back.
void show_last_page() {
    present();
    terminal_give_back();
}

void TerminalKeys::give_back() {
    show_last_page();
}

} // namespace

KeySource* open_display(const std::string& program_name) {
    std::string problem;
    if (!terminal_take(problem)) {
        std::fprintf(stderr, "%s: %s\n", program_name.c_str(), problem.c_str());
        dos_exit(1);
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
