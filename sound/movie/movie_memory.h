// What a movie holds besides its texture, taken from the texture budget like a texture: the
// file in memory, the frames its worker decodes (kind 0: every frame ahead), the Theora
// decoder and its frame image. Taken on the main thread when the movie starts; given back
// by whoever frees the movie's data (the main thread, or an abandoned worker as it ends).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "sound/movie/movie_container.h"
#include "sound/movie/sprite_movie.h"

// Bytes per pixel of the coded frame that a Theora decoder holds: libtheora's three
// reference frames with their borders and its token buffers, and the cropped planes of our
// plug-in.
constexpr uint64_t kTheoraDecoderBytesPerPixel = 10;

// What a movie of the entry's kind holds while it decodes each frame when due: the file in
// memory, two frames of the header's size (one decoded, one for the image effects or the
// cut to the sprite's cell), kind 2's chunk buffer; for Theora the frame image, the decoder
// of the coded frame (codedPixels; 0: the header's frame) and the plug-in's copy of the data.
uint64_t movieMemoryBytes(const SpriteMovie& movie, uint64_t codedPixels);
// The frames kind 0 decodes ahead: each chunk's picture at the size its JPEG or PNG header
// gives (4 bytes a pixel), a repeated frame shared with the one before it; their count out.
uint64_t framesAheadBytes(const SpriteMovie& movie, uint32_t* pictures);

// Takes movieMemoryBytes for the entry of sprite n (its header read from the file at path),
// after giving back what it held; false after one report (held back while a load gathers
// its refusals) when the budget cannot hold it.
bool takeMovieMemory(int n, const std::string& path, SpriteMovie& movie);
// Once a Theora stream is loaded, its decoder's real coded frame (pixels) sets what the
// movie holds for it: more than it was counted at is taken, less given back; false after
// one report when the budget cannot hold it (the stream is then closed: no worker runs).
bool fitTheoraDecoder(SpriteMovie& movie, uint64_t codedPixels, const std::string& name);
// Kind 0 before its worker starts: takes the frames decoded ahead, or, when the budget
// cannot hold them, has the movie decode each frame when due as kind 1 does (one report).
void chooseFramesAhead(SpriteMovie& movie);
// Gives back everything the entry took.
void giveBackMovieMemory(SpriteMovie& movie);

// A frame decoded when due that is larger than the movie's header says (a broken or hostile
// file) takes what its picture needs past the header's size while it is decoded and shown.
struct FrameRoom {
  uint64_t taken = 0;
  ~FrameRoom();
};
// False when the budget cannot hold the frame's excess: the frame is not decoded.
bool takeFrameRoom(const SpriteMovie& movie, const uint8_t* data, uint32_t size, FrameRoom& room);
