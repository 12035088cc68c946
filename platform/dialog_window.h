// A dialog in a window of its own, drawn by a Dear ImGui context over OpenGL. Input
// comes through the message pump (platformPeekMessage), so the test events of
// ENGINE_TEST_EVENTS reach it too; ImGui's input state is fed from those messages, one
// button change per frame. The list and control dialogs are built on it.
#pragma once

#include <SDL.h>
#include <imgui.h>

#include <cstdint>
#include <string>
#include <vector>

struct DialogWindow {
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  ImGuiContext* imgui = nullptr;
  bool rendererReady = false;
  int width = 0, height = 0;
  uint64_t lastFrame = 0;
  // What was current before the dialog opened, current again once it closes: a dialog
  // over the running game hands the game's drawing back.
  SDL_Window* previousGlWindow = nullptr;
  SDL_GLContext previousGl = nullptr;
  ImGuiContext* previousImgui = nullptr;
};

// Makes the window (topmost if asked) and its ImGui context with a font of fontSize pixels
// that covers texts; false when no window could be made. The window comes up centred on
// `over` when that is a window larger than 320 x 240, else on the screen.
bool openDialogWindow(DialogWindow& w, const char* title, int width, int height, bool topmost, float fontSize,
                      const std::vector<std::string>& texts, SDL_Window* over = nullptr);

// Hands waiting messages to ImGui up to the first button change or key press, so that a
// press and its release fall in separate frames; input sent to other windows is dropped.
// False when the window was closed or the program asked to quit; *any tells whether a
// message came, *displayChanged (when given) whether the displays changed (a monitor came,
// went or changed its mode), *key (when given) the virtual key pressed (0 none).
bool feedDialogMessages(DialogWindow& w, bool* any, bool* displayChanged = nullptr, uint32_t* key = nullptr);

// Starts a frame with one undecorated ImGui window over the whole client area.
void beginDialogFrame(DialogWindow& w);

// Ends the frame begun by beginDialogFrame and shows it.
void endDialogFrame(DialogWindow& w);

void closeDialogWindow(DialogWindow& w);

// The window of the dialog opened last of those open (a box over them belongs to it), or null.
SDL_Window* topDialogWindow();

// Shows a window of ours that a dialog or box has uncovered (its expose message) as it
// was: an open dialog its last frame, any other window the game's last frame
// (g_windowHooks.repaintMainWindow), with no game code run. The GL and ImGui contexts
// current at the call are current again after it.
void repaintUncovered(void* window);
