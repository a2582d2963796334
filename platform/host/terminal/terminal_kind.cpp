/*
 * Works out what the terminal can show from the environment and the terminal description, and
 * picks apart raw bytes that a terminal sent back. The two halves share nothing: the first caches
 * its video mode, while the answer parsers keep no state and search the text, so other bytes may
 * surround a reply.
 */
#include "terminal_kind.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include "pc.h"

namespace platform::host::terminal {

namespace {
// Zero means not determined yet; later calls return the stored mode without reading the
// environment again.
std::uint8_t video_mode_found = 0;
}

std::uint8_t terminal_video_mode() {
    if (video_mode_found != 0) return video_mode_found;
    const char* no_color = std::getenv("NO_COLOR");
    if (no_color != nullptr && *no_color != '\0') return video_mode_found = video_mode_bw80;
    int error = 0;
    // With output redirected, standard input stands in as the descriptor for the lookup.
    const int fd = isatty(STDOUT_FILENO) ? STDOUT_FILENO : STDIN_FILENO;
    int colours = 8; // a terminal that cannot be asked is taken for a colour one
    if (std::getenv("TERM") != nullptr && setupterm(nullptr, fd, &error) == OK) {
        colours = tigetnum(const_cast<char*>("colors"));
        del_curterm(cur_term);
    }
    // An absent "colors" capability comes back negative, so it ends as monochrome.
    return video_mode_found = colours >= 8 ? video_mode_colour80 : video_mode_mono80;
}

bool terminal_type_known(int fd) {
    int error = 0;
    if (std::getenv("TERM") == nullptr || setupterm(nullptr, fd, &error) != OK) return false;
    del_curterm(cur_term);
    return true;
}

bool direct_colour_answer_complete(std::string_view answer) {
    const std::size_t start = answer.find("\033[?");
    // The 'c' must follow the introducer: "\033[?62" is still incomplete, "\033[?62;1c" is
    // complete.
    return start != std::string_view::npos && answer.find('c', start) != std::string_view::npos;
}

bool direct_colour_answer_says_yes(std::string_view answer) {
    constexpr std::string_view status_start = "\033P1$r";
    const std::size_t start = answer.find(status_start);
    if (start == std::string_view::npos) return false;
    const std::size_t end = answer.find('m', start);
    if (end == std::string_view::npos) return false;
    // The attributes as ";" p1 ";" p2 ... "m", so that each parameter has its bounds.
    const std::string attributes =
        ";" + std::string(answer.substr(start + status_start.size(),
                                        end + 1 - start - status_start.size()));
    for (const std::string_view levels : {";48;2;1;2;3", ";48:2:1:2:3", ";48:2::1:2:3"}) {
        const std::size_t at = attributes.find(levels);
        // The kept final 'm' makes this index valid, and the check rejects longer numbers such as
        // ";48;2;1;2;30".
        if (at != std::string::npos &&
            (attributes[at + levels.size()] == ';' || attributes[at + levels.size()] == 'm'))
            return true;
    }
    return false;
}

int cursor_style_answer(std::string_view answer) {
    // DCS 1 $ r Ps SP q ST, among whatever else came back.
    for (std::size_t at = answer.find("$r"); at != std::string_view::npos;
         at = answer.find("$r", at + 2)) {
        std::size_t end = at + 2;
        int style = 0;
        while (end < answer.size() && end < at + 4 && answer[end] >= '0' && answer[end] <= '9')
            style = style * 10 + (answer[end++] - '0');
        // "$r2 q" gives 2; "$r0m", a colour reply, fails here and the search moves on.
        if (end > at + 2 && answer.substr(end, 2) == " q" && style <= 6) return style;
    }
    return -1;
}

} // namespace platform::host::terminal
