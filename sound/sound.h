// Public interface of the sound subsystem: the one header other subsystems include.
#pragma once
#include "sound/sound_commands.h"
#include "sound/voice_prefetch.h"
#include "sound/sound_device.h"
#include "sound/sound_requests.h"
#include "sound/sound_slot.h"
#include "sound/movie/movie_commands.h"
#include "sound/movie/movie_save.h"
#include "sound/movie/sprite_movie.h"
