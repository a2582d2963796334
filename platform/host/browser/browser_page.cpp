// The page as the machine's terminal: the text page goes to the page's script whenever the
// program waits and it has changed; the page's keyboard events come in as PC keys.
#include <emscripten.h>

#include <deque>

#include "board.h"
#include "browser.h"
#include "cp437.h"
#include "page_view.h"
#include "pc_keys.h"

namespace platform::host::browser {

namespace {

// Posts the active page's cells (character low, attribute high), the video mode and the
// cursor to the page's script.
EM_JS(void, browser_show_page,
      (const std::uint16_t* cells, int mode, int cursor_row, int cursor_column, int shape), {
          Module["browser"].show_page(HEAPU16.slice(cells >> 1, (cells >> 1) + 2000), mode,
                                      cursor_row, cursor_column, shape);
      });

// Keys wait in the page's own queue and go into the BIOS buffer as it has room for them, so
// that keys typed ahead (or faster than the program reads them) are never lost; every look
// at the keyboard also shows the page.
class BrowserPage final : public bios::KeySource {
  public:
    explicit BrowserPage(bool interactive) : interactive_(interactive) {}

    void type(std::uint16_t code) {
        typed_.push_back(code);
        board::machine_clock().wake();
    }

    void take_ready_keys() override {
        present();
        while (!typed_.empty() && bios::keyboard_room() > 0) {
            bios::keyboard_push(typed_.front());
            typed_.pop_front();
        }
    }
    void before_wait() override { take_ready_keys(); }
    bool input_arrived() override { return !typed_.empty() && bios::keyboard_room() > 0; }
    void give_back() override { present(); }
    void wait_for_input(int timeout_ms) override {
        take_ready_keys();
        if (input_arrived()) return;
        browser_clock().wait_until(board::machine_now() + clocks_from_ms(static_cast<std::uint64_t>(
                                                              timeout_ms > 0 ? timeout_ms : 1)),
                                   true);
    }

  private:
    void present() {
        if (!interactive_) return;
        const PageView view = read_page_view();
        if (shown_valid_ && view.cells == shown_.cells && view.mode == shown_.mode &&
            view.cursor_row == shown_.cursor_row && view.cursor_column == shown_.cursor_column &&
            view.cursor_shape == shown_.cursor_shape)
            return;
        shown_ = view;
        shown_valid_ = true;
        browser_show_page(view.cells.data(), view.mode, view.cursor_row, view.cursor_column,
                          view.cursor_shape);
    }

    bool interactive_;
    std::deque<std::uint16_t> typed_;
    PageView shown_;
    bool shown_valid_ = false;
};

BrowserPage* the_page = nullptr;

} // namespace

bios::KeySource* open_browser_page(bool interactive) {
    static BrowserPage page(interactive);
    the_page = &page;
    return &page;
}

extern "C" {
// A key of the page's keyboard: `key` a PcKey (ORDER PcKey) with `modifiers` held, or, when
// `key` is -1, the character `character` (Unicode), with Alt held when bit modifier::alt is.
EMSCRIPTEN_KEEPALIVE void browser_key(int key, int character, int modifiers) {
    const auto held = static_cast<unsigned>(modifiers);
    std::uint16_t code = 0;
    if (key >= 0 && key < pc_key_count) {
        code = pc_key_code(static_cast<PcKey>(key), held);
    } else if (character > 0) {
        code = pc_char_code(static_cast<char32_t>(character), (held & modifier::alt) != 0);
    }
    if (code != 0 && the_page != nullptr) the_page->type(code);
}
// The glyph of each of the 256 character codes, for the page's font and its text.
EMSCRIPTEN_KEEPALIVE const char32_t* browser_glyphs() {
    return cp437_glyphs.data();
}
}

} // namespace platform::host::browser
