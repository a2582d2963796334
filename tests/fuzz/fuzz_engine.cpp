/*
 * Gives fuzz inputs the same starting point: the process moves once into a fresh directory under a
 * clock that stands still, and each power-on then removes the old recording and runs startup.
 * Initialization must come first, because a power-on before it would remove a recording from the
 * directory the fuzzer was started in.
 */
#include "fuzz_engine.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "power.h"
#include "recording.h"
#include "startup.h"
#include "testing.h"
#include "time_source.h"

using namespace platform::bios;
using namespace platform::power;

namespace {

// Tuesday, 2 January 1990, 21:47:30: "9 40 7 pm".
class StandingClock final : public TimeSource {
  public:
    std::tm local_now() override {
        // tm_year counts from 1900, and tm_mon, left at 0, means January.
        std::tm now{};
        now.tm_year = 90;
        now.tm_mday = 2;
        now.tm_wday = 2;
        now.tm_hour = 21;
        now.tm_min = 47;
        now.tm_sec = 30;
        return now;
    }
    int now_ms_within_second() override { return 0; }
};

StandingClock standing_clock;
std::string directory;

} // namespace

void fuzz_engine_initialize() {
    std::string pattern = (std::filesystem::temp_directory_path() / "murml-fuzz.XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in pattern, so chdir gets the finished path.
    if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) {
        std::perror("fuzz: cannot make a working directory");
        std::abort();
    }
    directory = pattern;
    set_time_source(&standing_clock);
}

const std::string& fuzz_directory() {
    return directory;
}

void fuzz_engine_power_on(CpuClass cpu) {
    std::remove(recording_file_name);
    machine_power_on_for_test(cpu);
    startup();
    recording_on = 0;
}

// The recording file stays until the next power-on, so a target can still read it after this.
void fuzz_engine_power_off() {
    machine_power_off_for_test();
    recording_on = 0;
}

std::string fuzz_recording() {
    std::ifstream file(recording_file_name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void fuzz_check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}
