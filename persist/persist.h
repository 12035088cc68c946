// Public interface of the persist subsystem: the one header other subsystems include.
#pragma once
#include "persist/settings_defaults.h"
