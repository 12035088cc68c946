// The display width in effect and the limits it is held to.
#include "shell/display_width.h"

#include <cstdio>

#include "runtime/log.h"

int screenCanvasLimit(int screenEdge) { return screenEdge > 0 ? 2 * screenEdge : 0; }

int displayWidthInEffect(int width, int gameW, int shownH, int limit, bool quiet) {
  if (width == 0 || width == gameW || gameW < 1) return gameW;
  const double scale = static_cast<double>(width) / gameW;
  const long long canvasW = static_cast<long long>(gameW * scale + 0.5);
  const long long canvasH = static_cast<long long>(shownH * scale + 0.5);
  // A width below the game's costs less than the game's own: only a larger one is held.
  const bool tooLarge = width > gameW && limit > 0 && (canvasW > limit || canvasH > limit);
  if (width >= 1 && !tooLarge) return width;
  if (!quiet) {
    char text[200];
    if (width < 1)
      std::snprintf(text, sizeof text, "screen: the display width %d cannot be shown; the game width %d is used",
                    width, gameW);
    else
      std::snprintf(text, sizeof text,
                    "screen: the display width %d makes a canvas of %lld x %lld, more than this machine can show "
                    "(%d pixels an edge); the game width %d is used",
                    width, canvasW, canvasH, limit, gameW);
    reportError(text);
  }
  return gameW;
}
