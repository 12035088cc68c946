// Writes the starting corpus of every fuzz target into OUT/<target>/ (arguments: the source
// folder and OUT): small files of each image format, movies in our container and in an AVI
// made of a JPEG seed, data archives and data files, the demo's scripts, the Squirrel
// conformance scripts cut at their blank lines and those pieces compiled, and the seeds kept
// under tests/fuzz/seeds/<target>/. The tests replay them; tools/fuzz.sh starts from them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "images/bmp.h"
#include "images/image.h"
#include "images/jpeg.h"
#include "images/png.h"
#include "images/tga.h"
#include "images/tlg.h"
#include "script/archive/archive_writer.h"
#include "script/archive/data_files.h"
#include "sqstdlib.h"
#include "squirrel.h"

namespace fs = std::filesystem;

namespace {

std::string g_out;

std::string seedPath(const char* target, const std::string& name) { return g_out + target + "/" + name; }

void writeSeed(const char* target, const std::string& name, const std::string& bytes) {
  std::ofstream(seedPath(target, name), std::ios::binary) << bytes;
}

// Encoder output (malloc'ed) as a seed; "" when the encoder failed.
std::string takeEncoded(bool ok, unsigned char* data, size_t size) {
  std::string bytes = ok ? std::string(reinterpret_cast<char*>(data), size) : std::string();
  std::free(data);
  return bytes;
}

// TLG, TGA, PNG, JPEG and BMP files of a few shapes; the first JPEG is returned for the movies.
std::string writeImageSeeds() {
  std::string firstJpeg;
  const int sizes[][2] = {{1, 1}, {3, 2}, {9, 9}, {17, 5}};
  int n = 0;
  for (auto& s : sizes)
    for (int bits : {24, 32}) {
      Image* image = createImage(s[0], s[1], bits);
      for (int i = 0; i < image->pixelCount; ++i)
        image->pixels[i] = uint32_t(i * 2654435761u) | (bits == 24 ? 0xFF000000u : 0);
      for (int tlg6 : {0, 1}) {
        if (n % 3 == 0) {
          std::strcpy(image->name, "base.png");
          image->mode = 1;
        }
        saveTlgImage(seedPath("tlg", "seed" + std::to_string(n++) + ".tlg").c_str(), image, 0, tlg6, 0);
        image->name[0] = 0;
        image->mode = 0;
      }
      for (int rle : {0, 1}) saveTgaImage(seedPath("tga", "seed" + std::to_string(n++) + ".tga").c_str(), image, 0, rle);
      // PNG plain and interlaced, with a placement text when named; JPEG baseline,
      // progressive and with an alpha plane; BMP grey, 24 and 32 bits.
      std::strcpy(image->name, "seed");
      image->left = 3;
      for (int interlace : {0, 1}) {
        unsigned char* data = nullptr;
        size_t size = 0;
        const bool ok = encodePngImage(image, bits, 9, interlace, &data, &size);
        writeSeed("png", "seed" + std::to_string(n++) + ".png", takeEncoded(ok, data, size));
      }
      for (int options : {0, 2, 4}) {
        unsigned char* data = nullptr;
        size_t size = 0;
        const bool ok = encodeJpegImage(image, bits, 80, options, &data, &size);
        const std::string jpeg = takeEncoded(ok, data, size);
        if (firstJpeg.empty()) firstJpeg = jpeg;
        writeSeed("jpeg", "seed" + std::to_string(n++) + ".jpg", jpeg);
      }
      for (int depth : {8, 24, 32})
        saveBmpImage(seedPath("bmp", "seed" + std::to_string(n++) + ".bmp").c_str(), image, depth, 0, 0);
      freeImage(&image);
    }
  return firstJpeg;
}

std::string le32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
  return s;
}

// A frame three times: in our container ("MJPG" head) and in a Motion-JPEG AVI.
void writeMovieSeeds(const std::string& frame) {
  std::string chunks;
  for (int i = 0; i < 3; ++i) chunks += "00dc" + le32(uint32_t(frame.size())) + frame + (frame.size() & 1 ? std::string(1, '\0') : "");
  chunks += "EOF ";
  std::string head = "MJPG";
  for (uint32_t v : {uint32_t(chunks.size()), 0u, 0u, 0u, 3000u, 3u, 16u, 16u, 0u, 0u}) head += le32(v);
  writeSeed("movie", "three.mjpg", head + chunks);
  std::string avi(2048, '\0');
  const auto put = [&avi](size_t at, const std::string& bytes) { avi.replace(at, bytes.size(), bytes); };
  put(0, "RIFF");
  put(4, le32(uint32_t(2048 + chunks.size() - 8)));
  put(48, le32(3));
  put(64, le32(16) + le32(16));
  put(132, le32(10));
  put(196, "MJPG");
  writeSeed("movie", "three.avi", avi + chunks);
}

// Data archives (plain, scrambled and compressed items; with and without the signature) and
// data files as saveDataZlib writes them, compressed and plain.
void writeArchiveSeeds() {
  const std::vector<ArchiveItem> items = {{"image/bg.png", "plain bytes", 0},
                                          {"sound/a.ogg", std::string(300, 'x'), 1},
                                          {"script/\x83\x65.txt", "compressed compressed compressed", 2}};
  writeSeed("archive_index", "signed.dat", buildDataArchive(items, true));
  writeSeed("archive_index", "plain.dat", buildDataArchive(items, false));
  const std::string text = "key=value\r\nother=" + std::string(200, 'z') + "\r\n";
  saveDataZlib(seedPath("data_file", "compressed.dat").c_str(), 1, text.data(), uint32_t(text.size()));
  saveDataZlib(seedPath("data_file", "plain.dat").c_str(), 0, text.data(), uint32_t(text.size()));
}

SQInteger writeBytes(SQUserPointer file, SQUserPointer data, SQInteger size) {
  return static_cast<SQInteger>(std::fwrite(data, 1, size_t(size), static_cast<FILE*>(file)));
}

// The conformance scripts cut at their blank lines (a kilobyte or so each holds every
// construct), and each piece that compiles on its own as a compiled closure.
void writeSquirrelSeeds(const fs::path& conformance) {
  HSQUIRRELVM v = sq_open(1024);
  for (const auto& entry : fs::directory_iterator(conformance)) {
    if (entry.path().extension() != ".nut") continue;
    std::ifstream in(entry.path());
    std::vector<std::string> pieces(1);
    for (std::string line; std::getline(in, line);) {
      if (line.empty()) pieces.emplace_back();
      else pieces.back() += line + "\n";
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (pieces[i].empty()) continue;
      const std::string name = entry.path().stem().string() + "_" + std::to_string(i);
      writeSeed("squirrel", name + ".nut", pieces[i]);
      if (SQ_FAILED(sq_compilebuffer(v, pieces[i].data(), SQInteger(pieces[i].size()), name.c_str(), SQFalse))) continue;
      if (FILE* f = std::fopen(seedPath("squirrel_closure", name + ".cnut").c_str(), "wb")) {
        sq_writeclosure(v, writeBytes, f);
        std::fclose(f);
      }
      sq_pop(v, 1);
    }
  }
  sq_close(v);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_seeds SOURCE_FOLDER OUT_FOLDER\n");
    return 2;
  }
  const fs::path source = argv[1];
  g_out = std::string(argv[2]) + "/";
  for (const char* target : {"tlg", "tga", "png", "jpeg", "bmp", "movie", "archive_index", "data_file", "squirrel",
                             "squirrel_closure", "script", "lua_filter", "save_state", "settings", "already",
                             "sound", "theora"})
    fs::create_directories(g_out + target);
  writeMovieSeeds(writeImageSeeds());
  writeArchiveSeeds();
  writeSquirrelSeeds(source / "tests/squirrel/conformance");
  fs::copy_file(source / "demo/game/scripts/script/0.txt", seedPath("script", "demo.txt"), fs::copy_options::overwrite_existing);
  fs::copy_file(source / "demo/game/scripts-en/script/0.txt", seedPath("script", "demo-en.txt"),
                fs::copy_options::overwrite_existing);
  for (const auto& folder : fs::directory_iterator(source / "tests/fuzz/seeds"))
    fs::copy(folder.path(), g_out + folder.path().filename().string(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  return 0;
}
