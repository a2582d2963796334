// A freshly started machine and speech engine for each test, in virtual time, silent.
#pragma once

#include <gtest/gtest.h>

#include "host.h"

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    static void power_on(CpuClass cpu);
};
