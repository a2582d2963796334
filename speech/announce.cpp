/*
 * Reads the DOS clock and plays it word by word: the hour, the minutes unless they are zero, then
 * am or pm. Number words are chosen by index, 1 to 19 standing for themselves.
 */
#include "announce.h"

#include <cstdio>

#include "pc.h"
#include "vocabulary.h"

namespace {
int two_digits(const char* text) {
    return (text[0] - '0') * 10 + (text[1] - '0');
}
} // namespace

void announce_time() {
    const DosTime now = dos_get_time();
    char text[9];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", now.hour % 100u, now.minute % 100u,
                  now.second % 100u);
    int hour = two_digits(text);
    const int minute = two_digits(text + 3);
    bool afternoon = false;
    if (hour > 12) {
        hour -= 12;
        afternoon = true;
    }
    // Noon stays 12 and is pm; hour 0 becomes 12 am.
    if (hour == 12) afternoon = true;
    if (hour == 0) hour = 12;
    play_word(static_cast<std::uint16_t>(hour));
    if (minute > 0) {
        if (minute < 10) play_word(word_oh);
        if (minute < 20) {
            play_word(static_cast<std::uint16_t>(minute));
        } else {
            // The tens start with "20" at index 20: minute 45 plays 4 + 18 = 22, the word 40, then
            // 5.
            play_word(static_cast<std::uint16_t>(minute / 10 + 18));
            if (minute % 10 != 0) play_word(static_cast<std::uint16_t>(minute % 10));
        }
    }
    play_word(afternoon ? word_pm : word_am);
}
