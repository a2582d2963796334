// A line of text in a fixed table: zero-terminated, zero-padded, 81 bytes. A table of them
// ends at an empty record.
#pragma once

struct TextLine {
    char text[81];
};
static_assert(sizeof(TextLine) == 81);
