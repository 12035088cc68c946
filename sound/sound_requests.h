// The `sd` and `sd_stop` cores and the delayed sound requests they may leave for a later
// frame commit. All of it runs on the main thread.
#pragma once
#include <boost/unordered/unordered_flat_map.hpp>
#include <cstdint>

#include "sound/sound_slot.h"

// One delayed request; an empty name asks for a stop (then only the fade counts).
struct PendingSound {
  char name[kSoundNameBytes];
  uint32_t due;  // timeGetTime milliseconds
  int32_t fade, volume, pan, loops, start;
};
// Slot number -> its one request; a new request replaces the old.
extern boost::unordered_flat_map<int32_t, PendingSound> g_pendingSounds;

bool hasPendingSound(int32_t slot);
// Carries out the slot's request at once (before sd, sd_stop and sd_load act on it).
void applyPendingSound(int32_t slot);
// Carries out every request that has fallen due; the frame commit runs it each frame.
void runDueSoundRequests();

// sd: 0, or -1 when an immediate load failed or the slot number is outside 0-29.
int32_t sdPlay(int32_t slot, const char* name, int32_t fade, int32_t delay, int32_t volume, int32_t pan,
               int32_t loops, int32_t start);
// sd_stop: 0 for a recorded request, else CSoundSlot::stop's result (-1: nothing loaded).
int32_t sdStop(int32_t slot, int32_t fade, int32_t delay);
// sd_status: 0 while the slot has a request, else its status; -1 outside 0-29.
int32_t sdStatus(int32_t slot);

// The sound step of the end of a fast-forward: slots 1-9 holding an endless sound that
// the fast-forward only recorded are reloaded and played endlessly, fading in over 1 s,
// at their recorded volume and pan (a running fade's target), paused again where they were.
void restartLoopingSounds();
// Requests waiting for a frame commit (draw2 waits while there are any).
size_t pendingSoundCount();
