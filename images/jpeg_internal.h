// Pieces shared by the JPEG reader, writer and alpha container.
#pragma once
#include <cstddef>
#include <cstdint>

struct Image;

// The marker walk: from offset 2, the offset of the first 0xFF byte followed by `marker`,
// stepping over other markers by their length; -1 when absent.
long findJpegMarker(const uint8_t* data, size_t size, uint8_t marker);

// Decodes a JPEG as one grey channel of exactly width x height bytes.
bool decodeGreyJpeg(const uint8_t* data, size_t size, unsigned char* plane, int width,
                    int height);
// Encodes width x height grey bytes as a JPEG without a JFIF header; *buffer from malloc.
bool encodeAlphaJpeg(const unsigned char* plane, int width, int height, int quality,
                     int options, unsigned char** buffer, size_t* size);

// The alpha plane the file carries (APP2 "ALP"), malloc'd, or null.
unsigned char* readJpegAlpha(const uint8_t* data, size_t size, int width, int height);
// Appends the alpha plane of the image (best of JPEG, zlib and PNG) to the encoded JPEG in
// *buffer and points its APP2 segment at it. False when memory runs out.
bool appendJpegAlpha(const Image* image, int quality, int options, unsigned char** buffer,
                     size_t* size);
