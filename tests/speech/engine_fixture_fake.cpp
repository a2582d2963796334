#include "engine_fixture.h"

#include "recording.h"
#include "startup.h"
#include "testing.h"
#include "time_source.h"

void EngineTest::SetUp() {
    power_on(CpuClass::host);
}

void EngineTest::TearDown() {
    machine_power_off_for_test();
    set_time_source(nullptr);
    recording_on = 0;
}

void EngineTest::power_on(CpuClass cpu) {
    machine_power_on_for_test(cpu);
    startup();
    recording_on = 0;
}

std::tm FixedTime::local_now() {
    return now;
}

FixedTime::FixedTime(int hour, int minute, int second) {
    now.tm_year = 90;
    now.tm_mon = 0;
    now.tm_mday = 2;
    now.tm_wday = 2;
    now.tm_hour = hour;
    now.tm_min = minute;
    now.tm_sec = second;
}
