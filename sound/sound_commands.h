// The sd command family: scripts drive the 30 sound slots.
#pragma once

void cmd_sd(void* vm);             // slot, file, fade, delay, volume, pan, loops, start
void cmd_sd_create(void* vm);      // starts sound output
void cmd_sd_getFile(void* vm);     // slot, result: the slot's file name
void cmd_sd_load(void* vm);        // slot, file: loads without playing
void cmd_sd_loopSample(void* vm);  // slot, restart, start, end (samples)
void cmd_sd_loopTime(void* vm);    // slot, restart, start, end (milliseconds)
void cmd_sd_nowSample(void* vm);   // slot, result
void cmd_sd_nowTime(void* vm);     // slot, result
void cmd_sd_panpot(void* vm);      // slot, pan, fade
void cmd_sd_pause(void* vm);       // slot, flag (0 resumes)
void cmd_sd_play(void* vm);        // slot, fade, volume, pan, loops, start
void cmd_sd_seekSample(void* vm);  // slot, sample
void cmd_sd_seekTime(void* vm);    // slot, milliseconds
void cmd_sd_status(void* vm);      // slot, result: 0 playing, 1 paused, 2 stopped
void cmd_sd_stop(void* vm);        // slot, fade, delay
void cmd_sd_totalSample(void* vm); // slot, result
void cmd_sd_totalTime(void* vm);   // slot, result
void cmd_sd_volume2(void* vm);     // slot, volume, fade
void cmd_sd_volume(void* vm);      // slot, volume, fade
