/*
 * Runs the editing loop of a form: form_edit draws the fields, gives one the focus and then turns
 * each key into a cursor move, an edit, speech or a recording. An edit changes the cells on the
 * screen first, and store_field then copies them into the record, so whatever stands in those
 * cells becomes the field's text. The column being edited is kept in the hardware cursor, not in a
 * variable. insert_mode is shared by all forms and outlasts each call.
 */
#include "form.h"

#include <algorithm>
#include <cassert>

#include "help.h"
#include "interpreter.h"
#include "key_wait.h"
#include "recording.h"
#include "scheme.h"
#include "text_page.h"

std::int16_t insert_mode = 0;

namespace {

constexpr int field_chars = 81;

struct Cursor {
    std::int16_t row, col;
};

Cursor cursor_now() {
    const std::uint16_t at = get_cursor();
    return {static_cast<std::int16_t>((at >> 8) + 1), static_cast<std::int16_t>((at & 0xFF) + 1)};
}

// A field at column 14 with width 64 ends in column 77. With width 0 the result is text_col - 1,
// so Right leaves such a field at once.
std::int16_t last_column(const FormField& field) {
    return static_cast<std::int16_t>(field.text_col + field.width - 1);
}

// A field of width 0 has no cells to edit, whatever its kind says.
bool editable(const FormField& field) {
    return field.kind != kind_none && field.width > 0;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The character that typing `c` enters into the field, or 0 when the field refuses it.
char accepted(const FormField& field, char c) {
    if (!editable(field)) return 0;
    switch (field.kind) {
    case kind_printable:
        return c >= 32 && c <= 126 ? c : '\0';
    case kind_digits:
        return is_digit(c) || c == ' ' ? c : '\0';
    case kind_signed:
        return is_digit(c) || c == '-' || c == ' ' ? c : '\0';
    case kind_time:
        return is_digit(c) || c == ':' || c == ' ' ? c : '\0';
    case kind_yes_no:
        if (c == 'y' || c == 'Y') return 'Y';
        if (c == 'n' || c == 'N') return 'N';
        return 0;
    case kind_range: {
        // lo is the title's first digit and hi the next digit after it; a title without two
        // digits accepts nothing.
        const char* end = std::find(field.title, field.title + sizeof field.title, '\0');
        // A title with "1-5" takes 1 to 5. The bounds are single digits: "10-20" gives lo 1 and hi
        // 0, which no character meets.
        const char* lo = std::find_if(field.title, end, is_digit);
        const char* hi = lo == end ? end : std::find_if(lo + 1, end, is_digit);
        if (hi == end) return 0;
        return c >= *lo && c <= *hi ? c : '\0';
    }
    default:
        return 0;
    }
}

std::uint16_t input_shape() {
    return insert_mode == 1 ? cursor_insert_shape : cursor_overwrite_shape;
}

// Moves `count` cells of `row` starting at `from` so that they start at `to`.
void move_cells(std::int16_t row, std::int16_t from, std::int16_t to, std::int16_t count) {
    if (count <= 0) return;
    // All the cells are read before the first is written, so the two ranges may overlap in either
    // direction. They are rewritten in the current text_attr.
    char cells[field_chars + 1];
    const auto n = static_cast<std::int16_t>(std::min<int>(count, field_chars));
    get_text(row, from, n, cells);
    put_chars(row, to, n, cells);
}

} // namespace

std::int16_t form_edit(FormField* form, std::int16_t first) {
    text_attr = normal_attribute();
    const std::int16_t count = draw_fields(form);
    assert(count > 0 && "form_edit: a form without fields");
    std::int16_t focused = first;
    std::int16_t previous = 0;
    std::int16_t last = focus_field(focused, previous, form);
    // last is the right edge that the key cases work with, so it has to change together with
    // focused.
    const auto move_to = [&](std::int16_t index) {
        previous = focused;
        focused = index;
        last = focus_field(focused, previous, form);
    };
    const auto next_field = [&] { move_to(static_cast<std::int16_t>((focused + 1) % count)); };
    const auto previous_field = [&] {
        move_to(static_cast<std::int16_t>(focused == 0 ? count - 1 : focused - 1));
    };
    for (;;) {
        const KeyCode key = wait_key(status_clock_row, status_clock_col);
        FormField& field = form[focused];
        const Cursor at = cursor_now();
        switch (scan_code(key)) {
        case scan_esc:
            // Nothing needs storing here: each edit has already copied its field into the record.
            set_cursor_shape(cursor_hidden);
            return form_escaped;
        case scan_backspace:
            if (editable(field) && at.col > field.text_col) {
                // With the cursor in column 20 and last 77, the 58 cells from 20 to 77 move to 19.
                // Column 77 then still holds its old character and is blanked.
                move_cells(at.row, at.col, static_cast<std::int16_t>(at.col - 1),
                           static_cast<std::int16_t>(last - at.col + 1));
                put_chars(at.row, last, 1, " ");
                set_cursor(at.row, static_cast<std::int16_t>(at.col - 1));
                store_field(form, focused);
            }
            break;
        case scan_tab:
        case scan_down:
            next_field();
            break;
        case scan_up:
            previous_field();
            break;
        case scan_enter:
            // Checked before speaking, so the exit field's text is never spoken.
            if (focused == count - 1) {
                set_cursor_shape(cursor_hidden);
                return focused;
            }
            // Even an unedited field is stored first, so what is spoken is the full width as the
            // screen shows it.
            store_field(form, focused);
            speak_sentence(field.text);
            break;
        case scan_f1:
            set_cursor_shape(cursor_hidden);
            help_manual();
            // Brings back the cursor shape hidden above; the cursor goes to the field's first
            // cell, not to where it was.
            last = focus_field(focused, previous, form);
            break;
        case scan_f2:
            draw_fields(form);
            // draw_fields has written every title plain, so the focused one needs its highlight
            // again.
            last = focus_field(focused, previous, form);
            break;
        case scan_f10:
            store_field(form, focused);
            save_sentence(field.text);
            break;
        case scan_home:
            set_cursor(field.text_row, field.text_col);
            break;
        case scan_end:
            set_cursor(field.text_row, last);
            break;
        case scan_left:
            if (at.col > field.text_col) {
                set_cursor(at.row, static_cast<std::int16_t>(at.col - 1));
            } else {
                previous_field();
            }
            break;
        case scan_right:
            if (at.col < last) {
                set_cursor(at.row, static_cast<std::int16_t>(at.col + 1));
            } else {
                next_field();
            }
            break;
        case scan_ins:
            if (editable(field)) {
                insert_mode = insert_mode == 1 ? 0 : 1;
                set_cursor_shape(input_shape());
            }
            break;
        case scan_del:
            if (editable(field)) {
                if (at.col < last)
                    move_cells(at.row, static_cast<std::int16_t>(at.col + 1), at.col,
                               static_cast<std::int16_t>(last - at.col));
                put_chars(at.row, last, 1, " ");
                store_field(form, focused);
            }
            break;
        default:
            if (const char c = accepted(field, key_char(key)); c != 0) type_char(c, focused, form);
            break;
        }
    }
}

std::int16_t draw_fields(const FormField* form) {
    std::int16_t count = 0;
    for (; form[count].title[0] != '\0'; ++count) {
        const FormField& field = form[count];
        text_attr = normal_attribute();
        put_text(field.title_row, field.title_col, field.title);
        put_text(field.text_row, field.text_col, field.text);
    }
    return count;
}

std::int16_t focus_field(std::int16_t index, std::int16_t previous, const FormField* form) {
    const FormField& field = form[index];
    const FormField& before = form[previous];
    set_cursor_shape(field.kind != kind_none ? input_shape() : cursor_hidden);
    set_cursor(field.text_row, field.text_col);
    const std::int16_t last = last_column(field);
    // The previous title goes first: when both indexes are the same, as on opening a form at field
    // 0, the highlight must be written last.
    text_attr = normal_attribute();
    put_text(before.title_row, before.title_col, before.title);
    text_attr = selected_attribute();
    put_text(field.title_row, field.title_col, field.title);
    text_attr = normal_attribute();
    put_text(before.text_row, before.text_col, before.text);
    drain_keys();
    return last;
}

void store_field(FormField* form, std::int16_t index) {
    FormField& field = form[index];
    const auto width = static_cast<std::int16_t>(std::clamp<int>(field.width, 0, field_chars));
    // get_text needs a count of 1 or more, so a field without cells is handled here.
    if (width == 0) {
        field.text[0] = '\0';
        return;
    }
    char cells[field_chars + 1];
    get_text(field.text_row, field.text_col, width, cells);
    // The extra character is the 0x00 from get_text; at the widest, 81, that fills all 82 bytes of
    // text.
    std::copy(cells, cells + width + 1, field.text);
}

void type_char(char character, std::int16_t index, FormField* form) {
    const FormField& field = form[index];
    const std::int16_t last = last_column(field);
    const Cursor at = cursor_now();
    // Inserting in column 20 with last 77 shifts columns 20 to 76 one to the right, and the
    // character in 77 is lost.
    if (at.col < last && insert_mode == 1)
        move_cells(at.row, at.col, static_cast<std::int16_t>(at.col + 1),
                   static_cast<std::int16_t>(last - at.col));
    put_chars(at.row, at.col, 1, &character);
    // put_chars leaves the cursor where it was. In the last column it stays there, so further
    // typing replaces that cell.
    if (at.col < last) set_cursor(at.row, static_cast<std::int16_t>(at.col + 1));
    store_field(form, index);
}

void reset_form_editor() {
    insert_mode = 0;
}
