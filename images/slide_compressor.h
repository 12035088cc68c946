// LZSS encoder of the TLG codec: a 4096-byte ring keyed by 2-byte prefixes, whose state
// can be saved and restored around a trial compression.
#pragma once
#include <cstdint>

class SlideCompressor {
 public:
  SlideCompressor();
  virtual ~SlideCompressor();
  SlideCompressor(const SlideCompressor&) = delete;
  SlideCompressor& operator=(const SlideCompressor&) = delete;

  // Writes the LZSS stream of in[0..inLength) to out and sets outLength; an empty input
  // leaves both alone. out must hold inLength * 9 / 8 + 2 bytes.
  void Encode(const uint8_t* in, long inLength, uint8_t* out, long& outLength);
  void Store();
  void Restore();

  static constexpr int kRingSize = 4096;
  static constexpr int kMaxMatch = 273;

 private:
  struct Chain {
    int32_t prev;
    int32_t next;
  };
  struct State {
    uint8_t text[kRingSize + kMaxMatch - 1];  // ring, then a mirror of its first bytes
    int32_t heads[65536];
    Chain chain[kRingSize];
    int32_t position;
  };
  int findMatch(const uint8_t* in, long n, int cur, int& matchPos) const;
  void feed(uint8_t c);
  void unlink(int pos);
  void insert(int pos);
  int keyAt(int pos) const { return s_->text[pos] + 256 * s_->text[(pos + 1) & (kRingSize - 1)]; }

  State* s_;
  State* saved_;
};
