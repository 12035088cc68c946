// The border around a presented rectangle: the wallpaper tiled from the window's top-left,
// or black without one. The tiles are laid out once per wallpaper and window size into a
// window-sized framebuffer, from which each present copies the border's bands.
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <vector>

#include "platform/gl_driver.h"

namespace {

// Lays the tiles out with the window's bottom row first, as the window's rows run.
bool layTiles(GpuDevice* d, int w, int h) {
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  const int tw = d->wallpaperWidth, th = d->wallpaperHeight;
  for (int row = 0; row < h; ++row) {
    const uint32_t* source = d->wallpaper.data() + static_cast<size_t>((h - 1 - row) % th) * static_cast<size_t>(tw);
    uint32_t* out = pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(w);
    for (int x = 0; x < w; ++x) out[x] = source[x % tw] | 0xFF000000u;
  }
  GLint boundTexture = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
  if (!d->glWallTexture) glGenTextures(1, &d->glWallTexture);
  if (!d->glWallFramebuffer) glGenFramebuffers(1, &d->glWallFramebuffer);
  glBindTexture(GL_TEXTURE_2D, d->glWallTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundTexture));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, d->glWallFramebuffer);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, d->glWallTexture, 0);
  const bool complete = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  d->wallTiledWidth = complete ? w : 0;
  d->wallTiledHeight = complete ? h : 0;
  d->wallpaperDirty = false;
  return complete;
}

}  // namespace

bool glPaintBorder(GpuDevice* d, const GpuRect& dest, int w, int h) {
  // The bands outside the destination, in the window's upward rows: top, bottom, left, right.
  const int top = std::max(0, std::min(h, dest.top)), bottom = std::max(top, std::min(h, dest.bottom));
  const int left = std::max(0, std::min(w, dest.left)), right = std::max(left, std::min(w, dest.right));
  const GpuRect bands[4] = {{0, h - top, w, h}, {0, 0, w, h - bottom}, {0, h - bottom, left, h - top},
                            {right, h - bottom, w, h - top}};
  bool tiled = !d->wallpaper.empty();
  if (tiled && (d->wallpaperDirty || d->wallTiledWidth != w || d->wallTiledHeight != h)) tiled = layTiles(d, w, h);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  if (!tiled) {
    // Black bands: the whole window is cleared at once (the picture goes into dest after
    // it), since a clear of part of the window is a drawn quad the driver needs a program for.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    return true;
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, d->glWallFramebuffer);
  for (const GpuRect& b : bands) {
    if (b.right <= b.left || b.bottom <= b.top) continue;
    glBlitFramebuffer(b.left, b.top, b.right, b.bottom, b.left, b.top, b.right, b.bottom, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
  }
  return false;
}

void glReleaseWallpaper(GpuDevice* d) {
  if (d->glWallFramebuffer) glDeleteFramebuffers(1, &d->glWallFramebuffer);
  if (d->glWallTexture) glDeleteTextures(1, &d->glWallTexture);
  d->glWallFramebuffer = d->glWallTexture = 0;
  d->wallTiledWidth = d->wallTiledHeight = 0;
}
