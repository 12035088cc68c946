// Colour cursors and cursor moves over SDL.
#include "platform/cursor.h"

#include <SDL.h>

#include "platform/window.h"

namespace {

// A cursor of ours: SDL's, or none where the video driver has no cursors (offscreen),
// so that what the engine holds and steps is the same with and without a screen.
struct PlatformCursor {
  SDL_Cursor* sdl;
};

}  // namespace

void* platformCreateCursor(const uint32_t* pixels, int width, int height, int hotX, int hotY) {
  if (!pixels || width < 1 || height < 1) return nullptr;
  SDL_Cursor* cursor = nullptr;
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    // SDL copies the pixels into the cursor; the surface only views ours.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface) {
      cursor = SDL_CreateColorCursor(surface, hotX, hotY);
      SDL_FreeSurface(surface);
    }
  }
  return new PlatformCursor{cursor};
}

void platformFreeCursor(void* cursor) {
  auto* c = static_cast<PlatformCursor*>(cursor);
  if (!c) return;
  if (c->sdl) SDL_FreeCursor(c->sdl);
  delete c;
}

void platformSetCursor(void* cursor) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  const auto* c = static_cast<const PlatformCursor*>(cursor);
  SDL_Cursor* chosen = c && c->sdl ? c->sdl : SDL_GetDefaultCursor();
  if (chosen) SDL_SetCursor(chosen);
}

void platformWarpCursor(void* window, int32_t x, int32_t y) {
  if (!window || !SDL_WasInit(SDL_INIT_VIDEO)) return;
  int left = 0, top = 0;
  platformWindowClientOrigin(window, &left, &top);
  SDL_WarpMouseInWindow(static_cast<SDL_Window*>(window), x + left, y + top);
}
