// Power-on: the settings the machine was started with, and the parts it was wired from.
// Internal to the platform.
#pragma once

#include "host.h"

const MachineConfig& machine_config();
