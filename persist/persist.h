// Public interface of the persist subsystem: the one header other subsystems include.
#pragma once
#include "persist/already_file.h"
#include "persist/jump_end.h"
#include "persist/save_commands.h"
#include "persist/save_state.h"
#include "persist/setting_commands.h"
#include "settings/settings.h"
#include "persist/settings_file.h"
