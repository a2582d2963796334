/*
 * Draws the surroundings of the word list, hands the list itself to list_pick with speak_token as
 * the action for a picked word, and restores the main frame afterwards. The two speed functions
 * change the interpreter's own voice_speed and timing_value, so a speed set here is not undone
 * when the screen is left, and the gauge shows whatever speed is current when it is drawn.
 */
#include "sample.h"

#include <iterator>
#include <string>

#include "interpreter.h"
#include "lists.h"
#include "scheme.h"
#include "shapes.h"
#include "shell.h"
#include "text_page.h"
#include "vocabulary.h"

namespace {

constexpr char key_line[] = "  Up"
                            "\x18"
                            "  Down"
                            "\x19"
                            "  Home  End   Enter to speak   F9-F10 Speed   F1-Help   Esc-exit  ";
// The two arrow codes count as one character each; 78 characters from column 2 fill row 3 up to
// column 79, between the frame's sides.
static_assert(sizeof key_line - 1 == 78);

// The vocabulary as fixed text, rows 7-17 from column 28.
constexpr const char* vocabulary_text[] = {
    "       I understand the following words  :",
    " ",
    "oh 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19",
    " 20 30 40 50 60 70 80 90 100 1000  am pm tin time",
    " a about after and any are as at away back be buy",
    " come murm do down eheheh enter ever go good haha",
    "  have he hello help hey his hit hmmm i if in is",
    "  it key left maybe me my never no not now of ok",
    "   on oops or out quiet repeat right say so talk",
    "     that the there this touch up was we were",
    "         what who will with wrong yes you",
};
static_assert(std::size(vocabulary_text) == 11);

constexpr std::int16_t gauge_row = 21;
constexpr std::int16_t gauge_col = 42;
constexpr char gauge_blank[] = "                     ";
static_assert(sizeof gauge_blank - 1 == slowest_speed + 1);

} // namespace

const MenuItem* sample_screen(const MenuItem*) {
    draw_main_frame();
    draw_sample_screen();
    list_pick(10, 10, 10, 10, word_table, speak_token);
    draw_main_frame();
    // When run_menus is already on this menu, it keeps the highlight and draws the title again.
    return main_menu;
}

void draw_sample_screen() {
    text_attr = normal_attribute();
    draw_single_box(8, 8, 14, 14);
    draw_divider(9, 8, 14);
    draw_divider(20, 8, 14);
    draw_sides(3, 1, 80);
    text_attr = selected_attribute();
    put_text(8, 9, " WORD INDEX ");
    put_text(1, 36, " SAMPLE ");
    text_attr = normal_attribute();
    put_text(3, 2, key_line);
    for (std::size_t i = 0; i < std::size(vocabulary_text); ++i)
        put_text(static_cast<std::int16_t>(7 + i), 28, vocabulary_text[i]);
    draw_single_box(19, 41, 23, 4);
    draw_divider(20, 41, 23);
    text_attr = selected_attribute();
    put_text(20, 45, " SPEED CONTROL ");
    text_attr = normal_attribute();
    put_text(21, 38, "F9-");
    put_text(21, 64, "+F10");
    draw_speed_gauge();
}

void speed_plus() {
    // A higher number is slower: from 7 to 8 the timing value goes from 128 to 136 on an 80286,
    // from 15 to 17 on an 8088.
    if (voice_speed < slowest_speed) ++voice_speed;
    timing_value = timing_for_speed(voice_speed);
    draw_speed_gauge();
}

void speed_minus() {
    if (voice_speed > 0) --voice_speed;
    timing_value = timing_for_speed(voice_speed);
    draw_speed_gauge();
}

void draw_speed_gauge() {
    // Blanking first removes the mark in column 50 when the speed drops from 8 to 7, which needs
    // columns 42-49 only.
    put_text(gauge_row, gauge_col, gauge_blank);
    for (int c = gauge_col; c < gauge_col + 1 + voice_speed && c <= gauge_col + slowest_speed; ++c)
        put_text(gauge_row, static_cast<std::int16_t>(c), ">");
}
