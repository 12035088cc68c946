// lookahead2: the voices of the coming speaker line into the sound cache.
#include "sound/voice_prefetch.h"

#include <cstring>
#include <string>

#include "images/images.h"
#include "settings/settings.h"
#include "script/script.h"
#include "sound/sound_cache.h"

// Preloads each voice name of at least 4 bytes found from the line after the current position in
// script level 2, passing preloadVoice a "vo/000/" prefix buffer; cmd_lookahead2 does it only when
// g_lookaHead is set.
void prefetchVoices() {
  char buffer[32] = "vo/000/";
  const int32_t first = lineAfterCurrentPosition();
  if (first < 0) return;
  for (const std::string& voice : scanVoiceNames(g_scriptLevels[2], static_cast<size_t>(first))) {
    if (voice.size() < 4) continue;
    std::memset(buffer + 7, 0, sizeof buffer - 7);
    preloadVoice(buffer, voice.c_str(), static_cast<int>(voice.size()));
  }
}

void cmd_lookahead2(void*) {
  setCommandName("lookahead2");
  if (g_lookaHead) prefetchVoices();
}
