// Colour cursors and cursor moves over SDL.
#include "platform/cursor.h"

#include <SDL.h>

void* platformCreateCursor(const uint32_t* pixels, int width, int height, int hotX, int hotY) {
  if (!pixels || width < 1 || height < 1) return nullptr;
  // SDL copies the surface's pixels into the cursor; the surface only views ours.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32,
                                                            width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return nullptr;
  SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hotX, hotY);
  SDL_FreeSurface(surface);
  return cursor;
}

void platformFreeCursor(void* cursor) {
  if (cursor) SDL_FreeCursor(static_cast<SDL_Cursor*>(cursor));
}

void platformSetCursor(void* cursor) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  SDL_SetCursor(cursor ? static_cast<SDL_Cursor*>(cursor) : SDL_GetDefaultCursor());
}

void platformWarpCursor(void* window, int32_t x, int32_t y) {
  if (!window || !SDL_WasInit(SDL_INIT_VIDEO)) return;
  SDL_WarpMouseInWindow(static_cast<SDL_Window*>(window), x, y);
}
