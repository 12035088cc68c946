// The game's own cursor: a ".cur" or ".ani" file, or any image whose alpha shapes it.
#pragma once
#include <cstdint>

// Replaces the cursor with the one in path (loose file or archive entry); an empty path,
// or a file that does not load, brings the system arrow back.
void createAlphaCursor(const char* path);
// Steps an animated cursor when its step is due (the message pumps call it).
void stepCursorAnimation();
// Frees the cursor (at exit) and brings the arrow back.
void releaseCustomCursor();

// What is shown now (tests): frames held, the step and the frame it shows.
struct CustomCursorState {
  int frames;
  int step;
  int frame;
  uint32_t stepDueAt;
};
CustomCursorState customCursorState();

// The commands getCursor and setCursor.
void cmd_getCursor(void* vm);
void cmd_setCursor(void* vm);
