/*
 * Stops the clock at chosen times and compares the word numbers recorded for the token "time" with
 * the expected ones. An announcement is the hour in twelve-hour form, the words for the minute,
 * then word 30 before noon or 31 from noon on.
 */
#include <gtest/gtest.h>

#include <vector>

#include "announce.h"
#include "engine_fixture.h"
#include "interpreter.h"
#include "spoken.h"
#include "still_clock.h"

namespace {

class Announce : public EngineTest {};

struct TimeCase {
    int hour;
    int minute;
    std::vector<int> words;
};

std::vector<Record> words(const std::vector<int>& indexes) {
    std::vector<Record> out;
    out.reserve(indexes.size());
    for (int i : indexes) out.push_back(word_record(i));
    return out;
}

std::vector<TimeCase> time_cases() {
    // Hour 0 is spoken as 12, and minute 0 adds no word. 0:07 gives 12, "oh", 7 and 30; 23:59
    // gives 11, 23 for fifty, 9 and 31.
    std::vector<TimeCase> cases = {
        {0, 0, {12, 30}},        {0, 7, {12, 0, 7, 30}},    {9, 15, {9, 15, 30}},
        {10, 10, {10, 10, 30}},  {11, 59, {11, 23, 9, 30}}, {12, 0, {12, 31}},
        {12, 5, {12, 0, 5, 31}}, {13, 40, {1, 22, 31}},     {23, 21, {11, 20, 1, 31}},
        {1, 0, {1, 30}},         {23, 59, {11, 23, 9, 31}},
    };
    // Every minute of the hour after noon: "oh" and a digit, one word to 19, then the tens
    // with a digit's word unless the digit is 0.
    const auto minute_words = [](int minute) -> std::vector<int> {
        if (minute == 0) return {};
        if (minute < 10) return {0, minute};
        if (minute < 20) return {minute};
        // The first two entries are never read, because minutes below 20 have returned by now.
        // Minute 47 takes entry 4, word 22, and then word 7.
        constexpr int tens_word[] = {0, 0, 20, 21, 22, 23};
        std::vector<int> m = {tens_word[minute / 10]};
        if (minute % 10 != 0) m.push_back(minute % 10);
        return m;
    };
    for (int minute = 0; minute < 60; ++minute) {
        std::vector<int> w = {3};
        const std::vector<int> said = minute_words(minute);
        w.insert(w.end(), said.begin(), said.end());
        w.push_back(31);
        cases.push_back({15, minute, w});
    }
    return cases;
}

TEST_F(Announce, TheClockIsSpokenInTwelveHourForm) {
    for (const TimeCase& c : time_cases()) {
        StillClock clock(1990, 1, 2, 2, c.hour, c.minute, 42);
        EXPECT_EQ(recorded_while([] { speak_token("TIME"); }), words(c.words))
            << c.hour << ':' << c.minute;
    }
}

TEST_F(Announce, EachClockWordReadsTheClockAfresh) {
    StillClock clock(1990, 1, 2, 2, 9, 15, 0);
    const auto records = recorded_while([&] {
        speak_token("time");
        // Moves the same clock on between the tokens; a time kept from the first one would be
        // announced twice.
        clock.now.tm_hour = 21;
        clock.now.tm_min = 0;
        speak_token("Time");
    });
    EXPECT_EQ(records, words({9, 15, 30, 9, 31}));
}

TEST_F(Announce, TimeToGoAnnouncesThenSaysOopsThenGo) {
    StillClock clock(1990, 1, 2, 2, 12, 0, 0);
    // The token "to" is answered with word 80, and the sentence still goes on to "go".
    EXPECT_EQ(recorded_while([] { speak_sentence("time to go"); }), words({12, 31, 80, 52}));
}

} // namespace
