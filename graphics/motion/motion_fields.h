// Which sprite object fields the motion properties write (private to graphics/motion).
#pragma once
#include "graphics/sprites/sprites.h"

// X, Y, W, H, RX, RY, RZ by bit.
inline float Sprite::* const kFloatMotionFields[7] = {&Sprite::x,    &Sprite::y,    &Sprite::scaleX, &Sprite::scaleY,
                                                      &Sprite::rotX, &Sprite::rotY, &Sprite::rotZ};
// A, L, C, M by integer property index (S writes no field).
inline int32_t Sprite::* const kIntMotionFields[4] = {&Sprite::alpha, &Sprite::cell, &Sprite::color,
                                                      &Sprite::maskValue1};

// W and H hold percent in the motion and a factor in the object.
inline float floatMotionValue(int bit, float value) {
  return (bit == 2 || bit == 3) ? value * 0.01f : value;
}

// Writes a field into both objects of sprite n's pair (either may be missing).
template <typename T>
void setPairField(int n, T Sprite::*field, T value) {
  for (Sprite* s : g_sprites[n])
    if (s) s->*field = value;
}
