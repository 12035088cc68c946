// Memory streams of the TLG codec.
#include "images/tlg_stream.h"

#include <cstdlib>
#include <cstring>

// Copies at most the bytes left before size and advances position by that count, so a read near
// the end returns fewer than n; a null dst returns -1 and moves nothing.
long MemoryReader::read(void* dst, uint32_t n) {
  if (!dst) return -1;
  uint32_t left = size - position;
  if (n > left) n = left;
  std::memcpy(dst, data + position, n);
  position += n;
  return long(n);
}

uint32_t MemoryReader::read32(bool* ok) {
  uint8_t b[4] = {0, 0, 0, 0};
  long n = read(b, 4);
  if (ok && n != 4) *ok = false;
  // Byte 0 is least significant: bytes 01 02 03 04 give 0x04030201.
  return b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24;
}

// whence 0, 1 and 2 count from the start, the position and the end; a target outside 0..size parks
// the position at size and returns -1.
int MemoryReader::seek(int64_t offset, int whence) {
  int64_t p;
  switch (whence) {
    case 0: p = offset; break;
    case 1: p = int64_t(position) + offset; break;
    case 2: p = int64_t(size) + offset; break;
    default: return -1;
  }
  if (p < 0 || p > int64_t(size)) {
    position = size;
    return -1;
  }
  position = uint32_t(p);
  return 0;
}

MemoryWriter::MemoryWriter(size_t initialCapacity) { reserve(initialCapacity ? initialCapacity : 256); }

MemoryWriter::~MemoryWriter() { std::free(data); }

bool MemoryWriter::reserve(size_t end) {
  if (end <= capacity) return true;
  // Once an allocation has failed, no further growth is tried.
  if (failed) return false;
  size_t cap = capacity ? capacity : 256;
  while (cap < end) cap *= 2;
  uint8_t* p = static_cast<uint8_t*>(std::realloc(data, cap));
  if (!p) {
    failed = true;
    return false;
  }
  data = p;
  capacity = cap;
  return true;
}

long MemoryWriter::write(const void* src, size_t n) {
  if (!src) return -1;
  // A failed grow returns 0 and leaves position unchanged.
  if (!reserve(position + n)) return 0;
  std::memcpy(data + position, src, n);
  position += n;
  return long(n);
}

void MemoryWriter::write32(uint32_t v) {
  uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  write(b, 4);
}

long MemoryWriter::append(const MemoryWriter& other, size_t n) {
  // Copies the other writer's bytes from its start up to its position.
  if (n == 0) return write(other.data, other.position);
  size_t left = other.capacity - other.position;
  if (n > left) n = left;
  return write(other.data + other.position, n);
}
