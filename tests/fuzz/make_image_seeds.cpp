// Writes a few small TLG, TGA, PNG, JPEG and BMP files as starting corpora for the fuzz
// targets (arguments: the five corpus folders in that order).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "images/bmp.h"
#include "images/image.h"
#include "images/jpeg.h"
#include "images/png.h"
#include "images/tga.h"
#include "images/tlg.h"

namespace {

void writeBytes(const std::string& path, unsigned char* data, size_t size) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  std::free(data);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) return 2;
  std::string tlg = argv[1], tga = argv[2], png = argv[3], jpeg = argv[4], bmp = argv[5];
  const int sizes[][2] = {{1, 1}, {3, 2}, {9, 9}, {17, 5}};
  int n = 0;
  for (auto& s : sizes)
    for (int bits : {24, 32}) {
      Image* image = createImage(s[0], s[1], bits);
      for (int i = 0; i < image->pixelCount; ++i) image->pixels[i] = uint32_t(i * 2654435761u) | (bits == 24 ? 0xFF000000u : 0);
      for (int tlg6 : {0, 1}) {
        if (n % 3 == 0) {
          std::strcpy(image->name, "base.png");
          image->mode = 1;
        }
        saveTlgImage((tlg + "/seed" + std::to_string(n++) + ".tlg").c_str(), image, 0, tlg6, 0);
        image->name[0] = 0;
        image->mode = 0;
      }
      for (int rle : {0, 1}) saveTgaImage((tga + "/seed" + std::to_string(n++) + ".tga").c_str(), image, 0, rle);
      // PNG plain and interlaced, with a placement text when named; JPEG baseline,
      // progressive and with an alpha plane; BMP grey, 24 and 32 bits.
      std::strcpy(image->name, "seed");
      image->left = 3;
      for (int interlace : {0, 1}) {
        unsigned char* data = nullptr;
        size_t size = 0;
        if (encodePngImage(image, bits, 9, interlace, &data, &size))
          writeBytes(png + "/seed" + std::to_string(n++) + ".png", data, size);
      }
      for (int options : {0, 2, 4}) {
        unsigned char* data = nullptr;
        size_t size = 0;
        if (encodeJpegImage(image, bits, 80, options, &data, &size))
          writeBytes(jpeg + "/seed" + std::to_string(n++) + ".jpg", data, size);
      }
      for (int depth : {8, 24, 32}) saveBmpImage((bmp + "/seed" + std::to_string(n++) + ".bmp").c_str(), image, depth, 0, 0);
      freeImage(&image);
    }
  return 0;
}
