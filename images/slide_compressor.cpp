// LZSS encoder of the TLG codec.
#include "images/slide_compressor.h"

#include <cstring>

SlideCompressor::SlideCompressor() : s_(new State), saved_(new State) {
  std::memset(s_->text, 0, sizeof s_->text);
  for (int32_t& h : s_->heads) h = -1;
  for (Chain& c : s_->chain) c.prev = c.next = -1;
  s_->position = 0;
  // All positions hold key 0; inserting from the top leaves the list 0, 1, ..., 4095.
  for (int i = kRingSize - 1; i >= 0; --i) insert(i);
  // saved_ starts as the initial state, so a Restore before any Store returns to it.
  std::memcpy(saved_, s_, sizeof(State));
}

SlideCompressor::~SlideCompressor() {
  delete s_;
  delete saved_;
}

// Both copy the whole State (ring, heads and chains), so an Encode between them can be undone.
void SlideCompressor::Store() { std::memcpy(saved_, s_, sizeof(State)); }
void SlideCompressor::Restore() { std::memcpy(s_, saved_, sizeof(State)); }

// The key is read from the current text, so a position must be unlinked before its bytes change. A
// position without prev clears the head only if it is that head.
void SlideCompressor::unlink(int pos) {
  Chain& c = s_->chain[pos];
  if (c.prev >= 0) {
    s_->chain[c.prev].next = c.next;
  } else {
    int key = keyAt(pos);
    if (s_->heads[key] == pos) s_->heads[key] = c.next;
  }
  if (c.next >= 0) s_->chain[c.next].prev = c.prev;
  c.prev = c.next = -1;
}

void SlideCompressor::insert(int pos) {
  int key = keyAt(pos);
  int head = s_->heads[key];
  s_->chain[pos].prev = -1;
  s_->chain[pos].next = head;
  if (head >= 0) s_->chain[head].prev = pos;
  s_->heads[key] = pos;
}

// Writing text[p] changes the key of p and of p-1, whose second byte it is. Both therefore leave
// their lists before the write and rejoin after it.
void SlideCompressor::feed(uint8_t c) {
  int p = s_->position;
  int before = (p - 1) & (kRingSize - 1);
  unlink(before);
  unlink(p);
  s_->text[p] = c;
  // The first kMaxMatch-1 bytes are mirrored past the ring so a match can be compared across the
  // wrap without masking.
  if (p < kMaxMatch - 1) s_->text[kRingSize + p] = c;
  insert(before);
  insert(p);
  s_->position = (p + 1) & (kRingSize - 1);
}

// Candidates come from the list keyed by in's first two bytes, so comparison starts at byte 2. cur
// and the position before it are skipped, and limit stops a match at cur, the next byte to be
// overwritten. maxLength is n-1, so the last input byte is always a literal.
int SlideCompressor::findMatch(const uint8_t* in, long n, int cur, int& matchPos) const {
  if (n < 3) return 0;
  int maxLength = n - 1 < kMaxMatch ? int(n - 1) : kMaxMatch;
  int best = 0;
  const uint8_t* text = s_->text;
  int prevPos = (cur - 1) & (kRingSize - 1);
  for (int c = s_->heads[in[0] + 256 * in[1]]; c >= 0; c = s_->chain[c].next) {
    if (c == cur || c == prevPos) continue;
    int limit = c + maxLength;
    if (limit < kRingSize) {
      if (c < cur && cur < limit) limit = cur;
    } else {
      if (c < cur) limit = cur;
      else if (c > cur && cur < (limit & (kRingSize - 1))) limit = cur + kRingSize;
    }
    int k = 2;
    while (c + k < limit && text[c + k] == in[k]) ++k;
    // Fewer than two bytes allowed: the key's bytes are not all usable.
    if (c + 2 > limit) k = limit - c;
    if (k > best) {
      best = k;
      matchPos = c;
      if (best >= kMaxMatch) break;
    }
  }
  return best;
}

// Tokens go in groups of up to eight behind a flag byte whose bit k marks token k as a match. A
// match of 3 to 17 bytes is two bytes: the position's low byte, then length-3 over its top nibble.
// A match of 18 to 273 puts 0xF in that nibble and length-18 in a third byte. The ring carries
// over between calls.
void SlideCompressor::Encode(const uint8_t* in, long inLength, uint8_t* out, long& outLength) {
  if (inLength <= 0) return;
  long o = 0;
  uint8_t group[1 + 8 * 3];
  int groupLen = 1, tokens = 0;
  uint8_t mask = 1;
  group[0] = 0;
  long i = 0;
  while (i < inLength) {
    int pos = 0;
    int len = findMatch(in + i, inLength - i, s_->position, pos);
    if (len < 3) {
      group[groupLen++] = in[i];
      feed(in[i]);
      ++i;
    } else {
      group[0] |= mask;
      if (len >= 18) {
        group[groupLen++] = uint8_t(pos);
        group[groupLen++] = uint8_t(((pos >> 8) & 0x0F) | 0xF0);
        group[groupLen++] = uint8_t(len - 18);
      } else {
        group[groupLen++] = uint8_t(pos);
        group[groupLen++] = uint8_t(((pos >> 8) & 0x0F) | ((len - 3) << 4));
      }
      for (int k = 0; k < len; ++k) feed(in[i + k]);
      i += len;
    }
    mask = uint8_t(mask << 1);
    if (++tokens == 8) {
      std::memcpy(out + o, group, groupLen);
      o += groupLen;
      group[0] = 0;
      groupLen = 1;
      tokens = 0;
      mask = 1;
    }
  }
  if (tokens) {
    std::memcpy(out + o, group, groupLen);
    o += groupLen;
  }
  outLength = o;
}
