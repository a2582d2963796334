#include "token_stream.h"

#include <cstring>

#include "interpreter.h"

namespace {

// A sentence's delimiters, and what ends a token in text that comes in lines.
bool is_stream_delimiter(char c) {
    return c == '\0' || std::strchr(" ,.!?\t\n\r\v\f", c) != nullptr;
}

} // namespace

bool speak_stream(FileHandle file) {
    static char chunk[4'096];
    static char token[stream_token_chars + 1];
    int token_length = 0; // at most stream_token_chars
    bool in_token = false;
    // A UTF-8 byte order mark at the stream's start (an editor's) is no part of its first
    // word: the bytes of it seen so far, or -1 once past the start.
    constexpr char byte_order_mark[] = "\xEF\xBB\xBF";
    int mark_bytes = 0;
    for (;;) {
        const std::int64_t got = file_read_some(file, chunk, sizeof chunk);
        if (got < 0) return false;
        const bool at_end = got == 0;
        const std::int64_t scanned = at_end ? 1 : got;
        for (std::int64_t i = 0; i < scanned; ++i) {
            // The end of the stream ends its last token, as a delimiter would.
            const char c = at_end ? '\0' : chunk[i];
            if (mark_bytes >= 0) {
                if (mark_bytes < 3 && c == byte_order_mark[mark_bytes]) {
                    ++mark_bytes;
                    continue;
                }
                // Not all of the mark: what looked like its start is the first token's.
                for (int k = 0; mark_bytes < 3 && k < mark_bytes; ++k) {
                    token[token_length++] = byte_order_mark[k];
                    in_token = true;
                }
                mark_bytes = -1;
            }
            if (!is_stream_delimiter(c)) {
                if (token_length < stream_token_chars) token[token_length++] = c;
                in_token = true;
                continue;
            }
            if (!in_token) continue;
            token[token_length] = '\0';
            token_length = 0;
            in_token = false;
            speak_token(token);
        }
        if (at_end) return true;
    }
}
