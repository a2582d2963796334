/*
 * Powers on the test machine, starts the board log and runs startup() before each test, then stops
 * the log, powers off and resets the recording.
 */
#include "engine_fixture.h"

#include "board_log.h"
#include "power.h"
#include "recording.h"
#include "startup.h"
#include "testing.h"

using namespace platform;
using namespace platform::board;
using namespace platform::power;

void EngineTest::SetUp() {
    power_on(CpuClass::host);
}

void EngineTest::TearDown() {
    stop_board_log();
    machine_power_off_for_test();
    recording_reset();
}

void EngineTest::power_on(CpuClass cpu) {
    machine_power_on_for_test(cpu);
    start_board_log();
    startup();
    recording_reset();
}
