// Cursors from files. SDL has no animated cursors: each frame of an ".ani" becomes a
// cursor of its own and the pumps switch between them when a step is due.
#include "shell/custom_cursor.h"

#include <cstring>
#include <string>
#include <vector>

#include "images/cursor_file.h"
#include "images/image.h"
#include "images/image_cache.h"
#include "settings/settings.h"
#include "platform/clock.h"
#include "platform/cursor.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "script/script.h"

namespace {

// sequence lists frame indices in display order and steps holds each position's duration; step is
// the current position in sequence and stepStart the time it began.
struct CustomCursor {
  std::vector<void*> cursors;  // one per frame
  std::vector<int32_t> sequence;
  std::vector<int32_t> steps;  // 1/60 s
  size_t step = 0;
  uint32_t stepStart = 0;
};
CustomCursor g_custom;

// Precondition: sequence[step] must index into cursors; restarting stepStart times the next switch
// from now.
void show(size_t step) {
  g_custom.step = step;
  g_custom.stepStart = timeGetTime();
  platformSetCursor(g_custom.cursors[static_cast<size_t>(g_custom.sequence[step])]);
}

void adoptFrames(const std::vector<CursorFrame>& frames, std::vector<int32_t> sequence, std::vector<int32_t> steps) {
  for (const CursorFrame& f : frames) {
    void* cursor = platformCreateCursor(f.pixels.data(), f.width, f.height, f.hotX, f.hotY);
    // On a failed frame, releaseCustomCursor frees the cursors already made and empties the state,
    // so no partial animation is adopted.
    if (!cursor) {
      releaseCustomCursor();
      return;
    }
    g_custom.cursors.push_back(cursor);
  }
  g_custom.sequence = std::move(sequence);
  g_custom.steps = std::move(steps);
  // This requires a non-empty sequence; single frames arrive with {0}.
  show(0);
}

// An image of any kind: alpha below 128 is transparent, hot spot at the top left.
bool frameFromImage(const char* path, CursorFrame* frame) {
  int kind = 0;
  Image* image = loadCachedImage(path, &kind, true, false);
  if (!image) return false;
  cursorFrameFromImage(image, frame);
  freeImage(&image);
  return true;
}

bool loadBytes(const char* path, std::string* bytes) {
  char* buffer = nullptr;
  uint32_t size = 0, capacity = 0;
  const int ok = loadFile(path, buffer, size, capacity);
  // The buffer is freed in every case; success needs both a non-zero result and a buffer.
  if (ok && buffer) bytes->assign(buffer, size);
  freeAligned(buffer);
  return ok && buffer;
}

}  // namespace

void releaseCustomCursor() {
  // The cursor is detached before its handles are freed, and the reset state makes
  // stepCursorAnimation do nothing.
  platformSetCursor(nullptr);
  for (void* c : g_custom.cursors) platformFreeCursor(c);
  g_custom = CustomCursor{};
}

void createAlphaCursor(const char* path) {
  // Releasing first means an empty path or any failure below leaves no custom cursor.
  releaseCustomCursor();
  if (!path || !*path) return;
  PathParts parts;
  splitPath(parts, path, 0, "/");
  // The comparison is exact and case-sensitive, so any other extension goes through the image
  // loader.
  if (parts.extension == ".cur" || parts.extension == ".ani") {
    std::string bytes;
    if (!loadBytes(path, &bytes)) return;  // loadFile has reported the missing file
    if (parts.extension == ".cur") {
      CursorFrame frame;
      if (readCursorFile(bytes.data(), bytes.size(), &frame)) {
        adoptFrames({frame}, {0}, {1});
        return;
      }
    } else {
      CursorAnimation animation;
      if (readAnimatedCursor(bytes.data(), bytes.size(), &animation)) {
        adoptFrames(animation.frames, std::move(animation.sequence), std::move(animation.steps));
        return;
      }
    }
    // Only a file that loaded but did not parse is reported here; a failed image load returns
    // silently.
    reportError(std::string("CreateAlphaCursor\n") + path);
    return;
  }
  CursorFrame frame;
  if (frameFromImage(path, &frame)) adoptFrames({frame}, {0}, {1});
}

void stepCursorAnimation() {
  // This also covers the state with no cursor at all, and single-frame cursors never switch.
  if (g_custom.sequence.size() < 2) return;
  const uint32_t due = cursorStepMs(g_custom.steps[g_custom.step]);
  // The unsigned subtraction stays correct when the millisecond clock wraps around.
  if (timeGetTime() - g_custom.stepStart < due) return;
  // After the last position the sequence starts over: with three positions, step 2 is followed by
  // 0.
  show((g_custom.step + 1) % g_custom.sequence.size());
}

CustomCursorState customCursorState() {
  // With no cursor, the state reports zero frames and frame index -1.
  if (g_custom.cursors.empty()) return CustomCursorState{0, 0, -1, 0};
  // The last field is the time at which the current step ends.
  return CustomCursorState{static_cast<int>(g_custom.cursors.size()), static_cast<int>(g_custom.step),
                           g_custom.sequence[g_custom.step],
                           g_custom.stepStart + cursorStepMs(g_custom.steps[g_custom.step])};
}

void cmd_getCursor(void* vm) {
  setCommandName("getCursor");
  g_scriptHost.returnString(vm, 1, g_cursorFile);
}

void cmd_setCursor(void* vm) {
  setCommandName("setCursor");
  const char* path = g_scriptHost.getArgString(vm, 1);
  // Paths longer than 255 bytes are truncated; the path is kept even when loading fails, so
  // getCursor still returns it.
  std::strncpy(g_cursorFile, path ? path : "", sizeof g_cursorFile - 1);
  g_cursorFile[sizeof g_cursorFile - 1] = 0;
  createAlphaCursor(g_cursorFile);
}
