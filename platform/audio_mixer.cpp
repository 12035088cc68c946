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

constexpr float kFracScale = 1.0f / 4294967296.0f;

// n frames from a stretch where every frame read (and, interpolating, the one after it)
// lies inside the ring, so the loop needs no wrap test.
template <int Channels, int Bits, bool Interpolate>
inline void mixRun(const uint8_t* data, uint64_t& position, uint64_t step, float* acc, int n, float gainLeft,
                   float gainRight) {
  uint64_t pos = position;
  for (int f = 0; f < n; ++f) {
    const uint32_t index = static_cast<uint32_t>(pos >> 32);
    float left = sampleAt<Bits>(data, index * Channels);
    float right = Channels == 2 ? sampleAt<Bits>(data, index * Channels + 1) : left;
    if constexpr (Interpolate) {
      const float t = static_cast<float>(static_cast<uint32_t>(pos)) * kFracScale;
      const float nextLeft = sampleAt<Bits>(data, (index + 1) * Channels);
      if constexpr (Channels == 2) {
        const float nextRight = sampleAt<Bits>(data, (index + 1) * Channels + 1);
        right += (nextRight - right) * t;
      }
      left += (nextLeft - left) * t;
      if constexpr (Channels == 1) right = left;
    }
    acc[2 * f] += left * gainLeft;
    acc[2 * f + 1] += right * gainRight;
    pos += step;
  }
  position = pos;
}

// Mixes up to `frames` frames of one voice into acc (interleaved stereo); returns false
// when a non-looping voice reached its end (it stops there).
template <int Channels, int Bits>
bool mixOne(MixVoice& v, float* acc, int frames, float gainLeft, float gainRight) {
  const uint64_t ringEnd = static_cast<uint64_t>(v.frames) << 32;
  const uint64_t step = v.step;
  uint64_t pos = v.position;
  const bool interpolate = (step & 0xFFFFFFFFu) != 0 || (pos & 0xFFFFFFFFu) != 0;
  // Positions below `safeEnd` read only frames inside the ring.
  const uint64_t safeEnd = interpolate ? ringEnd - (1ull << 32) : ringEnd;
  int f = 0;
  while (f < frames) {
    if (pos < safeEnd) {
      const uint64_t safe = (safeEnd - pos + step - 1) / step;
      const int n = static_cast<int>(std::min<uint64_t>(safe, static_cast<uint64_t>(frames - f)));
      if (interpolate)
        mixRun<Channels, Bits, true>(v.data, pos, step, acc + 2 * f, n, gainLeft, gainRight);
      else
        mixRun<Channels, Bits, false>(v.data, pos, step, acc + 2 * f, n, gainLeft, gainRight);
      f += n;
    } else {
      // The ring's last frame: interpolate towards its first one, or hold it at the end.
      const uint32_t index = static_cast<uint32_t>(pos >> 32);
      const uint32_t next = v.looping ? 0 : index;
      const float t = static_cast<float>(static_cast<uint32_t>(pos)) * kFracScale;
      const float a0 = sampleAt<Bits>(v.data, index * Channels);
      const float b0 = sampleAt<Bits>(v.data, next * Channels);
      const float left = a0 + (b0 - a0) * t;
      float right = left;
      if constexpr (Channels == 2) {
        const float a1 = sampleAt<Bits>(v.data, index * Channels + 1);
        const float b1 = sampleAt<Bits>(v.data, next * Channels + 1);
        right = a1 + (b1 - a1) * t;
      }
      acc[2 * f] += left * gainLeft;
      acc[2 * f + 1] += right * gainRight;
      pos += step;
      ++f;
    }
    if (pos >= ringEnd) {
      if (!v.looping) {
        v.position = 0;
        return false;
      }
      pos %= ringEnd;
    }
  }
  v.position = pos;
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
