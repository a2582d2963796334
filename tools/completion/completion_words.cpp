// Prints the names of word_table, one a line: the words that the shell completion offers
// are made from the table itself, so they cannot drift from what murml says.
#include <cstdio>

#include "vocabulary.h"

int main() {
    int count = 0;
    for (const TextLine* line = word_table; line->text[0] != '\0'; ++line, ++count)
        std::printf("%s\n", line->text);
    if (count != recorded_words + 1) {
        std::fprintf(stderr, "completion_words: %d names in word_table, not %d\n", count,
                     recorded_words + 1);
        return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
