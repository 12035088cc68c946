// Writes a few small TLG and TGA files as starting corpora for the fuzz targets.
#include <cstdio>
#include <cstring>
#include <string>

#include "images/image.h"
#include "images/tga.h"
#include "images/tlg.h"

// Writes each of four sizes at 24 and 32 bits as two TLG files, tlg6 off and on, into the first
// folder and two TGA files, RLE off and on, into the second.
int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::string tlg = argv[1], tga = argv[2];
  const int sizes[][2] = {{1, 1}, {3, 2}, {9, 9}, {17, 5}};
  int n = 0;
  for (auto& s : sizes)
    for (int bits : {24, 32}) {
      Image* image = createImage(s[0], s[1], bits);
      for (int i = 0; i < image->pixelCount; ++i) image->pixels[i] = uint32_t(i * 2654435761u) | (bits == 24 ? 0xFF000000u : 0);
      for (int tlg6 : {0, 1}) {
        // Every third number n (0, 3, 6, ...) saves with a name and mode 1, both cleared again
        // after the save.
        if (n % 3 == 0) {
          std::strcpy(image->name, "base.png");
          image->mode = 1;
        }
        saveTlgImage((tlg + "/seed" + std::to_string(n++) + ".tlg").c_str(), image, 0, tlg6, 0);
        image->name[0] = 0;
        image->mode = 0;
      }
      for (int rle : {0, 1}) saveTgaImage((tga + "/seed" + std::to_string(n++) + ".tga").c_str(), image, 0, rle);
      freeImage(&image);
    }
  return 0;
}
