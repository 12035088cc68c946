// Composite kinds, whole-image copy, rectangle erase and difference images.
#pragma once

struct Image;

using CompositeKernel = int (*)(Image* target, const Image* source, int x, int y, int opacity);
// Indexed by composite kind 0-8; entry 3 is null.
extern CompositeKernel g_compositeOps[9];

int compositeImage(Image** target, const Image* source, int kind, int x, int y, int grow);
int copyImageRectOpaque(Image* target, const Image* source, int x, int y);
int xorImageRect(Image* target, const Image* source, int x, int y);
int copyImage(Image** target, const Image* source);
int eraseImage(Image* image, int x, int y, int width, int height);
int differenceImage(Image** target, const Image* base, int mode, int keyColour);
