// Public interface of the graphics subsystem: the one header other subsystems include.
#pragma once
#include "graphics/device.h"
#include "graphics/device_settings.h"
#include "graphics/canvas.h"
#include "graphics/shaders.h"
#include "graphics/d3d_results.h"
#include "graphics/commands/sprite_commands.h"
#include "graphics/sprites/sprites.h"
#include "graphics/present.h"
#include "graphics/frame_commit.h"
#include "graphics/transitions.h"
#include "graphics/commands/draw_commands.h"
#include "graphics/commands/motion_commands.h"
