// Pieces of the TLG6 encoder, exposed for the tests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Bits least significant first; the buffer grows by 4096 zero bytes at a time.
struct TlgBitWriter {
  std::vector<uint8_t> buffer;
  size_t bytePos = 0;
  int bitPos = 0;
  bool grow();
  bool putBit(int bit);
  bool putBits(unsigned value, int n);
  bool putGamma(unsigned v);  // v >= 1
};

struct TlgGolombEstimate {
  long bits = 1;
  long pending = 0;
  int n = 3;
  int a = 0;
  bool nonZeroRun = false;
};

void estimateGolombBits(TlgGolombEstimate& state, const uint8_t* values, int count);
int chooseTlg6Filter(const uint8_t* b, const uint8_t* g, const uint8_t* r, int count, long* cost);
void applyTlg6ColorFilter(uint8_t* b, uint8_t* g, uint8_t* r, int count, int filter);
bool encodeTlg6Golomb(TlgBitWriter& writer, const uint8_t* values, long count);
