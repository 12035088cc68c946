// The sd command family. Slot numbers outside 0-29 are reported on the console and the
// command does nothing (queries answer 0 or "").
#include "sound/sound_commands.h"

#include <string>

#include "runtime/paths.h"
#include "script/script.h"
#include "sound/sound_device.h"
#include "sound/sound_messages.h"
#include "sound/sound_requests.h"
#include "sound/sound_slot.h"

namespace {

// A file argument: the name the slots use, its backslashes turned into slashes, and the
// name as the script wrote it, which the command's own reports give.
struct SoundFileArg {
  std::string name, written;
};

SoundFileArg fileArg(void* vm, int i) {
  SoundFileArg file{g_scriptHost.getArgString(vm, i), {}};
  file.written = file.name;
  scriptPathToSlashes(file.name.data());
  return file;
}

// A query's answer: 0 while the slot has a request or is outside 0-29.
template <int32_t (CSoundSlot::*Query)()>
void answerQuery(void* vm, const char* command) {
  setCommandName(command);
  const int32_t number = argInt(vm, 1);
  CSoundSlot* slot = soundSlot(number);
  g_scriptHost.returnInt(vm, 2, slot && !hasPendingSound(number) ? (slot->*Query)() : 0);
}

// Sound output starts with sd_create: a sound asked for before it cannot play. Said once a
// run, so that a game written to run without sound raises one box at most.
void reportSoundBeforeCreate(const SoundFileArg& file) {
  static bool reported = false;
  if (sdCreateCalled() || reported) return;
  reported = true;
  errorc(kSoundBeforeCreate + file.written, 1);
}

}  // namespace

void cmd_sd(void* vm) {
  setCommandName("sd");
  const SoundFileArg file = fileArg(vm, 2);
  reportSoundBeforeCreate(file);
  // A request of the slot that sdPlay carries out first holds its own spelling meanwhile.
  const std::string outer = holdNameAsWritten(file.written);
  sdPlay(argInt(vm, 1), file.name.c_str(), argInt(vm, 3), argInt(vm, 4), argInt(vm, 5), argInt(vm, 6),
         argInt(vm, 7), argInt(vm, 8));
  holdNameAsWritten(outer);
}

void cmd_sd_create(void*) {
  setCommandName("sd_create");
  sdCreate();
}

void cmd_sd_getFile(void* vm) {
  setCommandName("sd_getFile");
  CSoundSlot* slot = soundSlot(argInt(vm, 1));
  g_scriptHost.returnString(vm, 2, slot ? slot->name : "");
}

void cmd_sd_load(void* vm) {
  setCommandName("sd_load");
  const int32_t number = argInt(vm, 1);
  CSoundSlot* slot = soundSlot(number);
  if (!slot) return;
  applyPendingSound(number);
  const SoundFileArg file = fileArg(vm, 2);
  reportSoundBeforeCreate(file);
  if (g_jumpMode) return;
  const std::string outer = holdNameAsWritten(file.written);
  slot->load(file.name.c_str(), 0, 0);
  holdNameAsWritten(outer);
}

void cmd_sd_loopSample(void* vm) {
  setCommandName("sd_loopSample");
  CSoundSlot* slot = soundSlot(argInt(vm, 1));
  if (!slot) return;
  slot->loopRestart = argInt(vm, 2);
  slot->loopStart = argInt(vm, 3);
  slot->loopEnd = argInt(vm, 4);
}

void cmd_sd_loopTime(void* vm) {
  setCommandName("sd_loopTime");
  CSoundSlot* slot = soundSlot(argInt(vm, 1));
  if (!slot) return;
  const double perMs = slot->sampleRate / 1000.0;
  slot->loopRestart = static_cast<int32_t>(argInt(vm, 2) * perMs);
  slot->loopStart = static_cast<int32_t>(argInt(vm, 3) * perMs);
  slot->loopEnd = static_cast<int32_t>(argInt(vm, 4) * perMs);
}

void cmd_sd_nowSample(void* vm) { answerQuery<&CSoundSlot::getNowSample>(vm, "sd_nowSample"); }
void cmd_sd_nowTime(void* vm) { answerQuery<&CSoundSlot::getNowTime>(vm, "sd_nowTime"); }
void cmd_sd_totalSample(void* vm) { answerQuery<&CSoundSlot::getTotalSample>(vm, "sd_totalSample"); }
void cmd_sd_totalTime(void* vm) { answerQuery<&CSoundSlot::getTotalTime>(vm, "sd_totalTime"); }

void cmd_sd_status(void* vm) {
  setCommandName("sd_status");
  const int32_t status = sdStatus(argInt(vm, 1));
  g_scriptHost.returnInt(vm, 2, status < 0 ? 0 : status);
}

void cmd_sd_panpot(void* vm) {
  setCommandName("sd_panpot");
  CSoundSlot* slot = soundSlot(argInt(vm, 1));
  if (!slot) return;
  if (g_jumpMode)
    slot->pan = argInt(vm, 2);
  else
    slot->setPanpot(argInt(vm, 2), argInt(vm, 3));
}

void cmd_sd_pause(void* vm) {
  setCommandName("sd_pause");
  if (CSoundSlot* slot = soundSlot(argInt(vm, 1))) slot->pause(argInt(vm, 2));
}

void cmd_sd_play(void* vm) {
  setCommandName("sd_play");
  CSoundSlot* slot = soundSlot(argInt(vm, 1));
  if (!slot || g_jumpMode) return;
  slot->seekSample(0);
  slot->setVolume(argInt(vm, 3), 0);
  slot->setPanpot(argInt(vm, 4), 0);
  slot->play(argInt(vm, 5), argInt(vm, 2), argInt(vm, 6));
}

void cmd_sd_seekSample(void* vm) {
  setCommandName("sd_seekSample");
  const int32_t number = argInt(vm, 1);
  CSoundSlot* slot = soundSlot(number);
  if (slot && !hasPendingSound(number)) slot->seekSample(argInt(vm, 2));
}

void cmd_sd_seekTime(void* vm) {
  setCommandName("sd_seekTime");
  const int32_t number = argInt(vm, 1);
  CSoundSlot* slot = soundSlot(number);
  if (slot && !hasPendingSound(number)) slot->seekTime(argInt(vm, 2));
}

void cmd_sd_stop(void* vm) {
  setCommandName("sd_stop");
  const int32_t number = argInt(vm, 1);
  if (g_jumpMode)
    sdStop(number, 0, argInt(vm, 3));
  else
    sdStop(number, argInt(vm, 2), argInt(vm, 3));
}

void cmd_sd_volume2(void* vm) {
  setCommandName("sd_volume2");
  CSoundSlot* slot = soundSlot(argInt(vm, 1));
  if (slot) slot->setVolume2(argInt(vm, 2), g_jumpMode ? 0 : argInt(vm, 3));
}

void cmd_sd_volume(void* vm) {
  setCommandName("sd_volume");
  CSoundSlot* slot = soundSlot(argInt(vm, 1));
  if (!slot) return;
  if (g_jumpMode)
    slot->volume = argInt(vm, 2);
  else
    slot->setVolume(argInt(vm, 2), argInt(vm, 3));
}
