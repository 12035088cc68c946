// CRC keys of names and paths. Results are part of the plug-in interface: a plug-in
// hashing the same bytes must get the same key, so the bytes are hashed unchanged
// (no case folding or separator conversion; callers normalise first when they need to).
//   CRC-32: reflected polynomial 0xEDB88320, start and final complement all ones (zip).
//   CRC-64: ECMA-182 polynomial 0x42F0E1EBA9EA3693, MSB first, start and final
//           complement all ones (CRC-64/WE).
#pragma once

#include <cstdint>

extern "C" {

uint32_t crc32_hash(const char* text);                    // bytes before the terminator
uint32_t crc32_hash2(const void* data, unsigned int size);  // exactly `size` bytes
uint64_t crc64_hash(const char* text);
uint64_t crc64_hash2(const void* data, unsigned int size);

}  // extern "C"
