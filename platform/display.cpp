#include "display.h"

#include <cstdio>

#include "key_decoder.h"
#include "keyboard.h"
#include "machine.h"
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

// Moves the keys the terminal has into the keyboard buffer.
void pump_keys() {
    if (!terminal_taken()) return;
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

} // namespace

void display_attach() {
    std::string problem;
    if (!terminal_take(problem)) {
        std::fprintf(stderr, "%s: %s\n", machine_config().program_name.c_str(), problem.c_str());
        dos_exit(1);
    }
    static Presenter the_presenter(terminal_output());
    static KeyDecoder the_decoder;
    presenter = &the_presenter;
    decoder = &the_decoder;
    terminal_bind_keys(the_decoder);
    wait_until_large_enough();

    keyboard_attach(&terminal_keys);
    MachineHooks& hooks = machine_hooks();
    hooks.before_wait = [] {
        pump_keys();
        present();
    };
    hooks.key_waiting = [] { return terminal_taken() && terminal_input_ready(); };
    hooks.power_off = [] {
        present();
        terminal_give_back();
        if (keyboard_source() == &terminal_keys) keyboard_attach(nullptr);
    };
}
