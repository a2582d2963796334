/*
 * Holds the manual's text and shows it inside a frame drawn over whatever is on the screen. The
 * table is checked at compile time for line length and for its end record, because the viewer
 * finds the end by looking for an empty line. Showing it follows a fixed order: save the screen,
 * draw the frame and its header, hand the window to list_view until the user leaves, then restore.
 * The menu handler is a thin wrapper around the same routine, so the menu and the F1 key get the
 * same display.
 */
#include "help.h"

#include <iterator>
#include <string>

#include "lists.h"
#include "scheme.h"
#include "shapes.h"
#include "shell.h"
#include "text_page.h"

// clang-format off
constexpr TextLine manual_lines[manual_line_count + 1] = {
    {"                                                                            "},
    {"                         Welcome to Murmelin!                               "},
    {"                                                                            "},
    {"                                                                            "},
    {"                   I understand the following words  :                      "},
    {"                                                                            "},
    {"oh 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 30 40 50 60 70 80 90  "},
    {" 100 1000 am pm tin time a about after and any are as at away back be buy   "},
    {"  come murm do down eheheh enter ever go good haha have he hello help hey   "},
    {"  his hit hmmm i if in is it key left maybe me my never no not now of ok    "},
    {"    on oops or out quiet repeat right say so talk that the there this       "},
    {"          touch up was we were what who will with wrong yes you             "},
    {"                                                                            "},
    {"                                                                            "},
    {"                   I also understand these commands  :                      "},
    {"                                                                            "},
    {"          sp0 - sp20                           del0 - del100                "},
    {"       sp0  = fast voice               del   = 1/2  second pause            "},
    {"       sp7  = regular voice            del1  = 1/10 second pause            "},
    {"       sp20 = slow voice               del10 =  1   second pause            "},
    {"                                                                            "},
    {"                                                                            "},
    {"    The SAMPLE screen enables one to try each word independently, at        "},
    {"    various playback speeds.  Use the cursor up and down keys to select     "},
    {"    a word, then hit the enter key to hear it.  Use the F9 - F10 keys       "},
    {"    to vary the speed of the playback.  To exit hit the x key or esc key.   "},
    {"                                                                            "},
    {"    The COMPOSE screen is a lot of fun.  One may compose up to 5 different  "},
    {"    sentences for playback.  Compose starts off with 3 sentences that I've  "},
    {"    included to spark your imagination.  These can be erased and replaced   "},
    {"    with ones of your own.  See how one can use the sp and del commands     "},
    {"    to produce various effects on the playback?  Sentences which are played "},
    {"    successfully in the Compose screen may be entered from the command line."},
    {"    At the top of the Compose screen you will see a line of available       "},
    {"    editting commands.  These will aid you in quickly typing sentences.     "},
    {"    The cursor up-down keys will move from sentence to sentence.            "},
    {"    Exit by hitting the enter key when exit is outlined, or just hit the    "},
    {"    esc key.  Your sentences will remain until you end the program.         "},
    {"                                                                            "},
    {"       Hit the enter key to hear your sentence.  If you would like to save  "},
    {"    the entire sentence for playback from VELP.EXE, the distributable       "},
    {"    program,  press the F10 key.  Murmelin will speak your sentence as it   "},
    {"    saves it to disk under the name  -  test  - .  Rename the  test  file to"},
    {"    something else before saving another sentence.  VELP.EXE will attempt to"},
    {"    speak any file name passed to it, so you may rename your creations      "},
    {"    as you wish.                                                            "},
    {"                                                                            "},
    {"          Example:  -  save your sentence with the F10 key                  "},
    {"                                                                            "},
    {"                    -  exit Murmelin and at the dos prompt enter :          "},
    {"                                                                            "},
    {"                                 velp test                                  "},
    {"                                                                            "},
    {"                    -  rename your file to an 8 letter name of your choice  "},
    {"                       by typing :                                          "},
    {"                                                                            "},
    {"                                 ren test newname                           "},
    {"                                                                            "},
    {"                    -  now you can play your creation by typing :           "},
    {"                                                                            "},
    {"                                 velp newname                               "},
    {"                                                                            "},
    {"  In this way, you may accumulate as many distributable files as you wish.  "},
    {"  You are free to include these files and the program VELP.EXE with your    "},
    {"  own programs.                                                             "},
    {"                                                                            "},
    {"                                                                            "},
    {"                                                                            "},
    {"    Command line entry :                                                    "},
    {"                                                                            "},
    {"             Simply type the words and commands after Murml                 "},
    {"             from the dos prompt.  When words are entered in                "},
    {"             this fashion, no title screen will be displayed.               "},
    {"                                                                            "},
    {"             One may shell to Murml from another program or call            "},
    {"             Murml from a batch file without disturbing the                 "},
    {"             current screen.                                                "},
    {"                                                                            "},
    {"    Enter any combination of words and commands from the command line.      "},
    {"                                                                            "},
    {"          Example:    murml  hello there del10 sp5 who is it                "},
    {"                                                                            "},
    {"                                                                            "},
    {"                                                                            "},
    {"                                                                            "},
    {},
};
// clang-format on

namespace {

// Taking the array by reference keeps its size in the type, so a table of another size does not
// compile. char_traits is used for the length because it can be evaluated at compile time.
constexpr bool every_line_is(const TextLine (&lines)[manual_line_count + 1], std::size_t chars) {
    for (int i = 0; i < manual_line_count; ++i)
        if (std::char_traits<char>::length(lines[i].text) != chars) return false;
    // The record after the counted lines must be empty. last_index and fill_window stop there;
    // without it they would read past the table.
    return lines[manual_line_count].text[0] == '\0';
}
// Breaks the build when an edit makes a line longer or shorter. Blank lines in the manual must
// therefore be written as 76 spaces: an empty string would fail here, and at run time it would end
// the manual at that point. Adding or removing a line also means changing manual_line_count.
static_assert(every_line_is(manual_lines, manual_line_chars));

// In the PC character set, codes 18 and 19 hex are the up and down arrows. The space after each
// escape matters, since a hex escape takes in every hex digit that follows it.
constexpr char key_help[] = " \x18 \x19 PgUp PgDn Home End eXit";
// sizeof counts the terminator, hence the 1 taken off. Written from column 2, 28 characters end at
// column 29 and stay clear of the vertical line at column 31.
static_assert(sizeof key_help - 1 == 28);
// With its trailing spaces the heading is 16 characters, so from column 36 it ends at column 51,
// short of the line at column 53.
constexpr char manual_heading[] = "Online Manual   ";
// Written downwards from row 1, the three characters land on the top border, the header row and
// the divider in row 3.
constexpr char column_tees[] =
    "\xD1\xB3\xC1"; // down tee on the border, line, up tee on the divider

} // namespace

void help_manual() {
    // This comes before any drawing, or the frame would be saved in place of the caller's screen.
    // There is one buffer for this, so a second save before the restore would lose the first
    // picture.
    save_screen(*screen_buffer_0);
    // The caller's attribute is not kept: text_attr is still normal after the viewer returns, so a
    // caller that needs another one has to set it again.
    text_attr = normal_attribute();
    draw_double_box(1, 1, 80, 25);
    draw_double_divider(3, 1, 80);
    // The tees replace single cells of the box and the divider, so both have to be drawn first; in
    // the other order the lines would cover the tees.
    put_text_vertical(1, 53, column_tees);
    put_text(2, 2, key_help);
    put_text(2, 36, manual_heading);
    put_text_vertical(1, 31, column_tees);
    // 21 rows from row 4 end at row 24, just above the bottom border, and 76 columns from column 3
    // end at column 78, which leaves one blank column inside each side of the box. The width
    // equals the length of a manual line, so each line covers its row completely.
    list_view(4, 3, 76, 21, manual_lines);
    // list_view has blanked its window by now, but the frame is still there; restoring replaces
    // both.
    restore_screen(*screen_buffer_0);
}

// The argument is unnamed because the handler does not depend on which menu it was called from; it
// returns main_menu in every case.
const MenuItem* help_screen(const MenuItem*) {
    help_manual();
    return main_menu;
}
