// libFuzzer target: a sound file's header as loadSoundFile recognises it (WAVE, Ogg), and
// Ogg loop comments: the input after the first NUL is the comment list, one per NUL.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sound/loop_comment.h"
#include "sound/sound_cache.h"
#include "tests/fuzz/engine_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  prepareEngineForFuzzing();
  const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  const size_t fileBytes = zero ? static_cast<size_t>(zero - data) : size;
  if (const char* path = writeInputFile("sound.wav", data, fileBytes)) {
    SoundSource source{};
    if (loadSoundFile(path, 0, 0, source)) {
      // A WAVE the decoder takes divides by the block align and the byte rate and reads
      // its data from the file in memory.
      if (source.kind == kSoundKindWave &&
          (source.blockAlign <= 0 || source.bytesPerSecond <= 0 || source.dataLength < 0 ||
           source.dataLength > source.size - kWaveDataOffset))
        __builtin_trap();
      releaseSoundData(source.data);
    }
  }
  if (!zero) return 0;
  std::vector<std::string> texts;
  std::string current;
  for (const uint8_t* p = zero + 1; p < data + size; ++p) {
    if (*p) {
      current += static_cast<char>(*p);
    } else {
      texts.push_back(current);
      current.clear();
    }
  }
  texts.push_back(current);
  std::vector<char*> comments;
  for (std::string& t : texts) comments.push_back(t.data());
  comments.push_back(nullptr);
  const int32_t rate = static_cast<int32_t>(size * 977);
  int32_t points[3] = {};
  if (parseLoopPoints(comments.data(), "fuzz.ogg", rate, 1 << 30, points))
    for (int32_t p : points)
      if (p < 0 || p > (1 << 30)) __builtin_trap();
  return 0;
}
