// Movie container writer.
#include "sound/movie/movie_writer.h"

#include "sound/movie/movie_container.h"

namespace {

// Grows out with zero bytes when needed, then writes v little-endian: 0x01020304 at 0 gives bytes
// 04 03 02 01.
void putLe32(std::string& out, size_t at, uint32_t v) {
  if (out.size() < at + 4) out.resize(at + 4, '\0');
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
}
void appendLe32(std::string& out, uint32_t v) { putLe32(out, out.size(), v); }

// Frame chunks ending in "EOF " (our container) or "idx1" (AVI, with RIFF padding).
std::string frameChunks(const MovieWriteSpec& spec, bool avi) {
  std::string out;
  for (const std::string& frame : spec.frames) {
    out += "00dc";
    // With longChunks, four zero spare bytes sit between tag and size, making 12-byte chunk heads.
    if (spec.longChunks) appendLe32(out, 0);
    appendLe32(out, static_cast<uint32_t>(frame.size()));
    out += frame;
    // An odd-sized frame gets one pad byte for AVI, but its size field keeps the unpadded length:
    // a 5-byte frame takes 6 bytes.
    if (avi && (frame.size() & 1)) out += '\0';
  }
  out += avi ? "idx1" : "EOF ";
  appendLe32(out, 0);
  return out;
}

}  // namespace

std::string writeMovieFile(const MovieWriteSpec& spec) {
  std::string out;
  if (spec.container == MovieContainer::Avi) {
    out.assign(kAviFramesStart, '\0');
    out.replace(0, 4, "RIFF");
    out.replace(8, 4, "AVI ");
    putLe32(out, 48, static_cast<uint32_t>(spec.frames.size()));
    putLe32(out, 64, static_cast<uint32_t>(spec.width));
    putLe32(out, 68, static_cast<uint32_t>(spec.height));
    putLe32(out, 132, spec.rate);
    out.replace(196, 4, "MJPG");
    out += frameChunks(spec, true);
    // The RIFF size counts every byte after its own tag and size field, so 8 less than the file.
    putLe32(out, 4, static_cast<uint32_t>(out.size() - 8));
    return out;
  }
  const bool thor = spec.container == MovieContainer::Thor;
  const std::string data = thor ? spec.theora : frameChunks(spec, false);
  out.assign(kMovieHeaderBytes, '\0');
  out.replace(0, 4, thor ? "THOR" : "MJPG");
  // This size covers only the frame or Theora data, not the header or sound.
  putLe32(out, 4, static_cast<uint32_t>(data.size()));
  putLe32(out, 20, spec.duration);
  putLe32(out, 24, thor ? spec.frameCount : static_cast<uint32_t>(spec.frames.size()));
  putLe32(out, 28, static_cast<uint32_t>(spec.width));
  putLe32(out, 32, static_cast<uint32_t>(spec.height));
  putLe32(out, 40, static_cast<uint32_t>(spec.sound.size()));
  out += spec.sound;
  // The sound track's length goes at offset 40 and the sound comes first, so data starts at
  // kMovieHeaderBytes plus that length.
  out += data;
  return out;
}
