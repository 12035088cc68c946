// Public interface of the shell subsystem: the one header other subsystems include.
#pragma once
#include "shell/buttons.h"
#include "shell/cursor_position.h"
#include "shell/custom_cursor.h"
#include "shell/display_modes.h"
#include "shell/effect_command.h"
#include "shell/main_window.h"
#include "shell/network_commands.h"
#include "shell/input_wait.h"
#include "shell/screen_command.h"
#include "shell/save_location.h"
#include "shell/system_commands.h"
#include "shell/test_settings_hook.h"
