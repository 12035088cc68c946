// Hand-over of the sound settings to the sound slots.
#pragma once
#include "sound/sound.h"

// Every slot of the channel's group takes the channel's volume and enabled value.
void handOverChannel(SoundChannel channel);
// Every slot recomputes its volume with the Master pair.
void handOverMaster();
