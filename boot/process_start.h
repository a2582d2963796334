// What every program does first, before it opens anything.
#pragma once

// Takes each of the standard streams 0, 1 and 2 that is closed with /dev/null, opened the
// wrong way round (standard input for writing, the outputs for reading): no file that the
// program opens then lands on one of them (a WAV file that would take the messages meant
// for standard error), and reading or writing one still fails with EBADF, as on the closed
// stream. And a file size limit (ulimit -f) makes the write that passes it fail with EFBIG,
// told as a full disk is, rather than end the program with SIGXFSZ.
// False, with errno set, when /dev/null cannot be opened.
bool process_start();
