// Speaking a stream of text: the tokens that arrive on a file handle, as they arrive.
#pragma once

#include "pc.h"

// The longest token kept whole. No word, command or file name is as long (a path has at most
// 4,095 characters); a longer token keeps its first stream_token_chars characters.
constexpr int stream_token_chars = 4'096;

// Reads `file` to its end and speaks its tokens in order, each as soon as it is complete:
// split as a sentence is split (runs of " ,.!?"), and at tabs, line ends and NUL bytes too,
// with no limit on the length of the whole. Memory stays the same however long the stream.
// False, with errno set, when the stream could not be read to its end.
bool speak_stream(FileHandle file);
