// The clock word: says the time of day in 12-hour form from the number words.
#pragma once

void announce_time();
