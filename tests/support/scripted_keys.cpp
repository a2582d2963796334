/*
 * Feeds a program under test from a queue of groups, each holding either keys or a check to run.
 * The builder methods append groups, and wait_for_input moves through them as the program waits.
 */
#include "scripted_keys.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::bios;

ScriptedKeys& ScriptedKeys::then(std::initializer_list<std::uint16_t> keys) {
    for (const std::uint16_t k : keys) groups_.push_back({{k}, {}});
    return *this;
}

ScriptedKeys& ScriptedKeys::together(std::initializer_list<std::uint16_t> keys) {
    groups_.push_back({keys, {}});
    return *this;
}

ScriptedKeys& ScriptedKeys::check(std::function<void()> look) {
    groups_.push_back({{}, std::move(look)});
    return *this;
}

void ScriptedKeys::wait_for_input(int) {
    // Keys still in the buffer are used up first, so the script does not move on.
    if (!keyboard_empty()) return;
    while (next_ < groups_.size() && groups_[next_].look) groups_[next_++].look();
    // A check that ends the script has no keys after it, so that wait still counts as an overrun.
    if (next_ < groups_.size()) {
        for (const std::uint16_t k : groups_[next_].keys) keyboard_push(k);
        ++next_;
        return;
    }
    ADD_FAILURE() << "the program waits for a key after the end of the script";
    // Esc is offered 50 times; the next wait aborts, which ends a program that loops on Esc.
    if (++overruns_ > 50) std::abort();
    keyboard_push(key::esc);
}

namespace key {

std::uint16_t typed(char c) {
    // Scan codes of the main block, by row of the US keyboard.
    static const char* const rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`",
                                       "\\zxcvbnm,./"};
    static const int first_scan[] = {0x02, 0x10, 0x1E, 0x2B};
    // Lower case is only for finding the key; the result keeps the character as given, so 'A'
    // gives 0x1E41.
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    int scan = 0;
    if (c == ' ') scan = 0x39;
    // strchr also finds the terminating zero, hence the test for '\0'. A character in no row keeps
    // scan code 0.
    for (int r = 0; r < 4 && scan == 0; ++r)
        if (const char* at = std::strchr(rows[r], lower); at != nullptr && lower != '\0')
            scan = first_scan[r] + static_cast<int>(at - rows[r]);
    return static_cast<std::uint16_t>(scan << 8 | static_cast<unsigned char>(c));
}

} // namespace key
