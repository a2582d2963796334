// What the fuzz targets of the speech engine share: a private working directory and a machine
// in virtual time, powered on afresh for every input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host.h"

// Makes a fresh temporary directory, makes it the working directory (every name that the
// engine opens is relative to it from then on) and stands the clock at a fixed time of day,
// so that "time" says the same words in every run. Call once, from LLVMFuzzerInitialize.
// The fuzzer's own paths (corpus, artifacts) must therefore be absolute.
void fuzz_engine_initialize();

// The working directory's absolute path.
const std::string& fuzz_directory();

// A machine and engine as at program start: powered on in virtual time, silent, start-up done,
// recording off, and no recording file left from an earlier input.
void fuzz_engine_power_on(CpuClass cpu);
void fuzz_engine_power_off();

// The recording file's contents ("" when there is none).
std::string fuzz_recording();

// Ends the run as a crash when `holds` is false, naming what failed.
void fuzz_check(bool holds, const char* what);
