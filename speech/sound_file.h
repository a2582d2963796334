// Sound files: raw packed 1-bit samples, most significant bit first, under 2,000 bytes.
#pragma once

// Plays the file named `name` through the same path as a word, or says "oops" when it
// cannot be opened, is no regular file, or holds 2,000 bytes or more.
void play_sound_file(const char* name);
