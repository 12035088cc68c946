// The sd and sd_stop cores and the delayed sound requests.
#include "sound/sound_requests.h"

#include "sound/movie/sprite_movie.h"

#include <cstring>
#include <string>
#include <vector>

#include "graphics/graphics.h"
#include "platform/clock.h"
#include "runtime/paths.h"
#include "script/script.h"
#include "sound/sound_device.h"
#include "sound/sound_messages.h"

boost::unordered_flat_map<int32_t, PendingSound> g_pendingSounds;

namespace {

// Where the sound that a slot loads later (a delayed request, an endless sound a fast-forward
// only recorded) was asked for: the load's reports name that command's line, not the line
// that happens to run when the load comes. Kept with the name it was asked for, and that name
// as the script wrote it (the reports name it so).
struct AskedFor {
  std::string name, written;
  ScriptPlace place;
};
AskedFor g_askedFor[kSoundSlotCount];

void keepAskingPlace(int32_t slot, const char* name) {
  g_askedFor[slot] = {name, nameAsWritten(name), currentScriptPlace()};
}

// Loads the slot's file, reporting at the kept place with the kept spelling when the load is
// the one asked for there. Any other name is reported as it is: the command running now
// may have written the same name otherwise.
bool loadAsAsked(int32_t number, CSoundSlot& slot, const char* name) {
  AskedFor& asked = g_askedFor[number];
  const bool kept = asked.name == name;
  const ScriptPlace* outerPlace = kept ? setReportPlace(&asked.place) : nullptr;
  const std::string outerName = holdNameAsWritten(kept ? asked.written : std::string(name));
  const bool loaded = slot.load(name, 0, 0);
  holdNameAsWritten(outerName);
  if (kept) setReportPlace(outerPlace);
  asked = {};
  return loaded;
}

// Names that do not fit a slot's name field are refused with a report.
bool nameFits(const char* name) {
  if (std::strlen(name) < kSoundNameBytes) return true;
  errorc(std::string(name, 64) + "..." + kSoundNameTooLong, 1);
  return false;
}

void startRequest(int32_t number, CSoundSlot& slot, const PendingSound& request) {
  if (request.name[0] == 0) {
    slot.stop(request.fade);
    std::memset(slot.name, 0, sizeof slot.name);
    return;
  }
  if (!loadAsAsked(number, slot, request.name)) return;
  slot.setVolume(request.volume, 0);
  slot.setPanpot(request.pan, 0);
  slot.play(request.loops, request.fade, request.start);
}

}  // namespace

bool hasPendingSound(int32_t slot) { return g_pendingSounds.contains(slot); }

void applyPendingSound(int32_t slot) {
  auto it = g_pendingSounds.find(slot);
  if (it == g_pendingSounds.end()) return;
  const PendingSound request = it->second;
  g_pendingSounds.erase(it);
  if (CSoundSlot* s = soundSlot(slot)) startRequest(slot, *s, request);
}

void runDueSoundRequests() {
  if (g_pendingSounds.empty()) return;
  const uint32_t now = timeGetTime();
  std::vector<int32_t> due;
  for (const auto& [slot, request] : g_pendingSounds)
    if (static_cast<int32_t>(now - request.due) >= 0) due.push_back(slot);
  for (int32_t slot : due) applyPendingSound(slot);
}

int32_t sdPlay(int32_t slot, const char* name, int32_t fade, int32_t delay, int32_t volume, int32_t pan,
               int32_t loops, int32_t start) {
  CSoundSlot* s = soundSlot(slot);
  if (!s) return -1;
  applyPendingSound(slot);
  g_askedFor[slot] = {};  // this sd replaces whatever the slot was asked for
  if (!nameFits(name)) return -1;
  if (g_jumpMode) {
    s->stop(0);
    if (loops != 0) return 0;  // a sound with a number of plays is dropped while skipping
    std::strcpy(s->name, name);
    s->volume = volume;
    s->pan = pan;
    s->repeatsLeft = -1;
    keepAskingPlace(slot, name);
    return 0;
  }
  if (delay != 0) {
    PendingSound& request = g_pendingSounds[slot];
    std::memset(&request, 0, sizeof request);
    std::strcpy(request.name, name);
    request.due = timeGetTime() + static_cast<uint32_t>(delay);
    request.fade = fade;
    request.volume = volume;
    request.pan = pan;
    request.loops = loops;
    request.start = start;
    keepAskingPlace(slot, name);
    return 0;
  }
  if (!s->load(name, 0, 0)) return -1;
  if (slot >= 1 && slot <= 2) s->setVolume2(g_bgmMax, 0);
  if (slot >= 3 && slot <= 9) s->setVolume2(g_seMax, 0);
  s->setVolume(volume, 0);
  s->setPanpot(pan, 0);
  s->play(loops, fade, start);
  return 0;
}

int32_t sdStop(int32_t slot, int32_t fade, int32_t delay) {
  CSoundSlot* s = soundSlot(slot);
  if (!s) return -1;
  applyPendingSound(slot);
  if (!g_jumpMode && delay != 0) {
    PendingSound& request = g_pendingSounds[slot];
    std::memset(&request, 0, sizeof request);
    request.due = timeGetTime() + static_cast<uint32_t>(delay);
    request.fade = fade;
    return 0;
  }
  if (s->name[0]) std::memset(s->name, 0, sizeof s->name);
  g_askedFor[slot] = {};
  return s->stop(fade);
}

int32_t sdStatus(int32_t slot) {
  CSoundSlot* s = soundSlot(slot);
  if (!s) return -1;
  return hasPendingSound(slot) ? 0 : s->getStatus();
}

size_t pendingSoundCount() { return g_pendingSounds.size(); }

void initSound() {
  g_frameHooks.runDueSoundRequests = runDueSoundRequests;
  g_frameHooks.pendingSoundCount = pendingSoundCount;
  g_frameHooks.spriteMovieCount = spriteMovieCount;
  initSpriteMovies();
}

void restartLoopingSounds() {
  for (int number = 1; number <= 9; ++number) {
    CSoundSlot& slot = g_soundSlots[number];
    if (slot.name[0] == 0 || slot.repeatsLeft > -1) continue;
    char name[kSoundNameBytes];
    std::memcpy(name, slot.name, sizeof name);
    const int32_t volume = slot.volumeFadeTime != 0 ? slot.volumeTarget.load() : slot.volume.load();
    const int32_t pan = slot.panFadeTime != 0 ? slot.panTarget.load() : slot.pan.load();
    const int32_t paused = slot.pausePosition;
    if (!loadAsAsked(number, slot, name)) continue;
    slot.setVolume(volume, 0);
    slot.setPanpot(pan, 0);
    slot.play(0, 1000, 0);
    if (paused != 0) {
      slot.pause(1);
      slot.pausePosition = paused;
    }
  }
}
