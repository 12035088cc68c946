// Voices of the next voiced message line, read into the sound cache ahead of time.
#pragma once

// Preloads every voice of the first speaker line after the current position that names
// one ("vo/" + characters 2-4 + "/" + name + ".ogg"); names under 4 bytes are passed over.
void prefetchVoices();
void cmd_lookahead2(void* vm);  // prefetchVoices when "LookaHead" is on
