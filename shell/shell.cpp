/*
 * Starts the interactive program, draws its basic screen and ends it. shell_start takes the two
 * buffers, draws, greets and enters run_menus, which never comes back; control leaves through
 * exit_screen, reached as a menu handler, or through fatal_exit when a buffer cannot be had.
 * Colours go through text_attr, a shared setting that the frame and title functions set to normal
 * before they write. The sizes of picture and banner are checked at compile time, because their
 * places on the screen depend on them.
 */
#include "shell.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "interpreter.h"
#include "pc.h"
#include "scheme.h"
#include "shapes.h"

// Both are null before shell_start and again once exit_screen has released them.
ScreenBuffer* screen_buffer_0 = nullptr;
ScreenBuffer* screen_buffer_3 = nullptr;

// clang-format off
constexpr char title_picture[title_lines][title_chars + 1] = {
    "                      \xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xBF                      ",
    "                      \xB3  \xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF  \xB3  \xB3                      ",
    "                      \xB3  \xB3                     \xB3  \xB3  \xB3                      ",
    "                      \xB3  \xB3 M U R M  \xEC  E L I N \xB3  \xB3  \xB3                      ",
    "                      \xB3  \xB3                     \xB3  \xB3  \xB3                      ",
    "                      \xB3  \xB3     S P E A K S     \xB3  \xB3\xE8 \xB3                      ",
    "                      \xB3  \xB3                     \xB3  \xB3\xE8 \xB3                      ",
    "                      \xB3  \xB3                     \xB3  \xB3\xE8 \xB3                      ",
    "                      \xB3  \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9  \xB3  \xB3                      ",
    "                      \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xD9                      ",
    "             \xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF             ",
    "             \xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB4  \xEF  \xC3\xC4\xC4\xC4\xC4\xC4\xC4\xB4  \xEF  \xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB4             ",
    "             \xB3        \xC0\xC4\xC4\xC4\xC4\xC4\xD9      \xC0\xC4\xC4\xC4\xC4\xC4\xD9       \xB3  \xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4  \xB3             ",
    "             \xB3      \xDA\xC2\xC2\xC2\xC2\xC2\xC2\xC2\xC2\xC2\xC2\xC2\xC2\xC2\xC2\xC2\xC2\xC2\xC2\xC2\xC2\xC2\xC2\xBF     \xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB4             ",
    "             \xB3    \xC0\xC4\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC5\xC4\xD9   \xB3  \xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4  \xB3             ",
    "             \xB3      \xC0\xC1\xC1\xC1\xC1\xC1\xC1\xC1\xC1\xC1\xC1\xC1\xC1\xC1\xC1\xC1\xC1\xC1\xC1\xC1\xC1\xC1\xC1\xD9     \xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB4             ",
    "             \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9             ",
};
// clang-format on

constexpr char product_banner[banner_chars + 1] =
    " Murmelin  -  105 words spoken by the PC speaker  ";

namespace {

// A literal shorter than its array row compiles and is padded with zeros, so a line that lost a
// character would go unnoticed and leave the picture crooked; this compares each length with
// `chars`. Too long a literal is a compile error anyway.
constexpr bool all_lines_are(const char (&lines)[title_lines][title_chars + 1], int chars) {
    for (const auto& line : lines)
        if (std::char_traits<char>::length(line) != static_cast<std::size_t>(chars)) return false;
    return true;
}

static_assert(all_lines_are(title_picture, title_chars));
static_assert(std::char_traits<char>::length(product_banner) == banner_chars);

constexpr char frame_tees[] = "\xC2\xB3\xC1"; // down tee, line, up tee: rows 23-25

// Shown on the cleared screen while the farewell is spoken, rows 10-16 from column 24.
constexpr const char* closing_notice[] = {
    "Thank you for listening to Murmelin.",
    "",
    "To hear it again from the prompt, type",
    "",
    "      murml hello there",
};

// Returns only with a block: on failure fatal_exit ends the program, so callers need no null
// check. The block is raw memory from far_alloc and goes back through far_free.
ScreenBuffer* take_screen_buffer(const char* failure_message) {
    void* block = far_alloc(sizeof(ScreenBuffer));
    if (block == nullptr) fatal_exit(failure_message);
    return static_cast<ScreenBuffer*>(block);
}

} // namespace

void shell_start() {
    screen_buffer_0 = take_screen_buffer(no_memory_buffer_0);
    screen_buffer_3 = take_screen_buffer(no_memory_buffer_3);
    set_cursor_shape(cursor_hidden);
    draw_main_frame();
    // run_menus draws the title too, but only after the greeting has been spoken; without this
    // call the picture would be absent until then.
    draw_title();
    // The greeting ends with sp7 and a pause, so whatever speeds it used on the way, the menus
    // start at the regular one.
    speak_sentence(greeting_sentence);
    run_menus(main_menu);
}

void draw_main_frame() {
    text_attr = normal_attribute();
    draw_single_box(1, 1, 80, 25);
    draw_divider(3, 1, 80);
    draw_divider(5, 1, 80);
    draw_divider(23, 1, 80);
    // Replaces one character each of the divider, the row inside and the bottom border, so it has
    // to follow the box and the row 23 divider.
    put_text_vertical(23, 53, frame_tees);
    put_text(24, 2, product_banner);
}

void draw_title() {
    text_attr = normal_attribute();
    for (int i = 0; i < title_lines; ++i)
        put_text(static_cast<std::int16_t>(6 + i), 3, title_picture[i]);
}

// The return type only serves to fit MenuHandler; dos_exit ends the program, so run_menus never
// gets a pointer back.
const MenuItem* exit_screen(const MenuItem*) {
    clear_rows(1, 1, 80, 25);
    for (std::size_t i = 0; i < std::size(closing_notice); ++i)
        put_text(static_cast<std::int16_t>(10 + i), 24, closing_notice[i]);
    speak_sentence(farewell_sentence);
    far_free(screen_buffer_0);
    far_free(screen_buffer_3);
    screen_buffer_0 = nullptr;
    screen_buffer_3 = nullptr;
    dos_exit(0);
}

void fatal_exit(const char* message) {
    if (errno == 0) errno = ENOMEM;
    // Clearing the screen may change errno, so the value is kept here and put back for perror,
    // which takes its text from errno.
    const int error = errno;
    clear_rows(1, 1, 80, 25);
    errno = error;
    std::perror(message);
    dos_exit(error);
}
