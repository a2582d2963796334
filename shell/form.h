// A table-driven editor for forms: titled input fields at fixed places on the screen. The
// screen itself is the editing buffer; after every change the field's cells are copied back
// into its record. Enter speaks the focused field, F10 speaks it while recording it, Esc and
// Enter on the form's last field (its exit field) end the editing.
#pragma once

#include <cstdint>

struct FormField {
    std::int16_t title_row = 0;
    std::int16_t title_col = 0;
    char title[42] = {}; // empty: the end of the form table
    std::int16_t text_row = 0;
    std::int16_t text_col = 0;
    // The initial text until the field is first stored; from then on exactly `width`
    // characters as the screen shows them.
    char text[82] = {};
    std::int16_t width = 0; // cells, 0 to 81
    std::int16_t kind = 0;  // what the field accepts
};

// Input kinds: what a typed character (bit 7 cleared) must be to enter a field.
enum FieldKind : std::int16_t {
    kind_none = 0,      // not editable; the cursor is hidden on it
    kind_printable = 1, // 32-126
    kind_digits = 2,    // 0-9 and space
    kind_signed = 3,    // 0-9, '-' and space
    kind_time = 4,      // 0-9, ':' and space
    kind_yes_no = 5,    // y, n, Y, N; entered as Y and N
    kind_range = 6,     // from the first digit of the title to the next digit in it
};

// 1 for insert, 0 for overwrite; shared by every form and kept between calls.
extern std::int16_t insert_mode;

constexpr std::int16_t form_escaped = 255;

// Edits `form` (at least one field before its empty record) from field `first` on.
// Returns form_escaped after Esc, or the exit field's index after Enter on it; the cursor is
// hidden either way. Only the fields' texts change.
std::int16_t form_edit(FormField* form, std::int16_t first);
// Every title and text in the normal combination; returns the number of fields.
std::int16_t draw_fields(const FormField* form);
// Gives field `index` the focus: cursor shape and place, `previous` plain and `index`
// highlighted, keys typed ahead dropped. Returns the field's last column.
std::int16_t focus_field(std::int16_t index, std::int16_t previous, const FormField* form);
// Copies the field's `width` cells from the screen into its text.
void store_field(FormField* form, std::int16_t index);
// Puts an accepted character into field `index` at the cursor, inserting or overwriting.
void type_char(char character, std::int16_t index, FormField* form);

// insert_mode back to overwrite (tests).
void reset_form_editor();
