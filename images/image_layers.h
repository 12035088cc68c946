// Composed images: a difference image laid on its base and further overlays, and the
// eight image effects of a sprite in their fixed order.
#pragma once
#include <string>
#include <vector>

struct Image;

// Splits an image spec at "?" (part 0 the image, 1 its base, the rest overlays).
std::vector<std::string> splitImageSpec(const std::string& spec);
// Folder of a path: up to and including the last "/" or "\" that is not its last byte.
std::string imageFolderOf(const std::string& path);
// Lays *image (when it names a base) on its base and the further overlays; an overlay
// that does not exist ends the list. 0 on failure, *image then released.
int composeImageLayers(const std::vector<std::string>& parts, Image** image, int* kind, bool useCache);
// Negative, greyscale, flip (1 horizontal, 2 vertical, 3 half turn), brightness and
// contrast, colour, HSL, blur, mosaic: each applied when non-zero, always in this order.
void applyImageEffects(Image** image, int negative, int gray, int rotation, int brightContrast, int color, int hsl,
                       int blur, int mosaic);
