// imagetool: re-writes an image file in one of the engine's formats, optionally tagged as
// a difference image of a base.
//
//   imagetool IN OUT FORMAT [--base NAME --left X --top Y --mode M]
//
// IN is any image the engine reads (PNG, JPEG, BMP, TGA, TLG); FORMAT is png, tlg5, tlg6,
// bmp, jpg or tga. The tags (Name, Left, Top, Mode) go into a TLG's tags chunk or a PNG's
// text chunks.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "images/images.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: imagetool IN OUT png|tlg5|tlg6|bmp|jpg|tga [--base NAME --left X --top Y --mode M]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return usage();
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  initImageTables();
  Image* image = data.empty() ? nullptr : loadImage(data.data(), static_cast<int>(data.size()));
  if (!image) {
    std::fprintf(stderr, "imagetool: %s is not an image the engine reads\n", argv[1]);
    return 1;
  }
  for (int i = 4; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--base")
      std::snprintf(image->name, sizeof image->name, "%s", argv[i + 1]);
    else if (option == "--left")
      image->left = std::atoi(argv[i + 1]);
    else if (option == "--top")
      image->top = std::atoi(argv[i + 1]);
    else if (option == "--mode")
      image->mode = std::atoi(argv[i + 1]);
    else
      return usage();
  }
  const std::string format = argv[3];
  int ok = 0;
  if (format == "png") ok = saveImage(argv[2], image, 1, 32, 9, 0);
  if (format == "tlg5") ok = saveImage(argv[2], image, 3, 0, 0, 0);
  if (format == "tlg6") ok = saveImage(argv[2], image, 3, 0, 1, 0);
  if (format == "bmp") ok = saveImage(argv[2], image, 0, 24, 0, 0);
  if (format == "jpg") ok = saveImage(argv[2], image, 2, 24, 90, 1);
  if (format == "tga") ok = saveImage(argv[2], image, 4, 32, 0, 0);
  freeImage(&image);
  if (ok == 1) return 0;
  std::fprintf(stderr, "imagetool: %s could not be written\n", argv[2]);
  return 1;
}
