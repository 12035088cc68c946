// Public interface of the platform subsystem: the one header other subsystems include.
#pragma once
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/dynamic_library.h"
#include "platform/keycodes.h"
#include "platform/events.h"
#include "platform/window.h"
#include "platform/gpu.h"
#include "platform/audio.h"
