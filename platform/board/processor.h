// The processor: its few privileged operations are pc.h's. Internal to the platform.
#pragma once

#include "host.h"

// Puts the processor's own state (flags, cycles owed) to power-on, as a processor of class
// `cpu`.
void processor_reset(CpuClass cpu);
