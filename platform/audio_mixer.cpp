// The mixing core: every playing voice is read at its own rate (linear interpolation over
// a 32.32 fixed-point position), scaled by its two gains and summed in single precision;
// the sum is rounded and clamped to signed 16 bits.
#include "platform/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kChunkFrames = 256;

template <int Bits>
inline float sampleAt(const uint8_t* data, uint32_t index) {
  if constexpr (Bits == 8) {
    return static_cast<float>((static_cast<int>(data[index]) - 128) * 256);
  } else {
    int16_t value;
    __builtin_memcpy(&value, data + index * 2, 2);
    return static_cast<float>(value);
  }
}

// Mixes up to `frames` frames of one voice into acc (interleaved stereo); returns false
// when a non-looping voice reached its end (it stops there).
template <int Channels, int Bits>
bool mixOne(MixVoice& v, float* acc, int frames, float gainLeft, float gainRight) {
  const uint8_t* data = v.data;
  const uint32_t total = v.frames;
  uint32_t index = static_cast<uint32_t>(v.position >> 32);
  uint32_t frac = static_cast<uint32_t>(v.position);
  const uint32_t stepWhole = static_cast<uint32_t>(v.step >> 32);
  const uint32_t stepFrac = static_cast<uint32_t>(v.step);
  constexpr float kFracScale = 1.0f / 4294967296.0f;
  for (int f = 0; f < frames; ++f) {
    float left, right;
    if (frac == 0) {
      left = sampleAt<Bits>(data, index * Channels);
      right = Channels == 2 ? sampleAt<Bits>(data, index * Channels + 1) : left;
    } else {
      uint32_t next = index + 1;
      if (next >= total) next = v.looping ? 0 : index;
      const float t = static_cast<float>(frac) * kFracScale;
      const float a0 = sampleAt<Bits>(data, index * Channels);
      const float b0 = sampleAt<Bits>(data, next * Channels);
      left = a0 + (b0 - a0) * t;
      if constexpr (Channels == 2) {
        const float a1 = sampleAt<Bits>(data, index * Channels + 1);
        const float b1 = sampleAt<Bits>(data, next * Channels + 1);
        right = a1 + (b1 - a1) * t;
      } else {
        right = left;
      }
    }
    acc[2 * f] += left * gainLeft;
    acc[2 * f + 1] += right * gainRight;
    const uint32_t before = frac;
    frac += stepFrac;
    index += stepWhole + (frac < before ? 1 : 0);
    if (index >= total) {
      if (!v.looping) {
        v.position = 0;
        return false;
      }
      index %= total;
    }
  }
  v.position = (static_cast<uint64_t>(index) << 32) | frac;
  return true;
}

using MixFunction = bool (*)(MixVoice&, float*, int, float, float);

MixFunction mixFunctionFor(const MixVoice& v) {
  if (v.bits == 8) return v.channels == 2 ? mixOne<2, 8> : mixOne<1, 8>;
  return v.channels == 2 ? mixOne<2, 16> : mixOne<1, 16>;
}

// Moves a voice on by `frames` output frames without reading its data.
void advance(MixVoice& v, int frames) {
  const uint64_t ringLength = static_cast<uint64_t>(v.frames) << 32;
  uint64_t position = v.position + v.step * static_cast<uint64_t>(frames);
  if (position >= ringLength) {
    if (!v.looping) {
      v.position = 0;
      v.playing = false;
      return;
    }
    position %= ringLength;
  }
  v.position = position;
}

}  // namespace

uint64_t mixStepForRate(uint32_t rate) { return (static_cast<uint64_t>(rate) << 32) / kMixRate; }

float mixGainOfAttenuation(int32_t hundredthsDb) {
  if (hundredthsDb <= -10000) return 0.0f;
  if (hundredthsDb >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

void mixGainsOf(int32_t volume, int32_t pan, float* left, float* right) {
  const float gain = mixGainOfAttenuation(volume);
  *left = gain * (pan > 0 ? mixGainOfAttenuation(-pan) : 1.0f);
  *right = gain * (pan < 0 ? mixGainOfAttenuation(pan) : 1.0f);
}

void mixVoices(int16_t* out, int frames, MixVoice* const* voices, int count, bool focused) {
  float acc[kChunkFrames * 2];
  for (int done = 0; done < frames; done += kChunkFrames) {
    const int n = std::min(kChunkFrames, frames - done);
    std::fill(acc, acc + 2 * n, 0.0f);
    for (int k = 0; k < count; ++k) {
      MixVoice& v = *voices[k];
      if (!v.playing || !v.data || v.frames == 0) continue;
      const bool audible = (focused || v.globalFocus) && (v.gainLeft != 0.0f || v.gainRight != 0.0f);
      if (!audible) {
        advance(v, n);
        continue;
      }
      if (!mixFunctionFor(v)(v, acc, n, v.gainLeft, v.gainRight)) v.playing = false;
    }
    int16_t* dst = out + 2 * done;
    for (int i = 0; i < 2 * n; ++i) {
      const float rounded = std::nearbyint(acc[i]);
      dst[i] = static_cast<int16_t>(std::clamp(rounded, -32768.0f, 32767.0f));
    }
  }
}
