// The sound device holder, the eight volume channels, voice ducking and the two formulas
// that turn percent volumes and pans into buffer attenuations.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

struct AudioDevice;

class CSoundDevice {
 public:
  // Opens the default playback device and sets its cooperative level on the main window;
  // true when the device exists afterwards, false after a reported failure.
  bool create();
  AudioDevice* device = nullptr;  // the IDirectSound8 in its place; null until created
};
extern CSoundDevice g_soundDevice;

// One channel: the volume in percent and the enabled value (1 audible, 0 silent; a factor).
struct VolumeMute {
  int32_t volume;
  int32_t enabled;
};
enum SoundChannel : int {
  kChannelFlag = 0,  // StreamBufferSize (KB per streaming half), GlobalFocus
  kChannelMaster = 1,
  kChannelMovie = 2,
  kChannelBgm = 3,
  kChannelSe = 4,
  kChannelSysSe = 5,
  kChannelVo = 6,
  kChannelSysVo = 7,
  kChannelCount = 8,
};
extern VolumeMute g_volumeMute[kChannelCount];
// The channel that drives a slot: 0 Movie, 1-2 Bgm, 3-9 Se, 10-14 SysSe, 15-19 SysVo, 20-29 Vo.
SoundChannel channelOfSlot(int slot);

extern int32_t g_hardwareSound;  // "HardwareSound": try hardware buffers first
// Voice ducking settings and state.
extern int32_t g_bgmVolDown, g_bgmMax, g_bgmMin, g_seVolDown, g_seMax, g_seMin, g_fadeVolDown;
extern std::atomic<int32_t> g_voiceDucked;

// The text of a DirectSound result code ("DSERR_NOTFAUND " + hex for unknown codes).
std::string dsResultName(int32_t result);
// e = (enabled × channel volume × Master volume × Master enabled) / 100.
int32_t effectiveChannelVolumeOf(int32_t channelEnabled, int32_t channelVolume);
// The buffer volume (hundredths of a dB) of effective volume e and the two percent volumes.
int32_t volumeToDecibel(int32_t effective, double volume, double volume2);
// The buffer pan of a pan from -100 (left) to 100 (right).
int32_t panToDecibel(double pan);

// What sound needs from the layers above it, filled at start-up (the default: no window).
struct SoundHooks {
  void* (*mainWindow)();  // filled by the shell: the main window, null before it exists
};
extern SoundHooks g_soundHooks;
// The defaults, for tests that check which hooks are filled.
extern const SoundHooks kDefaultSoundHooks;

// Fills the hooks sound owns in lower layers: the frame commit carries out due sound
// requests, and draw2 waits while requests are pending. Called once at start-up.
void initSound();

// sd_create: loads the Vorbis plug-in, creates the device and binds the 30 slots.
void sdCreate();
// Whether sd_create has run (successfully or not) in this run.
bool sdCreateCalled();
// The end of the run: unloads the 30 slots and releases the device.
void shutdownSound();
