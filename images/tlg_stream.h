// Memory streams and the row table shared by the TLG readers and writers.
#pragma once
#include <cstddef>
#include <cstdint>

struct Image;

// A read position over a block the caller owns. Reads are cut at the end of the block.
struct MemoryReader {
  const uint8_t* data;
  uint32_t size;
  uint32_t position;

  long read(void* dst, uint32_t n);
  // Little-endian; missing bytes near the end read as 0. `ok` is cleared when short.
  uint32_t read32(bool* ok = nullptr);
  uint32_t tell() const { return position; }
  void setPosition(uint32_t p) { position = p < size ? p : size; }
  int seek(int64_t offset, int whence);
  uint32_t remaining() const { return size - position; }
};

// An output buffer that grows as needed (the whole encoded stream always fits).
struct MemoryWriter {
  uint8_t* data = nullptr;
  size_t capacity = 0;
  size_t position = 0;
  bool failed = false;  // an allocation failed; later writes are dropped

  explicit MemoryWriter(size_t initialCapacity);
  ~MemoryWriter();
  MemoryWriter(const MemoryWriter&) = delete;
  MemoryWriter& operator=(const MemoryWriter&) = delete;

  long write(const void* src, size_t n);
  void write8(uint8_t v) { write(&v, 1); }
  void write32(uint32_t v);
  // n == 0: everything the other writer has written; else n bytes from its position.
  long append(const MemoryWriter& other, size_t n);
  bool reserve(size_t end);
};

// Input of the raw writers: colour type 3 one colour, 6 three, 7 four.
struct TlgRowTable {
  int width;
  int height;
  const uint8_t** rows;
  int colourType;
};

// Callbacks of the raw readers.
using TlgSizeCallback = bool (*)(Image* image, int width, int height, int colours);
using TlgRowCallback = uint32_t* (*)(Image* image, int y);
using TlgTagCallback = void (*)(Image* image, const char* key, size_t keyLength, const char* value,
                                size_t valueLength);

// Each returns false when the stream is refused or broken.
bool readTlgStream(Image* image, TlgSizeCallback size, TlgRowCallback row, TlgTagCallback tag,
                   MemoryReader* reader);
bool readTlgRaw(Image* image, TlgSizeCallback size, TlgRowCallback row, MemoryReader* reader);
bool readTlg5(Image* image, TlgSizeCallback size, TlgRowCallback row, MemoryReader* reader);
bool readTlg6(Image* image, TlgSizeCallback size, TlgRowCallback row, MemoryReader* reader);
// The raw writers. writeTlg5 writes nothing for a colour type above 7; SaveTLG6 prints its
// failure on the console and returns false.
void writeTlg5(const TlgRowTable* table, MemoryWriter* writer);
bool SaveTLG6(const TlgRowTable* table, MemoryWriter* writer);

bool setTlgImageSize(Image* image, int width, int height, int colours);
uint32_t* tlgImageRow(Image* image, int y);
void setTlgImageTag(Image* image, const char* key, size_t keyLength, const char* value, size_t valueLength);
