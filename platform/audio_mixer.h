// The mixing core: one plain function that mixes the playing sound buffers into an
// output block of 44,100 Hz signed 16-bit stereo frames. It needs no device, so tests
// feed it buffers and compare the output sample by sample.
#pragma once
#include <cstdint>

constexpr int kMixRate = 44100;
constexpr int kMixChannels = 2;

// One sound buffer as the mixer sees it: a byte ring in the buffer's own PCM format.
struct MixVoice {
  const uint8_t* data = nullptr;  // the ring, `frames` × blockAlign bytes
  uint32_t frames = 0;            // frames in the ring
  uint16_t channels = 2;          // 1 or 2
  uint16_t bits = 16;             // 8 (unsigned) or 16 (signed)
  uint32_t rate = kMixRate;       // source frames per second
  uint64_t step = 1ull << 32;     // source frames per output frame, 32.32 fixed point
  uint64_t position = 0;          // source frame (high 32 bits) and fraction (low 32 bits)
  float gainLeft = 1.0f;          // volume and pan folded together
  float gainRight = 1.0f;
  bool playing = false;
  bool looping = false;      // wrap at the ring's end; otherwise playing stops there
  bool globalFocus = true;   // false: silent (but moving) while the main window lacks focus
};

// The 32.32 step that plays `rate` source frames per second at the mix rate.
uint64_t mixStepForRate(uint32_t rate);
// Linear gain of an attenuation in hundredths of a decibel: 10^(v/2000), 0 at -10000 or below.
float mixGainOfAttenuation(int32_t hundredthsDb);
// Left and right gains of a buffer volume and pan (both in hundredths of a decibel):
// a pan p > 0 lowers the left side by p, p < 0 the right side by -p.
void mixGainsOf(int32_t volume, int32_t pan, float* left, float* right);

// Mixes `frames` output frames of the playing voices into `out` (interleaved left,
// right), replacing what was there; sums are clamped to 16 bits. Each playing voice
// moves on by `frames` × its step; a non-looping voice stops at its ring's end.
// `focused`: whether the main window has the input focus.
void mixVoices(int16_t* out, int frames, MixVoice* const* voices, int count, bool focused);
