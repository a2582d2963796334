// A freshly started machine and speech engine for each test, in virtual time, silent.
#pragma once

#include <gtest/gtest.h>

#include "host.h"
#include "time_source.h"

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    static void power_on(CpuClass cpu);
};

// A clock that stands at one time of day (Tuesday, 2 January 1990).
class FixedTime final : public TimeSource {
  public:
    FixedTime(int hour, int minute, int second = 0);
    std::tm local_now() override;
    int now_ms_within_second() override { return 0; }
    std::tm now{};
};
