/*
 * Presents the sentence-composing screen: it draws the main frame, lays the key line, vocabulary
 * and dividers over it, runs the form editor on compose_form, then redraws the frame and hands
 * back the main menu. compose_form is global and is not reset on entry, so what it holds carries
 * over from one visit to the next until reset_compose_form copies the initial fields back.
 */
#include "compose.h"

#include <iterator>
#include <string>

#include "scheme.h"
#include "shapes.h"
#include "shell.h"
#include "text_page.h"

namespace {

// The array has one entry more than compose_fields, left empty at the end; form_edit is given a
// pointer to the first entry and no length.
constexpr std::array<FormField, compose_fields + 1> initial_compose_form = {{
    {12, 2, " Sentence 1 ", 12, 16, "sp5 Go on  del10  sp7 hit sp6 the sp5 enter sp4 key", 64,
     kind_printable},
    {14, 2, " Sentence 2 ", 14, 16, "sp5 haha sp4 haha sp3 haha sp1 haha sp0 haha haha", 64,
     kind_printable},
    {16, 2, " Sentence 3 ", 16, 16, "sp8 Is any 1 out there del10 sp5 yes del it is i ", 64,
     kind_printable},
    {18, 2, " Sentence 4 ", 18, 16, "", 64, kind_printable},
    {20, 2, " Sentence 5 ", 20, 16, "", 64, kind_printable},
    {22, 2, "    exit    ", 22, 2, "", 0, kind_none},
    {},
}};

constexpr char key_line[] = "  Up"
                            "\x18"
                            " Dn"
                            "\x19"
                            " Lt"
                            "\x1D"
                            "Rt Home End Ins Del Bksp  Enter-speak F1-help F10-save Esc-exit  ";
// From column 2, 78 characters reach column 79 and leave the sides in columns 1 and 80 standing.
static_assert(sizeof key_line - 1 == 78);

// The vocabulary, rows 5-10 from column 4.
constexpr const char* vocabulary_text[] = {
    "oh 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 30 40 50 60 70 80 90",
    " 100 1000 am pm tin time a about after and any are as at away back be buy",
    "  come murm do down eheheh enter ever go good haha have he hello help hey",
    "  his hit hmmm i if in is it key left maybe me my never no not now of ok",
    "    on oops or out quiet repeat right say so talk that the there this",
    "          touch up was we were what who will with wrong yes you",
};
// A seventh string would land on the divider in row 11.
static_assert(std::size(vocabulary_text) == 6);

// Column 14, rows 11-23: joins the dividers between the titles and the sentences.
constexpr char separator[] = "\xC2\xB3\xC5\xB3\xC5\xB3\xC5\xB3\xC5\xB3\xC5\xB3\xC1";
static_assert(sizeof separator - 1 == 13);

} // namespace

std::array<FormField, compose_fields + 1> compose_form = initial_compose_form;

const MenuItem* compose_screen(const MenuItem*) {
    draw_main_frame();
    draw_compose_screen();
    form_edit(compose_form.data(), 0);
    draw_main_frame();
    return main_menu;
}

void draw_compose_screen() {
    text_attr = normal_attribute();
    // draw_sides blanks columns 2 to 79, so the key line in row 3 and the first vocabulary line in
    // row 5 must be written after it.
    draw_sides(3, 1, 80);
    draw_sides(5, 1, 80);
    draw_divider(4, 1, 80);
    for (int row = 11; row <= 21; row += 2) draw_divider(static_cast<std::int16_t>(row), 1, 80);
    // Comes after the dividers because its junction characters replace their cells in column 14,
    // in the odd rows 11 to 21.
    put_text_vertical(11, 14, separator);
    put_text(3, 2, key_line);
    for (std::size_t i = 0; i < std::size(vocabulary_text); ++i)
        put_text(static_cast<std::int16_t>(5 + i), 4, vocabulary_text[i]);
    text_attr = selected_attribute();
    put_text(1, 35, " COMPOSE ");
    // The title alone uses the selected combination; form_edit, called next, starts with text_attr
    // back at normal.
    text_attr = normal_attribute();
}

void reset_compose_form() {
    compose_form = initial_compose_form;
}
