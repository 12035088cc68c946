// Trimming transparent margins and tidying the colour under transparent pixels.
#pragma once

struct Image;

int trimmingImage(Image** target, const Image* source, int sides, int symmetric, int align);
int trimmingImage2(Image** image, int sides, int symmetric, int align);
int DurtyTransparency(Image* image, int n);
